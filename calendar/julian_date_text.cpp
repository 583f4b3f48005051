// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/julian_date_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace lunivar {
namespace {

constexpr int SignificantDigits = 18;
constexpr int Decimals = 4;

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

} // namespace

std::string JulianDateText(double value, std::string_view decimalSeparator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";

    // to_chars gives the exact binary value correctly rounded (ties to even) to 18
    // significant digits, whatever the process locale: "d.ddddddddddddddddde+XX".
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, SignificantDigits - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    digits.reserve(SignificantDigits);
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
    } else if (integerDigits >= SignificantDigits) {
        integral =
            digits + std::string(static_cast<std::size_t>(integerDigits) - digits.size(), '0');
    } else {
        integral = digits.substr(0, static_cast<std::size_t>(integerDigits));
        fraction = digits.substr(static_cast<std::size_t>(integerDigits));
    }
    if (fraction.size() < Decimals + 1)
        fraction.resize(Decimals + 1, '0');

    const bool roundUp = fraction[Decimals] >= '5';
    fraction.resize(Decimals);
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
