// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/label.h"

#include <QMouseEvent>

namespace lunivar::platform {

Label::Label(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setAutoFillBackground(true);
    setWordWrap(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void Label::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void Label::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    // The label takes its double clicks itself: QLabel would pass them on to its parent
    // (the group box under the daylight label would open its message).
    event->accept();
}

} // namespace lunivar::platform
