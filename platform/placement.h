// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where a top-level window goes when it is centred over an area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace lunivar::platform {

// The top-left corner of a window of the given outer size (frame included) centred over
// an area, each coordinate raised to 0 if negative, in whole pixels.
QPoint CentredOver(const QRect& area, const QSize& outerSize);

// A top-level window's size with its frame. Before its first showing the window manager
// has not framed it yet; `framed`, a window it has framed already, lends its frame then.
QSize FramedSize(const QWidget& window, const QWidget* framed = nullptr);

} // namespace lunivar::platform
