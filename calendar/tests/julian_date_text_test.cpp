// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/julian_date_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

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
