// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A picture file read whole into a buffer that this thread keeps from load to load, so that
// later loads write into pages already touched; a step of the decode's budget each chunk.
#pragma once

#include "decode_cost.h"

#include <span>
#include <string>

namespace lunivar::platform::picture {

// The largest file read: the coded data of a 100 x 100 picture stays under 200 KiB even with
// four components and every coefficient at its largest; the rest is room for metadata (Exif,
// XMP, a colour profile).
constexpr long long kMaxFileSize = 4LL * 1024 * 1024;

struct FileRead {
    enum class Result {
        Read,
        CannotOpen, // missing, no regular file, unreadable, larger than kMaxFileSize
        Short,      // fewer bytes came than the file's size
        Refused,    // the budget stopped the read
    };
    Result result = Result::CannotOpen;
    std::span<const unsigned char> bytes; // valid until this thread's next read
};

// Opens `path` (already with '/' for folders) without blocking, so that a FIFO or a device in
// a picture's place cannot hang the window, and reads it if it is a regular file of at most
// kMaxFileSize; refused before a byte is read otherwise.
FileRead ReadPictureFile(const std::string& path, DecodeBudget& budget);

} // namespace lunivar::platform::picture
