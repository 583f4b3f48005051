// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/julian_date_text.h"

#include "calendar/digit_pairs.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace lunivar {
namespace {

constexpr int kSignificantDigits = 18;
constexpr int kDecimals = 4;

// Adds one unit in the last place of a string of decimal digits; gives the carry out.
bool IncrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    return true;
}

// 10^0 .. 10^17.
constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL};

// n / 10^k for k in [0, 17], each a division by a constant: a multiplication, where a
// division by a variable takes tens of cycles.
template <std::size_t... K>
std::uint64_t DividedByPowerOfTen(std::uint64_t n, std::size_t k, std::index_sequence<K...>) {
    std::uint64_t quotient = 0;
    static_cast<void>(((k == K && (quotient = n / kPowersOfTen[K], true)) || ...));
    return quotient;
}
std::uint64_t DividedByPowerOfTen(std::uint64_t n, int k) {
    return DividedByPowerOfTen(n, static_cast<std::size_t>(k), std::make_index_sequence<18>());
}

// GCC and Clang have 128-bit integers on x86-64, as a language extension.
__extension__ typedef unsigned __int128 Wide;

// A positive normal double as m * 2^-shift, m a 53-bit integer, read from its bits.
struct Binary {
    std::uint64_t M;
    int Shift;
};
Binary BinaryOf(double magnitude) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    return {(bits & ((1ULL << 52) - 1)) | (1ULL << 52), 1075 - static_cast<int>(bits >> 52)};
}

// The same text, by integer arithmetic, for 1 <= |value| < 10^13 (every Julian Date of the
// calendar): there the 18-digit expansion keeps at least five decimals, and the value
// times 10^decimals is an exact product of two integers below 2^110, so the expansion's
// rounding is one exact division by a power of two. to_chars is several times slower.
// Gives an empty text elsewhere.
std::string FastJulianDateText(double value, std::string_view decimalSeparator) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1.0 && magnitude < 1e13))
        return {};
    const auto [m, shift] = BinaryOf(magnitude); // shift in [9, 52]
    const auto whole = static_cast<std::uint64_t>(magnitude);
    // The digits of `whole`, from its bits: 1233 / 4096 is just above log10(2).
    const int estimate = (std::bit_width(whole) * 1233) >> 12; // [0, 13]
    const int integerDigits = estimate + (whole >= kPowersOfTen[estimate]);
    const int decimals = kSignificantDigits - integerDigits; // [5, 17]

    // The 18-digit expansion, rounded to nearest with ties to even. It is below 10^18, and
    // what the shift drops below 2^52: past the product, 64 bits hold every part.
    const Wide scaled = static_cast<Wide>(m) * kPowersOfTen[decimals];
    auto expansion = static_cast<std::uint64_t>(scaled >> shift);
    const auto rest = static_cast<std::uint64_t>(scaled) & ((1ULL << shift) - 1);
    const std::uint64_t half = 1ULL << (shift - 1);
    if (rest > half || (rest == half && (expansion & 1) != 0))
        ++expansion;

    // Four decimals: a first dropped digit of 5 or more rounds up, carrying to the left.
    const std::uint64_t unit = kPowersOfTen[decimals - kDecimals];
    std::uint64_t kept = DividedByPowerOfTen(expansion, decimals - kDecimals); // in 1/10^4
    const std::uint64_t dropped = expansion - kept * unit;
    if (dropped >= 5 * (unit / 10))
        ++kept;

    // Written from the right, by pairs of digits, into one buffer: the decimals, the
    // separator, then the whole part by groups of four digits, less the leading zeros of
    // its first group. A group's two pairs do not wait on each other, where pair after pair
    // would wait on each division before it.
    constexpr std::size_t kSeparatorRoom = 8;
    char text[24 + kSeparatorRoom];
    char* const end = text + sizeof text;
    char* at = end;
    WriteDigitPairs(at - 4, at, kept % 10000);
    at -= 4;
    kept /= 10000;
    char* const decimalsStart = at;
    const bool longSeparator = decimalSeparator.size() > kSeparatorRoom;
    if (!longSeparator)
        for (std::size_t i = decimalSeparator.size(); i-- > 0;)
            *--at = decimalSeparator[i];
    char* const wholeEnd = at;
    do {
        const std::uint64_t group = kept % 10000;
        kept /= 10000;
        WriteDigitPair(at - 4, group / 100);
        WriteDigitPair(at - 2, group % 100);
        at -= 4;
    } while (kept != 0);
    while (at[0] == '0' && at + 1 != wholeEnd)
        ++at;
    if (value < 0)
        *--at = '-';
    if (longSeparator)
        return std::string(at, wholeEnd).append(decimalSeparator).append(decimalsStart, end);
    return std::string(at, end);
}

// The shortest decimal that reads back as `value`, for a value with a fraction in
// [2^20, 2^24) (every Julian Date of the pickers' range): the digits to_chars gives, found
// by exact integer arithmetic at a fraction of its cost. Gives nullptr where to_chars is to
// decide: elsewhere, for a whole value (which it may write in scientific form), and for the
// first value of a binade, whose gap below is half the gap above. A value that is not whole
// lies a gap or more from a whole one, so it always keeps a decimal.
char* FastShortest(char* at, double value) noexcept {
    if (!(value >= 0x1p20 && value < 0x1p24))
        return nullptr;
    const auto [m, shift] = BinaryOf(value); // shift in [29, 32]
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
        // A tie between two texts lies half of 10^k from both, far more than half the gap:
        // it fails either way.
        std::uint64_t n = xk;
        if (2 * below > unit) {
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

std::string JulianDateText(double value, std::string_view decimalSeparator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (std::string fast = FastJulianDateText(value, decimalSeparator); !fast.empty())
        return fast;

    // to_chars gives the exact binary value correctly rounded (ties to even) to 18
    // significant digits, whatever the process locale: "d.ddddddddddddddddde+XX".
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    digits.reserve(kSignificantDigits);
    for (char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // Place the decimal point: integerDigits digits of the expansion stand before it.
    const int integerDigits = exponent + 1;
    std::string integral;
    std::string fraction;
    if (integerDigits <= 0) {
        integral = "0";
        fraction = std::string(static_cast<std::size_t>(-integerDigits), '0') + digits;
    } else if (integerDigits >= kSignificantDigits) {
        integral =
            digits + std::string(static_cast<std::size_t>(integerDigits) - digits.size(), '0');
    } else {
        integral = digits.substr(0, static_cast<std::size_t>(integerDigits));
        fraction = digits.substr(static_cast<std::size_t>(integerDigits));
    }
    if (fraction.size() < kDecimals + 1)
        fraction.resize(kDecimals + 1, '0');

    const bool roundUp = fraction[kDecimals] >= '5';
    fraction.resize(kDecimals);
    if (roundUp && IncrementDigits(fraction) && IncrementDigits(integral))
        integral.insert(integral.begin(), '1');

    std::string out;
    if (value < 0)
        out += '-';
    out += integral;
    out += decimalSeparator;
    out += fraction;
    return out;
}

char* WriteShortest(char* first, double value) noexcept {
    if (char* const end = FastShortest(first, value))
        return end;
    return std::to_chars(first, first + kShortestRoom, value).ptr;
}

} // namespace lunivar
