// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/group_box.h"

#include <QMouseEvent>

namespace lunivar::platform {

// Turns a left double click that reaches the box into a signal, once QGroupBox has handled the
// event.
GroupBox::GroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent) {}

void GroupBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QGroupBox::mouseDoubleClickEvent(event);
    // Other buttons get the base handling only.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace lunivar::platform
