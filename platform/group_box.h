// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A group box that reports double clicks on itself (its frame, caption and the gaps
// between its children); double clicks on a child go to the child.
#pragma once

#include <QGroupBox>

namespace lunivar::platform {

class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupBox(const QString& title, QWidget* parent = nullptr);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace lunivar::platform
