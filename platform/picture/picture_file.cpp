// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_file.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lunivar::platform::picture {

namespace {

// Reads a regular file of limited size whole into a buffer kept per thread, asking the budget
// after each chunk. ReadPictureFile holds the descriptor in a FileDescriptor, so every return
// closes it, and gives back a view, not a copy: the caller must finish with the bytes before the
// same thread reads again.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept
        : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

// This thread's buffer, grown to the largest file read so far and never zeroed: its pages
// are touched by the reads, each read paying for the new ones it touches.
unsigned char* KeptBuffer(std::size_t size) {
    struct Kept {
        std::unique_ptr<unsigned char[]> data;
        std::size_t size = 0;
    };
    thread_local Kept kept;
    if (size > kept.size) {
        // The old block goes before the new one is requested, so the two never coexist; with the
        // size at 0, a failed allocation is simply tried again next time.
        kept.data.reset();
        kept.size = 0;
        kept.data.reset(new (std::nothrow) unsigned char[size]);
        if (kept.data == nullptr)
            return nullptr;
        kept.size = size;
    }
    return kept.data.get();
}

} // namespace

FileRead ReadPictureFile(const std::string& path, DecodeBudget& budget) {
    FileRead read;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    // The checks use the open descriptor, so they describe the very file that is read. The result
    // is still CannotOpen on return.
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMaxFileSize)
        return read;
    const auto size = static_cast<std::size_t>(status.st_size);
    // Must precede KeptBuffer, which gives null for size 0 in a fresh thread and would turn an
    // empty file into CannotOpen.
    if (size == 0) {
        read.result = FileRead::Result::Read; // no bytes: libjpeg's own error follows
        return read;
    }
    unsigned char* buffer = KeptBuffer(size);
    if (buffer == nullptr)
        return read;
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(file.get(), buffer + got, std::min(size - got, kFileChunkBytes));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file before the expected size and a read error both end as Short.
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
        if (!budget.between()) {
            read.result = FileRead::Result::Refused;
            return read;
        }
    }
    read.result = got < size ? FileRead::Result::Short : FileRead::Result::Read;
    read.bytes = {buffer, got};
    return read;
}

} // namespace lunivar::platform::picture
