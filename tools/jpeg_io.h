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
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Any libjpeg failure, with libjpeg's own message text.
class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Baseline JFIF, YCbCr 4:2:0, libjpeg's standard Huffman tables: the same input gives the same
// bytes on every run.
Bytes encodeJpeg(const RgbImage& image, int quality);

struct SamplingFactor {
    int horizontal = 0;
    int vertical = 0;
};

struct DecodedJpeg {
    RgbImage image;
    int components = 0;
    bool progressive = false;
    bool hasJfifMarker = false;
    int jfifMajor = 0;
    int jfifMinor = 0;
    std::vector<SamplingFactor> sampling;
};

DecodedJpeg decodeJpeg(const Bytes& bytes);

} // namespace lunivar::imagegen
