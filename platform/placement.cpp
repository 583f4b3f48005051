// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/placement.h"

#include <QWidget>

#include <algorithm>

namespace lunivar::platform {

QPoint CentredOver(const QRect& area, const QSize& outerSize) {
    // An area 800 wide at left 0 and a window 1000 wide give -100, raised to 0 so the corner never
    // goes negative.
    return {std::max(0, area.left() + (area.width() - outerSize.width()) / 2),
            std::max(0, area.top() + (area.height() - outerSize.height()) / 2)};
}

QSize FramedSize(const QWidget& window, const QWidget* framed) {
    const QSize own = window.frameGeometry().size().expandedTo(window.size());
    if (own != window.size() || framed == nullptr)
        return own;
    // Window's own geometry shows no frame yet, so framed lends its margins: 656x519 around
    // 640x480 adds 16x39.
    return window.size() + (framed->frameGeometry().size() - framed->size());
}

} // namespace lunivar::platform
