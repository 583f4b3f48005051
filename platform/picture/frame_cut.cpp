// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_cut.h"

#include <algorithm>
#include <cstring>

namespace lunivar::platform::picture {

namespace {

int BigEndian16(const unsigned char* at) {
    return at[0] << 8 | at[1];
}

bool IsFrameMarker(int code) {
    // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Markers that libjpeg's reader passes over by their length before the frame header.
bool IsSegmentWithLength(int code) {
    return code == 0xC4 || code == 0xCC || code == 0xDB || code == 0xDD || code == 0xDC ||
           (code >= 0xE0 && code <= 0xEF) || code == 0xFE;
}

} // namespace

std::optional<FrameHeader> FindFrameHeader(std::span<const unsigned char> file) {
    const std::size_t size = file.size();
    const unsigned char* data = file.data();
    // libjpeg wants the start-of-image marker as the file's first two bytes.
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    for (;;) {
        // As libjpeg's next_marker: anything up to an FF is skipped, fill bytes too, and FF 00
        // is no marker.
        while (at < size && data[at] != 0xFF)
            ++at;
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            return std::nullopt;
        const int code = data[at++];
        if (code == 0)
            continue;
        if (IsFrameMarker(code)) {
            if (size - at < 8)
                return std::nullopt;
            FrameHeader frame;
            frame.marker = code;
            frame.heightAt = at + 3;
            frame.height = BigEndian16(data + at + 3);
            frame.components = data[at + 7];
            if (frame.components == 0 || frame.components > FrameHeader::kMaxComponents ||
                size - at - 8 < 3u * frame.components)
                return std::nullopt;
            frame.maxVSamp = 0;
            for (int c = 0; c < frame.components; ++c) {
                const int factors = data[at + 8 + 3 * c + 1];
                const int h = factors >> 4;
                const int v = factors & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4)
                    return std::nullopt; // libjpeg's JERR_BAD_SAMPLING
                frame.maxVSamp = std::max(frame.maxVSamp, v);
                frame.vSamp[c] = v;
            }
            return frame;
        }
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01)
            continue; // restart markers and TEM carry no length
        if (!IsSegmentWithLength(code))
            return std::nullopt; // SOS, EOI, SOI again or a marker libjpeg refuses
        if (size - at < 2)
            return std::nullopt;
        const int length = BigEndian16(data + at);
        at += 2 + static_cast<std::size_t>(std::max(length - 2, 0));
        if (at > size)
            return std::nullopt;
    }
}

int RowsToDecode(const FrameHeader& frame, int boxRows) {
    constexpr int kBlockRows = 8;
    if (boxRows <= 0)
        return 0;
    int lastIMCURow = 0;
    for (int c = 0; c < frame.components; ++c) {
        const int v = frame.vSamp[c];
        // The component row of the last output row, and the one below it that the fancy
        // upsampler reads: output row r comes from component row r * v / maxV.
        const int lowestRow = (boxRows - 1) * v / frame.maxVSamp + 1;
        // Block smoothing reads two block rows below every block it smooths.
        const int lowestBlockRow = lowestRow / kBlockRows + 2;
        lastIMCURow = std::max(lastIMCURow, lowestBlockRow / v); // v block rows an iMCU row
    }
    return (lastIMCURow + 1) * kBlockRows * frame.maxVSamp;
}

std::optional<int> CutHeight(const FrameHeader& frame, int boxRows) {
    const int rows = RowsToDecode(frame, boxRows);
    if (frame.height <= 0 || frame.height > kMaxFrameHeight || frame.height <= rows)
        return std::nullopt;
    return rows;
}

std::size_t NextMarkerAfterScanData(std::span<const unsigned char> file, std::size_t from) {
    const std::size_t size = file.size();
    const unsigned char* data = file.data();
    std::size_t at = from;
    while (at < size) {
        const void* found = std::memchr(data + at, 0xFF, size - at);
        if (found == nullptr)
            return size;
        const auto ff = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - data);
        std::size_t code = ff + 1;
        while (code < size && data[code] == 0xFF)
            ++code;
        if (code >= size)
            return ff;
        const unsigned char c = data[code];
        if (c >= 0xC0 && !(c >= 0xD0 && c <= 0xD7))
            return code - 1; // libjpeg reads the marker from its last FF
        at = code + 1;
    }
    return size;
}

} // namespace lunivar::platform::picture
