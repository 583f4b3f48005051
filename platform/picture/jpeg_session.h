// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One decode through libjpeg's public interface, behind setjmp: the file handed over in
// chunks by a source of ours, its frame header with the cut height, and the box's rows
// decoded one step at a time, each step asked of the budget.
#pragma once

#include "decode_cost.h"
#include "frame_cut.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

struct jpeg_decompress_struct;

namespace lunivar::platform::picture {

// Codes beside libjpeg's own message codes (which are 0 and up).
constexpr int kRefusedCode = -1;    // the budget refused the picture: its refusal() says why
constexpr int kOtherFrameCode = -2; // libjpeg read a frame header other than the one cut

// Where the box's pixels go: RGB, `height` rows of `width` pixels, `stride` bytes apart.
struct BoxTarget {
    unsigned char* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
};

class JpegSession {
public:
    // The file must outlive the session. With `cut`, libjpeg reads the frame header with that
    // height in place of the file's.
    JpegSession(std::span<const unsigned char> file, const std::optional<FrameHeader>& frame,
                std::optional<int> cut, DecodeBudget& budget);
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;
    ~JpegSession();

    // Each gives 0, libjpeg's message code, or one of the codes above.
    int readHeader();
    int decodeBox(const BoxTarget& target);

    // The decompressor, valid after readHeader gave 0.
    const jpeg_decompress_struct& info() const;

    struct State;

private:
    std::unique_ptr<State> state_; // at a fixed address: libjpeg keeps pointers into it
};

} // namespace lunivar::platform::picture
