// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The frame header as libjpeg will read it, and the rows a box needs of it. libjpeg decodes
// only the rows its frame header declares and skips the rest of every scan's data, so a
// header that declares only the rows the box's output and its context read is all that
// keeps the rows below from being decoded.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace lunivar::platform::picture {

// The first frame header of a JPEG file, found by walking its markers as libjpeg's marker
// reader does.
struct FrameHeader {
    // libjpeg's limit (MAX_COMPONENTS); it refuses a frame with more.
    static constexpr int kMaxComponents = 10;

    int marker = 0;           // 0xC0 to 0xCF: which coding the frame names
    std::size_t heightAt = 0; // offset of the two bytes of the declared height
    int height = 0;           // as declared: 0 when a DNL marker is to give it
    int maxVSamp = 1;         // the largest vertical sampling factor, 1 to 4
    int components = 0;
    int vSamp[kMaxComponents] = {};
};

// Nothing when libjpeg would stop with an error before it reached a frame header, or the
// header is cut short or names sampling factors or a number of components libjpeg refuses:
// then nothing is cut and libjpeg gives its own error.
std::optional<FrameHeader> FindFrameHeader(std::span<const unsigned char> file);

// The picture rows to decode so that its top `boxRows` rows come out exactly as in a decode
// of the whole picture: through the iMCU row that holds the last row block smoothing reads
// for them. The upsampler reads one component row below each output row, and block smoothing
// two block rows below each block. Not cut to the picture's own height.
int RowsToDecode(const FrameHeader& frame, int boxRows);

// The largest height libjpeg takes (JPEG_MAX_DIMENSION): a taller frame keeps its own height,
// so that libjpeg refuses it as it would uncut.
constexpr int kMaxFrameHeight = 65500;

// The rows to declare to libjpeg instead of the file's, or nothing when the file's are to
// stay: a height of 0 (DNL) or above kMaxFrameHeight, which libjpeg refuses, or one no
// taller than the rows needed.
std::optional<int> CutHeight(const FrameHeader& frame, int boxRows);

// Where libjpeg is to read on after a scan cut short at the frame's last row: the first
// marker at or after `from` that can end a scan's data. Restart markers and the reserved
// codes below 0xC0, which a decode of the whole scan passes over (or resynchronises on),
// are data there; so are stuffed zeros. The file's size when none follows.
std::size_t NextMarkerAfterScanData(std::span<const unsigned char> file, std::size_t from);

} // namespace lunivar::platform::picture
