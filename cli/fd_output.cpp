// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/fd_output.h"

#include <QCoreApplication>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <span>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

namespace lunivar::cli {

namespace {

// Writes all of the texts, in one system call where it can; gives 0 or the errno of the
// write that failed. The parts are used up as they are written.
int WriteAll(int fd, std::span<iovec> parts) {
    std::size_t first = 0;
    while (first < parts.size()) {
        const auto count = static_cast<int>(std::min<std::size_t>(parts.size() - first, IOV_MAX));
        const ssize_t written = ::writev(fd, parts.data() + first, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Past what was written, which may end inside a text.
        auto left = static_cast<std::size_t>(written);
        for (; first < parts.size() && left >= parts[first].iov_len; ++first)
            left -= parts[first].iov_len;
        if (first < parts.size()) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return 0;
}

iovec PartOf(std::string_view text) {
    return {const_cast<char*>(text.data()), text.size()};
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
    if (failure_ == 0 && !text_.empty()) {
        iovec part = PartOf(text_);
        failure_ = WriteAll(fd_, {&part, 1});
    }
    text_.clear();
    return failure_ == 0;
}

void FdOutput::write(std::span<const std::string_view> texts) {
    std::vector<iovec> parts;
    parts.reserve(texts.size() + 1);
    parts.push_back(PartOf(text_));
    for (const std::string_view text : texts)
        parts.push_back(PartOf(text));
    if (failure_ == 0)
        failure_ = WriteAll(fd_, parts);
    text_.clear();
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
    iovec part = PartOf(text);
    WriteAll(STDERR_FILENO, {&part, 1});
}

} // namespace lunivar::cli
