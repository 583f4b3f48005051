// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fd_output.h"

#include <QCoreApplication>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace lunivar::ui {

namespace {

// Writes all of a text; gives 0 or the errno of the write that failed.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace

std::string ProgramName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? std::string("lunivar") : name.toStdString();
}

FdOutput::FdOutput(int fd, std::size_t flushAt)
    : fd_(fd)
    , flushAt_(flushAt) {
    text_.reserve(flushAt + flushAt / 4);
}

bool FdOutput::flush() {
    if (failure_ == 0 && !text_.empty())
        failure_ = WriteAll(fd_, text_);
    text_.clear();
    return failure_ == 0;
}

void FdOutput::write(std::string_view text) {
    if (text_.size() + text.size() < flushAt_) {
        text_ += text;
        return;
    }
    if (flush() && !text.empty())
        failure_ = WriteAll(fd_, text);
}

void GuardStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Input opened for writing only, output for reading only: each use fails.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

void TakeBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

int FinishOutput(FdOutput& out, int status) {
    if (out.flush())
        return status;
    if (out.failure() == EPIPE) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
        return 128 + SIGPIPE; // the signal is blocked: still quiet, with the shell's status
    }
    WriteToStandardError(ProgramName() +
                         ": cannot write the output: " + std::strerror(out.failure()) + "\n");
    return kIoErrorStatus;
}

void WriteToStandardError(std::string_view text) {
    WriteAll(STDERR_FILENO, text);
}

} // namespace lunivar::ui
