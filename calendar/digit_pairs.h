// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Decimal digits written two at a time from a table: the command line writes many numbers
// on every line, and a pair costs one lookup where two digits cost two divisions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lunivar {

// "00" to "99", one after the other.
inline constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes `value`, below 100, as two digits at `at`.
inline void WriteDigitPair(char* at, std::uint64_t value) noexcept {
    std::memcpy(at, kDigitPairs.data() + 2 * value, 2);
}

// Writes `value` right-aligned into [first, last), an even number of places that holds it,
// with leading zeros. By groups of four digits: a group's two pairs do not wait on each
// other, where pair after pair would wait on each division before it.
inline void WriteDigitPairs(char* first, char* last, std::uint64_t value) noexcept {
    for (; last - first >= 4; last -= 4, value /= 10000) {
        const auto group = static_cast<std::uint32_t>(value % 10000);
        WriteDigitPair(last - 4, group / 100);
        WriteDigitPair(last - 2, group % 100);
    }
    if (last != first)
        WriteDigitPair(last - 2, value % 100);
}

} // namespace lunivar
