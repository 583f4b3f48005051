// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/julian_date_text.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstddef>

namespace lunivar {
namespace {

constexpr int SignificantDigits = 18;
constexpr int Decimals = 4;

// Adds one unit in the last place of decimal digits; gives the carry out.
bool IncrementDigits(char* first, char* last) noexcept {
    while (last != first) {
        --last;
        if (*last != '9') {
            ++*last;
            return false;
        }
        *last = '0';
    }
    return true;
}

} // namespace

std::string JulianDateText(double value, std::string_view decimalSeparator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";

    // to_chars gives the exact binary value correctly rounded (ties to even) to 18
    // significant digits, whatever the process locale: "d.ddddddddddddddddde+XX".
    char scientific[40];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific,
                                      std::fabs(value), std::chars_format::scientific,
                                      SignificantDigits - 1);
    const std::string_view text(scientific, static_cast<std::size_t>(result.ptr - scientific));
    const std::size_t e = text.find('e');
    char digits[SignificantDigits];
    int digitCount = 0;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits[digitCount++] = c;
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // Place the decimal point: integerDigits digits of the expansion stand before it. A
    // double has at most 309 of them; one more place takes a carry.
    const int integerDigits = exponent + 1; // [-323, 309]
    char integral[312];
    char* const integralFirst = integral + 1;
    char* integralLast = integralFirst;
    char fraction[Decimals + 1]; // the kept decimals and the first dropped one
    for (int i = 0; i < std::max(integerDigits, 1); ++i)
        *integralLast++ = i < integerDigits && i < digitCount ? digits[i] : '0';
    for (int i = 0; i < Decimals + 1; ++i) {
        const int at = integerDigits + i; // the digit's place in the expansion
        fraction[i] = at >= 0 && at < digitCount ? digits[at] : '0';
    }

    char* integralStart = integralFirst;
    if (fraction[Decimals] >= '5' && IncrementDigits(fraction, fraction + Decimals) &&
        IncrementDigits(integralFirst, integralLast))
        *--integralStart = '1';

    std::string out;
    out.reserve(static_cast<std::size_t>(integralLast - integralStart) + Decimals + 2 +
                decimalSeparator.size());
    if (value < 0)
        out += '-';
    out.append(integralStart, integralLast);
    out += decimalSeparator;
    out.append(fraction, Decimals);
    return out;
}

} // namespace lunivar
