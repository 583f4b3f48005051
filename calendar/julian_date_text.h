// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Julian Date's texts, formatted without the C locale: the label's, and the number
// for programs.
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

// Room enough for any double that WriteShortest writes.
inline constexpr std::size_t kShortestRoom = 32;

// Writes the shortest decimal text that reads back as `value`, as std::to_chars(first, last,
// value) writes it (a valid JSON number for a finite value), into room for kShortestRoom
// characters at `first`; gives the end of the text. Fast for a Julian Date.
char* WriteShortest(char* first, double value) noexcept;

} // namespace lunivar
