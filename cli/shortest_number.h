// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Julian Date as a number for programs: the shortest text that reads back the same.
#pragma once

#include <cstddef>

namespace lunivar::cli {

// Room enough for any double that WriteShortest writes.
inline constexpr std::size_t kShortestRoom = 32;

// Writes the shortest decimal text that reads back as `value`, as std::to_chars(first, last,
// value) writes it (a valid JSON number for a finite value), into room for kShortestRoom
// characters at `first`; gives the end of the text. Fast for a Julian Date.
char* WriteShortest(char* first, double value) noexcept;

} // namespace lunivar::cli
