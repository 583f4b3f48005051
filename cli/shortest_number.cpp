// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/shortest_number.h"

#include "calendar/decimal_digits.h"

#include <charconv>
#include <cstdint>

namespace lunivar::cli {
namespace {

// The shortest decimal that reads back as `value`, for a value with a fraction in
// [2^20, 2^24) (every Julian Date of the pickers' range): the digits to_chars gives, found
// by exact integer arithmetic (to_chars alone: 2,748 instructions a moment of the batch
// against 2,379, callgrind). Gives nullptr where to_chars is to
// decide: elsewhere, for a whole value (which it may write in scientific form), and for the
// first value of a binade, whose gap below is half the gap above. A value that is not whole
// lies a gap or more from a whole one, so it always keeps a decimal.
char* FastShortest(char* at, double value) noexcept {
    if (!(value >= 0x1p20 && value < 0x1p24))
        return nullptr;
    const auto [m, shift] = BinaryPartsOf(value); // shift in [29, 32]
    if (m == 1ULL << 52)
        return nullptr;
    // With x = m 2^-shift: x 10^10 = X + r 2^-shift. A text with 10 - k decimals is C =
    // N 10^k in units of 10^-10, and reads back as x when it is nearer than half the gap
    // of 2^-shift: when |C 2^shift - x 10^10 2^shift| < 10^10 / 2. Equality, which would
    // leave it to the parity of m, cannot happen: the left side is a multiple of 2^10, as
    // m 10^10 and 2^shift are, and 10^10 / 2 is not. The nearest N (ties to even) is the
    // one to try.
    const Wide scaled = static_cast<Wide>(m) * kPowersOfTen[10];
    const auto x = static_cast<std::uint64_t>(scaled >> shift); // below 2^24 10^10
    const auto r = static_cast<std::uint64_t>(scaled) & ((1ULL << shift) - 1);
    if (r == 0 && x % kPowersOfTen[10] == 0)
        return nullptr; // whole
    constexpr std::uint64_t kHalfGap = kPowersOfTen[10] / 2;
    // One that reads back with k dropped decimals also does with fewer dropped, so the
    // most that can be dropped are found by going up. None dropped always reads back, as
    // 10^-10 is below half the gap: C is then x 10^10 to the nearest. At most nine are
    // dropped, so the distances, below 10^9 2^shift < 2^62, fit 64 bits.
    const std::uint64_t gap = 1ULL << shift;
    std::uint64_t kept = x + (2 * r > gap || (2 * r == gap && (x & 1) != 0)); // C, so far
    int dropped = 0;
    for (std::uint64_t xk = x / 10; dropped < 9; xk /= 10) {
        const int k = dropped + 1;
        const std::uint64_t unit = kPowersOfTen[k] << shift;
        std::uint64_t below = ((x - xk * kPowersOfTen[k]) << shift) + r;
        // A tie between two texts lies half of 10^k from both. With one decimal dropped in
        // [2^23, 2^24) that is within half the gap, so both read back: the even one is
        // taken, as to_chars takes it (16253056.018554688 for 0x1.f00100098p+23).
        std::uint64_t n = xk;
        if (2 * below > unit || (2 * below == unit && (xk & 1) != 0)) {
            ++n;
            below = unit - below;
        }
        if (below >= kHalfGap)
            break;
        kept = n * kPowersOfTen[k];
        dropped = k;
    }
    const int decimals = 10 - dropped;

    // The whole part, 2^20 to 2^24: seven or eight digits. Then all ten decimals, written
    // by pairs, of which the first `decimals` are kept: with the fewest decimals the last
    // kept one is not 0, and the whole part is x's, as a carry into it would have made the
    // value whole.
    const auto whole = static_cast<std::uint32_t>(x / kPowersOfTen[10]);
    const std::uint64_t fraction = kept - whole * kPowersOfTen[10]; // < 10^10
    if (whole >= kPowersOfTen[7]) {
        WriteDigitPairs(at, at + 8, whole);
        at += 8;
    } else {
        *at++ = static_cast<char>('0' + whole / kPowersOfTen[6]);
        WriteDigitPairs(at, at + 6, whole % kPowersOfTen[6]);
        at += 6;
    }
    *at++ = '.';
    WriteDigitPairs(at, at + 10, fraction); // within kShortestRoom: at most 19 in all
    return at + decimals;
}

} // namespace

char* WriteShortest(char* first, double value) noexcept {
    if (char* const end = FastShortest(first, value))
        return end;
    return std::to_chars(first, first + kShortestRoom, value).ptr;
}

} // namespace lunivar::cli
