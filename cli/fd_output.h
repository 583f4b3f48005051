// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the command line's answers to a file descriptor, so that a failed write is seen
// (stdio and QTextStream keep it to themselves) and a reader that goes away ends the
// program quietly.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace lunivar::cli {

// The exit status of a failed write or read (EX_IOERR of <sysexits.h>).
inline constexpr int kIoErrorStatus = 74;

// Buffered output to a file descriptor. After the first failed write nothing more is
// written, and failure() keeps its errno.
class FdOutput {
public:
    // `flushAt`: how much text flushIfFull() lets gather before it writes.
    explicit FdOutput(int fd, std::size_t flushAt = 1 << 16);
    FdOutput(const FdOutput&) = delete;
    FdOutput& operator=(const FdOutput&) = delete;

    // The text not yet written; append to it.
    std::string& text() { return text_; }

    void flushIfFull() {
        if (text_.size() >= flushAt_)
            flush();
    }
    // Writes all the text; false when this or an earlier write failed.
    bool flush();
    // Writes the text, then `texts` as they stand, with no copy, in one system call where
    // it can. (Copying the batch's answers into the text first: 0.224 s against 0.193 s
    // for a million moments.)
    void write(std::span<const std::string_view> texts);
    int failure() const { return failure_; }

private:
    int fd_;
    std::size_t flushAt_;
    std::string text_;
    int failure_ = 0;
};

// Standard input, output and error that the program was started without (`>&-`) are
// opened on /dev/null the wrong way round, so that no file the program opens takes their
// numbers and every write to them still fails (EBADF). Call before anything opens a file.
void GuardStandardStreams();

// A write to a reader that has gone away fails with EPIPE instead of ending the process
// unseen, so that what is buffered is dropped on purpose; FinishOutput ends it then.
void TakeBrokenPipes();

// Flushes `out` and gives the exit status: `status`, or kIoErrorStatus after a failed
// write, reported on standard error ("lunivar: cannot write the output: <reason>"). When
// the reader has gone away (EPIPE) the process ends here as a killed writer does
// (SIGPIPE), saying nothing, as other command-line tools do.
int FinishOutput(FdOutput& out, int status);

// The program's name at the head of its messages: the application object's, or "lunivar"
// before there is one.
std::string ProgramName();

// Writes text to standard error at once, as far as it can; a failure is not reported.
void WriteToStandardError(std::string_view text);

} // namespace lunivar::cli
