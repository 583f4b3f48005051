// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/moment_batch.h"

#include "platform/picker_range.h"
#include "ui/fd_output.h"
#include "ui/moment_report.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <poll.h>
#include <unistd.h>

namespace lunivar::ui {

namespace {

constexpr std::size_t kReadSize = 1 << 16;
// Of a line split between two reads this much is kept: more than any moment, and more
// than a message quotes, so that the answer does not depend on where a read ended.
constexpr std::size_t kMaxKept = 256;

bool InputReady(int in) {
    pollfd ready{in, POLLIN, 0};
    return ::poll(&ready, 1, 0) != 0;
}

class Answerer {
public:
    Answerer(const StartUp& startUp, PickerRole changed, bool json, FdOutput& out, FdOutput& err)
        : startUp_(startUp)
        , changed_(changed)
        , json_(json)
        , out_(out)
        , err_(err)
        , program_(QCoreApplication::applicationName().toStdString()) {}

    void answer(std::string_view line) {
        ++lineNumber_;
        try {
            const MomentReport report = ReportMoment(startUp_, changed_, ParseMomentText(line));
            if (json_)
                AppendJsonLine(out_.text(), report);
            else
                AppendRow(out_.text(), report);
        } catch (const EMomentText& error) {
            fail(error.what(), kBadTextStatus);
        } catch (const platform::EDateTimeError& error) {
            fail(std::string(error.what()) + ".", kBeyondRangeStatus);
        }
    }

    int status() const { return status_; }

private:
    void fail(const std::string& message, int status) {
        if (json_)
            AppendJsonFailure(out_.text(), lineNumber_, message);
        else
            AppendRowFailure(out_.text(), message);
        err_.text() += program_ + ": line " + std::to_string(lineNumber_) + ": " + message + "\n";
        status_ = std::max(status_, status);
    }

    const StartUp& startUp_;
    PickerRole changed_;
    bool json_;
    FdOutput& out_;
    FdOutput& err_;
    std::string program_;
    std::uint64_t lineNumber_ = 0;
    int status_ = 0;
};

} // namespace

int PrintMoments(const StartUp& startUp, PickerRole changed, bool json, int in, FdOutput& out,
                 FdOutput& err) {
    Answerer answerer(startUp, changed, json, out, err);
    if (!json)
        out.text() += kRowHeader;
    const auto chunk = std::make_unique<char[]>(kReadSize);
    std::string begun; // a line that an earlier read began, cut at kMaxKept
    bool pending = false;
    int status = 0;
    while (out.failure() == 0) {
        const ssize_t count = ::read(in, chunk.get(), kReadSize);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            err.text() += QCoreApplication::applicationName().toStdString() +
                          ": cannot read the input: " + std::strerror(errno) + "\n";
            status = kIoErrorStatus;
            pending = false;
            break;
        }
        if (count == 0)
            break;
        std::string_view rest(chunk.get(), static_cast<std::size_t>(count));
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            if (end == std::string_view::npos) {
                begun.append(rest.substr(0, kMaxKept - std::min(kMaxKept, begun.size())));
                pending = true;
                break;
            }
            std::string_view line = rest.substr(0, end);
            if (pending) {
                begun.append(line.substr(0, kMaxKept - std::min(kMaxKept, begun.size())));
                line = begun;
            }
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            answerer.answer(line);
            begun.clear();
            pending = false;
            rest.remove_prefix(end + 1);
            out.flushIfFull();
            err.flushIfFull();
        }
        if (!InputReady(in)) {
            err.flush();
            out.flush();
        }
    }
    if (pending && out.failure() == 0)
        answerer.answer(begun);
    err.flush();
    return std::max(status, answerer.status());
}

} // namespace lunivar::ui
