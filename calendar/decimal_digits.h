// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the exact decimal writers share: powers of ten, a double's binary parts, and digits
// written two at a time from a table. The window's Julian Date text and the command line's
// numbers use them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lunivar {

// 10^0 .. 10^17.
inline constexpr auto kPowersOfTen = [] {
    std::array<std::uint64_t, 18> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// GCC and Clang have 128-bit integers on x86-64, as a language extension.
__extension__ typedef unsigned __int128 Wide;

// A positive normal double as M * 2^-Shift, M a 53-bit integer, read from its bits.
struct BinaryParts {
    std::uint64_t M;
    int Shift;
};
inline BinaryParts BinaryPartsOf(double magnitude) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    return {(bits & ((1ULL << 52) - 1)) | (1ULL << 52), 1075 - static_cast<int>(bits >> 52)};
}

// "00" to "99", one after the other: a pair costs one lookup where two digits cost two
// divisions.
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
// other, where pair after pair would wait on each division before it (pair after pair:
// 2,496 instructions a moment of the command line's batch against 2,379, callgrind).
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
