// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The printed forms of a report, exactly: for programs (JSON, rows) the same whatever the
// user's separator, for people (lines) with it. No window and no locale are involved: the
// start-up is made here.
#include "ui/moment_report.h"

#include "platform/picker_range.h"
#include "ui/fd_output.h"
#include "ui/moment_batch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace lunivar::ui {
namespace {

// New York's offsets, as the zone record gives them, with "Today / Now" in winter.
StartUp NewYork(std::string decimal, bool usZone = true) {
    StartUp startUp;
    // Offsets are in days, as minutes over 1440, and are added to local time to give UTC. Standard
    // time is 300 minutes behind, so 07:00 local is 12:00 UTC; in daylight saving the -60 leaves
    // 240 minutes, so 02:30 local is 06:30 UTC.
    startUp.Zone = {300.0 / 1440.0, -60.0 / 1440.0};
    startUp.USZone = usZone;
    // The starting state is computed by the same change function the reports use, from a fixed
    // noon in January, so no result depends on the day the test runs.
    startUp.Now = ComputeChange(PickerRole::LocalDate, EncodeMoment(2010, 1, 15, 12, 0, 0, 0),
                                startUp.Zone, 0.0);
    startUp.Decimal = std::move(decimal);
    return startUp;
}

// One moment is printed under four separators. The number must keep its point or stay whole in
// both formats, while the text beside it carries the separator given. Noon UTC on 2000-01-01 is
// exactly Julian Date 2451545, so the number has no decimals and the text has four zeros.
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
    // The moment is typed on the UTC clock, so the local column is derived: 12:00 less 300 minutes
    // is 07:00, still on day 1 of the year.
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
        // A row has ten columns and so nine tabs. The last column holds the error message and is
        // empty here, which is why a tab stands right before the newline.
        EXPECT_EQ(row, std::string("2000-01-01T07:00:00.000\t2000-01-01T12:00:00.000Z\tStandard "
                                   "Time\t2451545\t") +
                           c.text + "\t1\t48\timages/moonphase48.jpg\tWanning Crescent\t\n");
    }
}

// The ISO texts are written by digit pairs; each must be the decoded fields in full, with
// leading zeros, at the ends of the range and where every field changes width.
TEST(MomentOutput, TheIsoTextsAreTheDecodedFields) {
    // Each text is tried on both clocks, and some fit just one of them. 0100-01-01 00:00 as local
    // time gives 05:00 UTC, but as UTC it would need a local time before the first day the pickers
    // take.
    const char* const typed[] = {
        "0100-01-01 00:00:00.000", "0100-01-01 04:59:59.999", "9999-12-31 23:59:59.999",
        "2000-02-29 09:09:09.009", "1999-12-31 19:00:00.000", "2010-03-14 02:30:00.100",
        "2010-11-07 01:59:59.990", "1000-10-10 10:10:10.010", "0999-09-09 09:59:59.099",
    };
    // A second, plain way to the same text: the fields are decoded and printed with fixed widths,
    // giving 23 characters for each moment. It shares the decoding with the code under test but
    // not the writing of the digits.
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
            // The first 49 characters are the two moments: 23 for local, a tab, 23 for UTC, then Z
            // and a tab. The columns after them are left to the other tests.
            EXPECT_EQ(row.substr(0, 49),
                      reference(report.Local) + "\t" + reference(report.UTC) + "Z\t")
                << text;
        }
    }
}

// The JSON number carries the full double, while the text has the window's four decimals and the
// user's comma. Half a second past 06:30 is 0.2708391203 of a day, and the Julian day turns at
// noon, hence the .7708391203.
TEST(MomentOutput, TheNumberIsTheWholeDoubleAndTheTextTheWindows) {
    // 2010-03-14 06:30:00.500 UTC: the Julian Date needs all 17 digits to read back.
    const MomentReport report =
        ReportMoment(NewYork(","), PickerRole::UTCDate, ParseMomentText("2010-03-14 06:30:00.500"));
    std::string json;
    AppendJsonLine(json, report);
    EXPECT_NE(json.find("\"julianDate\":2455269.7708391203,\"julianDateText\":\"2455269,7708\""),
              std::string::npos)
        << json;
    // Reading the printed digits back must give the very same double, so the comparison is exact
    // and has no tolerance.
    EXPECT_EQ(std::stod("2455269.7708391203"), report.Display.JulianDateValue);
}

TEST(MomentOutput, PeopleGetTheWindowsFormsAndAHiddenIndicatorSaysSo) {
    // The false marks a zone for which the daylight indicator is hidden. 02:30 on this date falls
    // in the hour the clocks skip; it counts as daylight saving, so UTC is 240 minutes ahead, at
    // 06:30.
    const MomentReport report = ReportMoment(NewYork(",", false), PickerRole::LocalDate,
                                             ParseMomentText("2010-03-14 02:30"));
    std::string lines, json, row;
    AppendLines(lines, report);
    AppendJsonLine(json, report);
    AppendRow(row, report);
    // The day of the year is 31 + 28 + 14 = 73. The hidden indicator changes what is said about
    // daylight saving, not the offset used for the UTC line.
    EXPECT_EQ(lines, "Local: 2010-03-14T02:30:00.000\n"
                     "UTC: 2010-03-14T06:30:00.000Z\n"
                     "Daylight saving: (not shown for this zone)\n"
                     "Julian Date: 2455269,7708\n"
                     "Day of year: 73\n"
                     "Phase index: 56\n"
                     "Picture: images/moonphase56.jpg\n"
                     "Phase: Wanning Crescent\n");
    // Each format has its own mark for the hidden indicator: null in JSON, and in a row an empty
    // third column, seen as two tabs in a row after the Z. The row's number keeps its point
    // although the separator is a comma.
    EXPECT_NE(json.find("\"daylightSaving\":null,"), std::string::npos) << json;
    EXPECT_NE(row.find("Z\t\t2455269.770833333"), std::string::npos) << row;
}

