// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/julian_date_text.h"

#include <bit>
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

// The same text, by integer arithmetic, for 1 <= |value| < 10^13 (every Julian Date of the
// calendar): there the 18-digit expansion keeps at least five decimals, and the value
// times 10^decimals is an exact product of two integers below 2^110, so the expansion's
// rounding is one exact division by a power of two. to_chars is several times slower.
bool FastJulianDateText(double value, std::string_view decimalSeparator, std::string& out) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1.0 && magnitude < 1e13))
        return false;
    // magnitude = m * 2^-shift, m a 53-bit integer: read from the bits of a normal double.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const std::uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52); // [9, 52]
    const auto whole = static_cast<std::uint64_t>(magnitude);
    int integerDigits = 1;
    while (integerDigits < 13 && whole >= kPowersOfTen[integerDigits])
        ++integerDigits;
    const int decimals = kSignificantDigits - integerDigits; // [5, 17]

    // The 18-digit expansion, rounded to nearest with ties to even.
    // GCC and Clang have 128-bit integers on x86-64, as a language extension.
    __extension__ typedef unsigned __int128 Wide;
    const Wide scaled = static_cast<Wide>(m) * kPowersOfTen[decimals];
    Wide expansion = scaled >> shift;
    const Wide rest = scaled & ((static_cast<Wide>(1) << shift) - 1);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (rest > half || (rest == half && (expansion & 1) != 0))
        ++expansion;

    // Four decimals: a first dropped digit of 5 or more rounds up, carrying to the left.
    // The expansion has at most 18 digits, 10^18 itself after a carry: 64 bits divide it.
    const auto expansion64 = static_cast<std::uint64_t>(expansion);
    const std::uint64_t unit = kPowersOfTen[decimals - kDecimals];
    std::uint64_t kept = expansion64 / unit; // the value in 1/10^4
    const std::uint64_t dropped = expansion64 % unit;
    if (dropped >= 5 * (unit / 10))
        ++kept;

    char digits[24];
    char* const end = digits + sizeof digits;
    char* at = end;
    for (int i = 0; i < kDecimals; ++i) {
        *--at = static_cast<char>('0' + kept % 10);
        kept /= 10;
    }
    char* const point = at;
    do {
        *--at = static_cast<char>('0' + kept % 10);
        kept /= 10;
    } while (kept != 0);
    if (value < 0)
        *--at = '-';
    out.reserve(static_cast<std::size_t>(end - at) + decimalSeparator.size());
    out.append(at, point).append(decimalSeparator).append(point, end);
    return true;
}

} // namespace

std::string JulianDateText(double value, std::string_view decimalSeparator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    std::string fast;
    if (FastJulianDateText(value, decimalSeparator, fast))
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
