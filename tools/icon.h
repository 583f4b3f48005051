// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace lunivar::imagegen {

// The 32 x 32, 16-colour program icon: a crescent and "JD" in white on a black block, and
// "LUNIVAR" in white pixel letters underneath, all on fuchsia.
QImage MakeIcon();

} // namespace lunivar::imagegen
