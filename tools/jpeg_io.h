// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace lunivar::imagegen {

using Bytes = std::vector<std::uint8_t>;

// Interleaved 8-bit RGB, rows top to bottom.
struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
};

// Any libjpeg failure, with libjpeg's own message text.
class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Baseline JFIF, YCbCr 4:2:0, libjpeg's standard Huffman tables: the same input gives the same
// bytes on every run.
Bytes EncodeJpeg(const RgbImage& image, int quality);

struct SamplingFactor {
    int Horizontal = 0;
    int Vertical = 0;
};

struct DecodedJpeg {
    RgbImage Image;
    int Components = 0;
    bool Progressive = false;
    bool HasJfifMarker = false;
    int JfifMajor = 0;
    int JfifMinor = 0;
    std::vector<SamplingFactor> Sampling;
};

DecodedJpeg DecodeJpeg(const Bytes& bytes);

} // namespace lunivar::imagegen
