// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/moment_batch.h"

#include "platform/picker_range.h"
#include "ui/fd_output.h"
#include "ui/moment_report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace lunivar::ui {

namespace {

// Large reads, so that a large input is answered in few blocks, each split between two
// threads: starting a thread and waiting for it cost little beside a block's answers.
constexpr std::size_t kReadSize = 1 << 18;
// Of a line split between two reads this much is kept: more than any moment, and more
// than a message quotes, so that the answer does not depend on where a read ended.
constexpr std::size_t kMaxKept = 256;
// Below this many bytes of whole lines a read is answered here alone: a second thread
// costs more than it saves, and input that comes slowly comes a line at a time.
constexpr std::size_t kSplitAt = 1 << 13;

bool InputReady(int in) {
    pollfd ready{in, POLLIN, 0};
    return ::poll(&ready, 1, 0) != 0;
}

// The LFs in `text`, found by memchr, which reads many bytes at a step.
std::uint64_t LineCount(std::string_view text) {
    std::uint64_t count = 0;
    for (const char* at = text.data();
         const void* end =
             std::memchr(at, '\n', static_cast<std::size_t>(text.data() + text.size() - at));
         at = static_cast<const char*>(end) + 1)
        ++count;
    return count;
}

// A line as it stands before its LF: CRLF ends a line too.
std::string_view WithoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// Answers lines in their order, counting them; the answers and messages go to the texts
// given, so that two answerers can take the two halves of a read at once.
class Answerer {
public:
    Answerer(const StartUp& startUp, PickerRole changed, bool json, std::string program)
        : startUp_(startUp)
        , changed_(changed)
        , json_(json)
        , program_(std::move(program)) {}

    void answer(std::string_view line, std::string& out, std::string& err) {
        ++lineNumber_;
        try {
            const MomentReport report = ReportMoment(startUp_, changed_, ParseMomentText(line));
            if (json_)
                AppendJsonLine(out, report);
            else
                AppendRow(out, report);
        } catch (const EMomentText& error) {
            fail(error.what(), kBadTextStatus, out, err);
        } catch (const platform::EDateTimeError& error) {
            fail(BeyondRangeMessage(error), kBeyondRangeStatus, out, err);
        }
    }

    // Each line of `lines`, every one ended by LF.
    void answerAll(std::string_view lines, std::string& out, std::string& err) {
        while (!lines.empty()) {
            const std::size_t end = lines.find('\n');
            answer(WithoutCarriageReturn(lines.substr(0, end)), out, err);
            lines.remove_prefix(end + 1);
        }
    }

    // Another answerer for the lines that follow `skipped` more of this one's.
    Answerer following(std::uint64_t skipped) const {
        Answerer next(startUp_, changed_, json_, program_);
        next.lineNumber_ = lineNumber_ + skipped;
        return next;
    }

    // Takes on the count and the status of the answerer that took the lines after ours.
    void join(const Answerer& next) {
        lineNumber_ = next.lineNumber_;
        status_ = std::max(status_, next.status_);
    }

    int status() const { return status_; }

private:
    void fail(const std::string& message, int status, std::string& out, std::string& err) {
        if (json_)
            AppendJsonFailure(out, lineNumber_, message);
        else
            AppendRowFailure(out, message);
        err += program_ + ": line " + std::to_string(lineNumber_) + ": " + message + "\n";
        status_ = std::max(status_, status);
    }

    const StartUp& startUp_;
    PickerRole changed_;
    bool json_;
    std::string program_;
    std::uint64_t lineNumber_ = 0;
    int status_ = 0;
};

// The second half's answers and messages, kept from read to read with their room.
struct SecondHalf {
    std::string Out;
    std::string Err;
};

// Answers whole lines, each ended by LF: a large block in two halves at once, the second
// on a thread of its own, written after the first so that the answers keep the input's
// order.
void AnswerBlock(Answerer& answerer, std::string_view lines, FdOutput& out, FdOutput& err,
                 SecondHalf& half) {
    const std::size_t middle =
        lines.size() < kSplitAt ? std::string_view::npos : lines.find('\n', lines.size() / 2);
    if (middle == std::string_view::npos || middle + 1 == lines.size()) {
        answerer.answerAll(lines, out.text(), err.text());
        return;
    }
    const std::string_view first = lines.substr(0, middle + 1);
    const std::string_view second = lines.substr(middle + 1);
    Answerer next = answerer.following(LineCount(first));
    half.Out.clear();
    half.Err.clear();
    auto done = std::async(std::launch::async, [&] { next.answerAll(second, half.Out, half.Err); });
    answerer.answerAll(first, out.text(), err.text());
    done.get();
    answerer.join(next);
    // The first half is written, and the second takes its place without a copy.
    out.flush();
    out.text().swap(half.Out);
    err.text() += half.Err;
}

} // namespace

int PrintMoments(const StartUp& startUp, PickerRole changed, bool json, int in, FdOutput& out,
                 FdOutput& err) {
    Answerer answerer(startUp, changed, json, ProgramName());
    if (!json)
        out.text() += kRowHeader;
    const auto chunk = std::make_unique<char[]>(kReadSize);
    SecondHalf half;
    std::string begun; // a line that an earlier read began, cut at kMaxKept
    bool pending = false;
    int status = 0;
    while (out.failure() == 0) {
        const ssize_t count = ::read(in, chunk.get(), kReadSize);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            err.text() += ProgramName() + ": cannot read the input: " + std::strerror(errno) + "\n";
            status = kIoErrorStatus;
            pending = false;
            break;
        }
        if (count == 0)
            break;
        std::string_view rest(chunk.get(), static_cast<std::size_t>(count));
        const std::size_t firstEnd = rest.find('\n');
        if (pending && firstEnd != std::string_view::npos) {
            // The line an earlier read began ends here.
            begun.append(
                rest.substr(0, std::min(firstEnd, kMaxKept - std::min(kMaxKept, begun.size()))));
            answerer.answer(WithoutCarriageReturn(begun), out.text(), err.text());
            begun.clear();
            pending = false;
            rest.remove_prefix(firstEnd + 1);
        }
        const std::size_t lastEnd = rest.rfind('\n');
        if (lastEnd != std::string_view::npos) {
            AnswerBlock(answerer, rest.substr(0, lastEnd + 1), out, err, half);
            rest.remove_prefix(lastEnd + 1);
        }
        if (!rest.empty()) {
            // A line that a later read ends.
            begun.append(rest.substr(0, kMaxKept - std::min(kMaxKept, begun.size())));
            pending = true;
        }
        out.flushIfFull();
        err.flushIfFull();
        if (!InputReady(in)) {
            err.flush();
            out.flush();
        }
    }
    if (pending && out.failure() == 0)
        answerer.answer(begun, out.text(), err.text());
    err.flush();
    return std::max(status, answerer.status());
}

} // namespace lunivar::ui
