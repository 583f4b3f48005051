// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/julian_date_text.h"

#include "calendar/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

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

// The same text, by integer arithmetic, for 1 <= |value| < 10^13 (every Julian Date of the
// calendar): there the 18-digit expansion keeps at least five decimals, and the value
// times 10^decimals is an exact product of two integers below 2^110, so the expansion's
// rounding is one exact division by a power of two. Through to_chars instead: 3,847
// instructions a moment of the command line's batch against 2,379 (callgrind).
// Gives an empty text elsewhere.
std::string FastJulianDateText(double value, std::string_view decimalSeparator) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1.0 && magnitude < 1e13))
        return {};
    const auto [m, shift] = BinaryPartsOf(magnitude); // shift in [9, 52]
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
    std::uint64_t kept = expansion / unit; // in 1/10^4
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

} // namespace lunivar
