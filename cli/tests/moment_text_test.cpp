// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The moment texts that --local, --utc and each line of many moments take.
#include "cli/moment_report.h"
#include "cli/moment_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lunivar::cli {
namespace {

TEST(MomentText, TakesTheFormsThePickersShow) {
    struct Case {
        const char* text;
        TDateTime value;
    } const cases[] = {
        {"2010-03-14 02:30", EncodeMoment(2010, 3, 14, 2, 30, 0, 0)},
        {"2010-03-14 02:30:15", EncodeMoment(2010, 3, 14, 2, 30, 15, 0)},
        {"2010-03-14T02:30:15.250", EncodeMoment(2010, 3, 14, 2, 30, 15, 250)},
        {"2000-02-29 23:59:59.999", EncodeMoment(2000, 2, 29, 23, 59, 59, 999)},
        // The calendar's ends and both sides of day 0, where the count changes sign.
        {"0001-01-01 00:00", EncodeMoment(1, 1, 1, 0, 0, 0, 0)},
        {"9999-12-31 23:59:59.999", EncodeMoment(9999, 12, 31, 23, 59, 59, 999)},
        {"1899-12-29 23:59:59.999", EncodeMoment(1899, 12, 29, 23, 59, 59, 999)},
        {"1899-12-30 00:00:00.001", EncodeMoment(1899, 12, 30, 0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        const model::Moment read = ParseMomentText(c.text);
        EXPECT_EQ(read.Value, c.value) << c.text;
        // The fields kept are those the value decodes to, which the report writes.
        EXPECT_EQ(read.Fields, DecodeMoment(c.value)) << c.text;
    }

    const char* const bad[] = {
        "",
        "now",
        "2010-03-14",
        "2010-3-14 02:30",
        "2010-03-14 2:30",
        "2010-03-14 02:30:15.25",
        "2010-03-14 02:30 ",
        // Anything after the moment, a final newline or CR included.
        "2010-03-14 02:30\n",
        "2010-03-14 02:30\r",
        "2010-03-14 02:30:15.250\n",
        "2010-03-14 02:30\t",
        " 2010-03-14 02:30",
        "2010-03-14 02:30:15.2500",
        "2010-03-14 02:30:15.",
        "2010-03-14_02:30",
        "2010/03/14 02:30",
        "+010-03-14 02:30",
        "2010-03-14 02:3a",
        // The characters just below '0' and just above '9'.
        "2010-03-1/ 02:30",
        "2010-03-14 02:3:",
        // Digits other than ASCII ones (Arabic-Indic 2010).
        "\xd9\xa2\xd9\xa0\xd9\xa1\xd9\xa0-03-14 02:30",
        "2010-02-29 12:00",
        "2010-13-01 12:00",
        "0000-01-01 00:00",
        "2010-03-14 24:00",
        "2010-03-14 12:60:00",
    };
    for (const char* text : bad)
        EXPECT_THROW(ParseMomentText(text), EMomentText) << text;
}

TEST(MomentText, ABadTextOrAMomentBeyondTheRangeGivesItsStatus) {
    struct Case {
        const char* local;
        int status;
        const char* message;
    } const cases[] = {
        {"2010-02-30 12:00", 2, "--local: 2010-02-30 is not a date of the calendar\n"},
        {"yesterday", 2,
         "--local: \"yesterday\" is not a date and time of the form YYYY-MM-DD "
         "hh:mm[:ss[.zzz]]\n"},
        // One line, whatever the text holds.
        {"2010-03-14 02:30\n", 2,
         "--local: \"2010-03-14 02:30\\n\" is not a date and time of the form YYYY-MM-DD "
         "hh:mm[:ss[.zzz]]\n"},
        {"2010-03-14 24:00", 2, "--local: 24:00 is not a time of day\n"},
        {"0099-12-31 23:00", 1, "Failed to set calendar date or time.\n"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        MomentRequest request;
        request.Local = c.local;
        EXPECT_EQ(PrintMoment(request, out, err), c.status) << c.local;
        EXPECT_TRUE(out.empty()) << c.local;
        EXPECT_EQ(err, c.message);
    }
}

} // namespace
} // namespace lunivar::cli
