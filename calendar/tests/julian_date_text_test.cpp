// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/julian_date_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace lunivar {
namespace {

TEST(JulianDateText, FourDecimalsFromThe18DigitExpansion) {
    struct Case {
        double value;
        const char* separator;
        const char* text;
    } const cases[] = {
        {2451545.0, ".", "2451545.0000"},
        {2451545.0, ",", "2451545,0000"},
        {-2451545.5, "[decimal]", "-2451545[decimal]5000"}, // a separator of many characters
        {2415018.5, ".", "2415018.5000"},
        {2415017.25, ".", "2415017.2500"},
        {0.0, ".", "0.0000"},
        {-1.25, ".", "-1.2500"},
        {0.00004, ".", "0.0000"},
        {0.00005, ".", "0.0001"},
        {99.99996, ".", "100.0000"}, // carries into a new digit
        {9.99995, ".", "10.0000"},
        {1e20, ".", "100000000000000000000.0000"},
        {1.5e-30, ".", "0.0000"},
        // Just below a tie in binary, on it in 18 digits: the expansion decides.
        {2451545.00055, ".", "2451545.0006"},
        {1.00105, ".", "1.0011"},
        {2451545.00054, ".", "2451545.0005"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JulianDateText(c.value, c.separator), c.text) << c.text;
}

// The same rule on glibc's own decimal expansion: printf's digits are exact and rounded to
// nearest with ties to even, by an implementation of its own.
std::string TextFromPrintfDigits(double value) {
    char expansion[64];
    std::snprintf(expansion, sizeof expansion, "%.17e", std::fabs(value)); // d.ddd...e+XX
    std::string digits(1, expansion[0]);
    digits += std::string(expansion + 2, 17);
    const int integerDigits = std::atoi(expansion + 20) + 1;
    std::string integral = "0";
    std::string fraction;
    if (integerDigits <= 0) {
        fraction = std::string(static_cast<std::size_t>(-integerDigits), '0') + digits;
    } else {
        digits.resize(std::max<std::size_t>(digits.size(), integerDigits), '0');
        integral = digits.substr(0, static_cast<std::size_t>(integerDigits));
        fraction = digits.substr(static_cast<std::size_t>(integerDigits));
    }
    fraction.resize(5, '0');
    // Whole ten-thousandths, rounded up on a first dropped digit of 5 or more.
    const bool up = fraction[4] >= '5';
    fraction.resize(4);
    std::string number = integral + fraction;
    for (auto it = number.rbegin(); up && it != number.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            break;
        }
        *it = '0';
        if (it + 1 == number.rend())
            number.insert(number.begin(), '1');
    }
    return (value < 0 ? "-" : "") + number.substr(0, number.size() - 4) + "." +
           number.substr(number.size() - 4);
}

TEST(JulianDateText, AgreesWithPrintfsExpansionAcrossMagnitudes) {
    std::setlocale(LC_ALL, "C");
    std::mt19937_64 random(16);
    // Julian Dates of the pickers' whole range, then any magnitude the fast path and the
    // general one take, and values on the ties of the fifth decimal.
    std::uniform_real_distribution<double> julianDates(1757584.5, 5373484.5);
    std::uniform_real_distribution<double> exponents(-12.0, 20.0);
    for (int i = 0; i < 50000; ++i) {
        const double jd = julianDates(random);
        const double any = std::pow(10.0, exponents(random)) * (i % 2 ? 1 : -1);
        const double tie = std::round(jd * 1e5) / 1e5 + 0.5e-5;
        for (const double value : {jd, any, tie})
            ASSERT_EQ(JulianDateText(value), TextFromPrintfDigits(value)) << value;
    }
}

TEST(JulianDateText, DiffersFromPrintfWhereTheExpansionReachesTheTie) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.4f", 2451545.00055);
    EXPECT_STREQ(printed, "2451545.0005");
    EXPECT_EQ(JulianDateText(2451545.00055), "2451545.0006");
}

TEST(JulianDateText, IgnoresTheProcessLocale) {
    // scripts/setup.sh test generates de_DE.UTF-8.
    const char* const commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE"};
    int tried = 0;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_ALL, name) == nullptr)
            continue;
        ++tried;
        char printed[16];
        std::snprintf(printed, sizeof printed, "%.1f", 0.5);
        EXPECT_STREQ(printed, "0,5") << name << " has no decimal comma";
        EXPECT_EQ(JulianDateText(2451545.0), "2451545.0000") << name;
    }
    std::setlocale(LC_ALL, "C");
    if (tried == 0)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
}

} // namespace
} // namespace lunivar
