// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The step control: a horizontal scroll bar whose position the handlers read as a step.
#pragma once

#include <QScrollBar>

namespace lunivar::platform {

class StepBar : public QScrollBar {
    Q_OBJECT

public:
    static constexpr int kMinimum = -1000;
    static constexpr int kMaximum = 1000;

    explicit StepBar(QWidget* parent = nullptr);

    // valueChanged(int) is the change event: QAbstractSlider emits it only when the
    // position really changes, whether the user or code moved it.

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace lunivar::platform
