// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Julian Date's text as the window shows it, formatted without the C locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lunivar {

// Takes a finite double and the user's decimal separator; gives fixed point with exactly
// four decimals: the value's decimal expansion is first rounded to 18 significant digits
// (ties to even), then cut to four decimals, a first dropped digit of 5 or more rounding
// the last kept digit up with carry. A minus sign leads a negative value.
std::string JulianDateText(double value, std::string_view decimalSeparator = ".");

} // namespace lunivar
