// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The printed forms of a report, exactly: for programs (JSON, rows) the same whatever the
// user's separator, for people (lines) with it. No window and no locale are involved: the
// start-up is made here.
#include "cli/moment_report.h"

#include "cli/moment_text.h"
#include "cli/report_format.h"
#include "start_ups.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace lunivar::cli {
namespace {

TEST(MomentOutput, ProgramsGetTheSameNumberWhateverTheSeparator) {
    struct Case {
        const char* decimal;
        const char* text;
        const char* jsonText; // as a JSON string writes it
    } const cases[] = {{".", "2451545.0000", "2451545.0000"},
                       {",", "2451545,0000", "2451545,0000"},
                       {"\u066b", "2451545\u066b0000", "2451545\u066b0000"},
                       // A separator that JSON escapes, however unlikely.
                       {"\"", "2451545\"0000", "2451545\\\"0000"}};
    for (const Case& c : cases) {
        const MomentReport report = ReportMoment(NewYork(c.decimal), PickerRole::UTCDate,
                                                 ParseMomentText("2000-01-01 12:00"));
        std::string json, row;
        AppendJsonLine(json, report);
        AppendRow(row, report);
        EXPECT_EQ(json, std::string("{\"local\":\"2000-01-01T07:00:00.000\",\"utc\":\"2000-01-01T"
                                    "12:00:00.000Z\",\"daylightSaving\":\"Standard Time\","
                                    "\"julianDate\":2451545,\"julianDateText\":\"") +
                            c.jsonText +
                            "\",\"dayOfYear\":1,\"phaseIndex\":48,\"picture\":\"images/"
                            "moonphase48.jpg\",\"phase\":\"Wanning Crescent\"}\n");
        EXPECT_EQ(row, std::string("2000-01-01T07:00:00.000\t2000-01-01T12:00:00.000Z\tStandard "
                                   "Time\t2451545\t") +
                           c.text + "\t1\t48\timages/moonphase48.jpg\tWanning Crescent\t\n");
    }
}

// The ISO texts are written by digit pairs; each must be the decoded fields in full, with
// leading zeros, at the ends of the range and where every field changes width.
TEST(MomentOutput, TheIsoTextsAreTheDecodedFields) {
    const char* const typed[] = {
        "0100-01-01 00:00:00.000", "0100-01-01 04:59:59.999", "9999-12-31 23:59:59.999",
        "2000-02-29 09:09:09.009", "1999-12-31 19:00:00.000", "2010-03-14 02:30:00.100",
        "2010-11-07 01:59:59.990", "1000-10-10 10:10:10.010", "0999-09-09 09:59:59.099",
    };
    const auto reference = [](TDateTime value) {
        const TMomentFields f = DecodeMoment(value);
        char text[48]; // room for any field's five digits, as the compiler counts
        std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u", unsigned{f.Year},
                      unsigned{f.Month}, unsigned{f.Day}, unsigned{f.Hour}, unsigned{f.Minute},
                      unsigned{f.Second}, unsigned{f.MilliSecond});
        return std::string(text);
    };
    for (const char* text : typed) {
        for (const PickerRole role : {PickerRole::LocalDate, PickerRole::UTCDate}) {
            MomentReport report;
            try {
                report = ReportMoment(NewYork("."), role, ParseMomentText(text));
            } catch (const std::exception&) {
                continue; // the other clock's value is beyond the range
            }
            std::string row;
            AppendRow(row, report);
            EXPECT_EQ(row.substr(0, 49), reference(report.Change.Local.Value) + "\t" +
                                             reference(report.Change.UTC.Value) + "Z\t")
                << text;
        }
    }
}

TEST(MomentOutput, TheNumberIsTheWholeDoubleAndTheTextTheWindows) {
    // 2010-03-14 06:30:00.500 UTC: the Julian Date needs all 17 digits to read back.
    const MomentReport report =
        ReportMoment(NewYork(","), PickerRole::UTCDate, ParseMomentText("2010-03-14 06:30:00.500"));
    std::string json;
    AppendJsonLine(json, report);
    EXPECT_NE(json.find("\"julianDate\":2455269.7708391203,\"julianDateText\":\"2455269,7708\""),
              std::string::npos)
        << json;
    EXPECT_EQ(std::stod("2455269.7708391203"), report.Display.JulianDateValue);
}

TEST(MomentOutput, PeopleGetTheWindowsFormsAndAHiddenIndicatorSaysSo) {
    const MomentReport report = ReportMoment(NewYork(",", false), PickerRole::LocalDate,
                                             ParseMomentText("2010-03-14 02:30"));
    std::string lines, json, row;
    AppendLines(lines, report);
    AppendJsonLine(json, report);
    AppendRow(row, report);
    EXPECT_EQ(lines, "Local: 2010-03-14T02:30:00.000\n"
                     "UTC: 2010-03-14T06:30:00.000Z\n"
                     "Daylight saving: (not shown for this zone)\n"
                     "Julian Date: 2455269,7708\n"
                     "Day of year: 73\n"
                     "Phase index: 56\n"
                     "Picture: images/moonphase56.jpg\n"
                     "Phase: Wanning Crescent\n");
    EXPECT_NE(json.find("\"daylightSaving\":null,"), std::string::npos) << json;
    EXPECT_NE(row.find("Z\t\t2455269.770833333"), std::string::npos) << row;
}

TEST(MomentOutput, AFailedLineKeepsItsPlaceAndTheOutputStaysValid) {
    std::string json, row;
    std::string message;
    try {
        ParseMomentText("say \"hi\"\t\\\x01");
    } catch (const EMomentText& error) {
        message = error.what();
    }
    EXPECT_EQ(message, "\"say \"hi\"\\t\\\\x01\" is not a date and time of the form "
                       "YYYY-MM-DD hh:mm[:ss[.zzz]]");
    AppendJsonFailure(json, 12, message);
    AppendRowFailure(row, message);
    EXPECT_EQ(json, "{\"line\":12,\"error\":\"\\\"say \\\"hi\\\"\\\\t\\\\\\\\x01\\\" is not a date "
                    "and time of the form YYYY-MM-DD hh:mm[:ss[.zzz]]\"}\n");
    EXPECT_EQ(row, "\t\t\t\t\t\t\t\t\t" + message + "\n");
}

} // namespace
} // namespace lunivar::cli
