// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Many moments from standard input: over several large reads, each shared by two threads,
// every line keeps its place and number and gets the answer it gets alone.
#include "cli/fd_output.h"
#include "cli/moment_batch.h"
#include "cli/moment_report.h"
#include "cli/moment_text.h"
#include "cli/report_format.h"
#include "platform/picker_range.h"
#include "start_ups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace lunivar::cli {
namespace {

// The batch reads this much at a time; lines that cross it are split between two reads.
constexpr std::size_t kRead = 1 << 18;

std::FILE* FileWith(const std::string& text) {
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
    ::lseek(fileno(file), 0, SEEK_SET);
    return file;
}

std::string ContentsOf(std::FILE* file) {
    std::string text;
    ::lseek(fileno(file), 0, SEEK_SET);
    char block[4096];
    for (ssize_t n; (n = ::read(fileno(file), block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(n));
    return text;
}

// The input and what each of its lines gets alone, in both forms.
struct Expected {
    std::string Input;
    std::string Json;
    std::string Rows;
    std::string Err;
};

// Adds a line as typed (without its end) and its answers as single calls give them.
void AddLine(Expected& e, const StartUp& startUp, const std::string& line, std::uint64_t number) {
    std::string message;
    try {
        const MomentReport report =
            ReportMoment(startUp, PickerRole::UTCDate, ParseMomentText(line));
        AppendJsonLine(e.Json, report);
        AppendRow(e.Rows, report);
        return;
    } catch (const EMomentText& error) {
        message = error.what();
    } catch (const platform::EDateTimeError& error) {
        message = BeyondRangeMessage(error);
    }
    AppendJsonFailure(e.Json, number, message);
    AppendRowFailure(e.Rows, message);
    e.Err += "lunivar: line " + std::to_string(number) + ": " + message + "\n";
}

// About five reads of lines: CRLF now and then; bad and beyond-range lines on every third
// line and on every line that crosses a read's end or a 4 KiB step; the last line has no
// LF, and its CR is dropped as any other's.
Expected MakeInput(const StartUp& startUp) {
    Expected e;
    std::uint64_t number = 0;
    int kind = 0;
    while (e.Input.size() < 5 * kRead + 1000) {
        ++number;
        char text[32];
        const auto i = static_cast<int>(number);
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", 1900 + i % 201,
                      1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60, (i * 13) % 1000);
        std::string line = text;
        const std::size_t start = e.Input.size();
        const bool crossesRead = start / kRead != (start + 25) / kRead;
        const bool crossesStep = start / 4096 != (start + 25) / 4096;
        // Every third line too: the pieces are cut after the first LF past each 64th of a
        // read's whole lines, so about a third of the lines just after a cut are not moments.
        if (crossesRead || crossesStep || i % 3 == 0) {
            switch (kind++ % 4) {
            case 0:
                line = "not a moment";
                break;
            case 1:
                line = "0100-01-01 00:00";
                break; // its local value is beyond the range
            case 2:
                line = "2010-02-30 12:00";
                break;
            default:
                break;
            }
        }
        const bool crlf = i % 50 == 0 || (crossesRead && kind % 2 == 0);
        e.Input += line + (crlf ? "\r\n" : "\n");
        AddLine(e, startUp, line, number);
    }
    ++number;
    e.Input += "2010-03-14 06:30:00.500\r";
    AddLine(e, startUp, "2010-03-14 06:30:00.500", number);
    return e;
}

TEST(MomentBatch, LinesAcrossManyReadsAreAnsweredInOrderAsEachAlone) {
    const StartUp startUp = NewYork(",");
    const Expected expected = MakeInput(startUp);
    for (const bool json : {true, false}) {
        std::FILE* const in = FileWith(expected.Input);
        std::FILE* const outFile = std::tmpfile();
        std::FILE* const errFile = std::tmpfile();
        int status = 0;
        {
            FdOutput out(fileno(outFile)), err(fileno(errFile));
            status = PrintMoments(startUp, PickerRole::UTCDate, json, fileno(in), out, err);
            out.flush();
        }
        EXPECT_EQ(status, kBadTextStatus);
        std::string header;
        if (!json)
            AppendRowHeader(header);
        // Compared as texts, then line by line, so that a failure names the first line that
        // differs.
        const std::string want = header + (json ? expected.Json : expected.Rows);
        const std::string got = ContentsOf(outFile);
        if (got != want) {
            std::size_t at = 0;
            while (at < got.size() && at < want.size() && got[at] == want[at])
                ++at;
            FAIL() << (json ? "JSON" : "rows") << " differ at byte " << at << ": got \""
                   << got.substr(got.rfind('\n', at) + 1, 200) << "\", want \""
                   << want.substr(want.rfind('\n', at) + 1, 200) << "\"";
        }
        EXPECT_EQ(ContentsOf(errFile), expected.Err);
        for (std::FILE* file : {in, outFile, errFile})
            std::fclose(file);
    }
}

} // namespace
} // namespace lunivar::cli
