// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/regional_settings.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace lunivar::platform {
namespace {

// Checks that date and time separators are picked out of format strings, read from a locale and
// handed on as a Separators view. The first two tests are tables whose rows carry their own label
// into the failure message, and the last one depends on the process environment.
TEST(SeparatorInFormat, FindsTheFirstFieldSeparator) {
    const struct {
        const char* format;
        const char* separator;
    } cases[] = {
        {"M/d/yy", "/"},
        {"dd.MM.yy", "."},
        {"yyyy-MM-dd", "-"},
        {"HH:mm:ss", ":"},
        {"H.mm", "."},
        {"h:mm AP", ":"},
        {"d. M. yyyy", "."},
        {"'Le' d/M/yy", "/"},
        {"'a.m.' h:mm", ":"},
        {"yyyyMMdd", ""},
        {"", ""},
        {"d MMM yyyy", ""},
    };
    // Quoted literals must not count: 'a.m.' h:mm gives the colon, not the dot inside the quotes.
    // A space is no separator either, so d MMM yyyy gives an empty text.
    for (const auto& c : cases)
        EXPECT_EQ(RegionalSettings::SeparatorInFormat(QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.separator))
            << c.format;
}

TEST(RegionalSettings, ReadsTheLocalesSeparators) {
    const struct {
        const char* locale;
        const char* decimal;
        const char* date;
        const char* time;
    } cases[] = {
        {"en_US", ".", "/", ":"},
        {"de_DE", ",", ".", ":"},
        {"fi_FI", ",", ".", "."},
        {"ja_JP", ".", "/", ":"},
    };
    for (const auto& c : cases) {
        const RegionalSettings s =
            RegionalSettings::FromLocale(QLocale(QString::fromUtf8(c.locale)));
        EXPECT_EQ(s.Decimal, c.decimal) << c.locale;
        EXPECT_EQ(s.Date, c.date) << c.locale;
        EXPECT_EQ(s.Time, c.time) << c.locale;
    }
}

TEST(RegionalSettings, ViewForTheCoreShowsTheHeldTexts) {
    RegionalSettings s;
    s.Decimal = ",";
    s.Date = ".";
    const Separators view = s.separators();
    EXPECT_EQ(view.Decimal, ",");
    EXPECT_EQ(view.Date, ".");
    // Time was not assigned above, so this pins its default.
    EXPECT_EQ(view.Time, ":");
}

// Run with LC_ALL=de_DE.UTF-8.
TEST(UserLocale, SeparatorsFollowTheEnvironment) {
    // These values match the de_DE row above; under en_US the first two checks would fail.
    const RegionalSettings s = RegionalSettings::FromSystem();
    EXPECT_EQ(s.Decimal, ",");
    EXPECT_EQ(s.Date, ".");
    EXPECT_EQ(s.Time, ":");
}

} // namespace
} // namespace lunivar::platform
