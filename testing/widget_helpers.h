// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where a control draws its parts, for tests and benchmarks that click real pixels.
#pragma once

#include <QPoint>
#include <QStyle>

class QScrollBar;

namespace lunivar::test_support {

// The centre of a part of the bar (SC_ScrollBarSubLine, SC_ScrollBarAddLine, a page of the
// track, ...) as the bar's style draws it now, in the bar's coordinates.
QPoint ArrowCentre(const QScrollBar* bar, QStyle::SubControl arrow);

} // namespace lunivar::test_support