TEST(MomentOutput, AFailedLineKeepsItsPlaceAndTheOutputStaysValid) {
    std::string json, row;
    std::string message;
    // Should the parser accept this text, the message stays empty and the next check fails, so no
    // separate check for the throw is needed.
    try {
        ParseMomentText("say \"hi\"\t\\\x01");
    } catch (const EMomentText& error) {
        message = error.what();
    }
    // The message spells the tab as \t and the control byte as \x01, and leaves quotes and the
    // backslash as typed. No real tab reaches a row, then, and the JSON writer has to escape just
    // the quotes and backslashes.
    EXPECT_EQ(message, "\"say \"hi\"\\t\\\\x01\" is not a date and time of the form "
                       "YYYY-MM-DD hh:mm[:ss[.zzz]]");
    AppendJsonFailure(json, 12, message);
    AppendRowFailure(row, message);
    EXPECT_EQ(json, "{\"line\":12,\"error\":\"\\\"say \\\"hi\\\"\\\\t\\\\\\\\x01\\\" is not a date "
                    "and time of the form YYYY-MM-DD hh:mm[:ss[.zzz]]\"}\n");
    // Nine tabs leave the nine data columns empty and put the message in the tenth, so a reader
    // can split good and failed rows alike.
    EXPECT_EQ(row, "\t\t\t\t\t\t\t\t\t" + message + "\n");
}

// Large reads are answered in two halves at once. Across the halves every answer keeps its
// line's place and number, and is the answer that line gets alone.
TEST(MomentBatch, ALargeInputIsAnsweredInOrderAsEachLineAlone) {
    const StartUp startUp = NewYork(",");
    std::string input;
    std::vector<std::string> expected, expectedErr;
    // Years run from 1900 to 2100 and days stop at 28, so each generated text is a real date in
    // any month.
    for (int i = 1; i <= 6000; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", 1900 + i % 201,
                      1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60, (i * 13) % 1000);
        // Multiples of 97 are malformed and multiples of 89 are well formed but out of range on
        // the local clock, so both kinds of failure fall all through the input.
        std::string line = i % 97 == 0   ? std::string("not a moment")
                           : i % 89 == 0 ? std::string("0100-01-01 00:00") // local is beyond
                                         : std::string(text);
        // Every fiftieth line ends in CR LF, but its expected answer is made from the text without
        // the CR, so the reader has to drop it.
        input += line + (i % 50 == 0 ? "\r\n" : "\n");
        std::string answer, message;
        try {
            AppendJsonLine(answer,
                           ReportMoment(startUp, PickerRole::UTCDate, ParseMomentText(line)));
        } catch (const EMomentText& error) {
            message = error.what();
        } catch (const platform::EDateTimeError& error) {
            // The range error's own text has no full stop; the printed message gets one.
            message = std::string(error.what()) + ".";
        }
        if (!message.empty()) {
            // A failure is expected twice: as a JSON object in its place in the output, and as a
            // numbered line among the errors.
            AppendJsonFailure(answer, static_cast<std::uint64_t>(i), message);
            expectedErr.push_back("line " + std::to_string(i) + ": " + message);
        }
        expected.push_back(answer);
    }

    // The code under test reads the descriptor, not the stream. The stream's buffer must therefore
    // be flushed and the descriptor's offset set back to the start, or nothing would be left to
    // read.
    const auto fileWith = [](const std::string& text) {
        std::FILE* file = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
        ::lseek(fileno(file), 0, SEEK_SET);
        return file;
    };
    const auto contentsOf = [](std::FILE* file) {
        std::string text;
        ::lseek(fileno(file), 0, SEEK_SET);
        char block[4096];
        for (ssize_t n; (n = ::read(fileno(file), block, sizeof block)) > 0;)
            text.append(block, static_cast<std::size_t>(n));
        return text;
    };
    std::FILE* const in = fileWith(input);
    std::FILE* const outFile = std::tmpfile();
    std::FILE* const errFile = std::tmpfile();
    int status = 0;
    {
        // The outputs live in their own block, so they are gone before the files behind their
        // descriptors are read back.
        FdOutput out(fileno(outFile)), err(fileno(errFile));
        status = PrintMoments(startUp, PickerRole::UTCDate, true, fileno(in), out, err);
        out.flush();
    }
    // Bad lines do not stop the run, but one is enough to change the status it returns.
    EXPECT_EQ(status, kBadTextStatus);
    std::string all;
    for (const std::string& answer : expected)
        all += answer;
    EXPECT_EQ(contentsOf(outFile), all);
    const std::string errText = contentsOf(errFile);
    // The search for each message starts after the one before, so the order is checked too, while
    // text in front of a message is allowed.
    std::size_t at = 0;
    for (const std::string& message : expectedErr) {
        const std::size_t found = errText.find(message + "\n", at);
        ASSERT_NE(found, std::string::npos) << message;
        at = found + message.size();
    }
    for (std::FILE* file : {in, outFile, errFile})
        std::fclose(file);
}

} // namespace
} // namespace lunivar::ui
