// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "step_bar.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace lunivar::platform {

StepBar::StepBar(QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent) {
    setRange(kMinimum, kMaximum);
    setSingleStep(1);
    setPageStep(1);
    setValue(0);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void StepBar::keyPressEvent(QKeyEvent* event) {
    // A horizontal QScrollBar inverts its arrow keys (Left gives +1); the stepping rows
    // want Left and Up back, Right and Down forward, whatever the layout direction.
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        action = SliderSingleStepSub;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        action = SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = SliderToMinimum;
        break;
    case Qt::Key_End:
        action = SliderToMaximum;
        break;
    default:
        QScrollBar::keyPressEvent(event);
        return;
    }
    triggerAction(action);
    event->accept();
}

void StepBar::wheelEvent(QWheelEvent* event) {
    // The wheel is not one of the bar's actions; let the parent have it.
    event->ignore();
}

} // namespace lunivar::platform
