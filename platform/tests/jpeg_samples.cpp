// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_samples.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace lunivar::platform::testing_jpeg {

namespace {

// Offset of the frame header marker (FF C0..CF but C4, C8, CC), walking the segments.
qsizetype FrameMarker(const QByteArray& jpeg) {
    qsizetype at = 2; // after SOI
    // Four bytes are needed to read a marker and its length; a file that ends sooner falls through
    // to the throw.
    while (at + 4 <= jpeg.size()) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (static_cast<unsigned char>(jpeg[at]) != 0xFF)
            break;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return at;
        // The length is big-endian and counts its own two bytes but not the two of the marker,
        // hence the extra 2 in the step. A segment at offset 2 with length bytes 00 10 is 2 + 16 =
        // 18 bytes long, so the next starts at 20.
        const int length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) |
                           static_cast<unsigned char>(jpeg[at + 3]);
        at += 2 + length;
    }
    throw std::logic_error("no frame header");
}

} // namespace

QByteArray Encode(const QImage& image, Coding coding, Colour colour) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_compress(), which may already report
    // through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself and may replace it as it grows. The pointer and
    // size are final only after jpeg_finish_compress(), and the caller then frees the buffer.
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The input colour space must be set before jpeg_set_defaults(), which derives the colour
    // space of the file from it.
    switch (colour) {
    case Colour::Rgb:
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        break;
    case Colour::Grey:
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case Colour::Cmyk:
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        break;
    }
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    // The scan script depends on the components that the defaults set up, so this comes after them
    // and before the start.
    if (coding == Coding::Progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Wide enough for four samples per pixel, the CMYK case; the other two fill only the front of
    // each row.
    std::vector<JSAMPLE> row(static_cast<std::size_t>(image.width()) * 4);
    // jpeg_write_scanlines() advances next_scanline, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        const uchar* source = colour == Colour::Grey ? grey.constScanLine(y) : rgb.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (colour == Colour::Cmyk) {
                for (int c = 0; c < 3; ++c)
                    row[4 * x + c] = source[3 * x + c];
                // In the inverted form 255 means no ink, so the RGB samples serve directly as C, M
                // and Y: a red of 200 is stored as 200.
                row[4 * x + 3] = 255;
            } else if (colour == Colour::Rgb) {
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = source[3 * x + c];
            } else {
                row[x] = source[x];
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The array makes its own copy, so the buffer can be freed straight after.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}

QByteArray WithClaimedSize(QByteArray jpeg, int width, int height) {
    const qsizetype at = FrameMarker(jpeg); // FF Cn, length (2), precision (1), height, width
    // Both sizes are 16-bit big-endian: 2000 is 0x07D0, written as 07 D0. The scan data is
    // untouched and still holds only the blocks of the real picture.
    jpeg[at + 5] = static_cast<char>(height >> 8);
    jpeg[at + 6] = static_cast<char>(height & 0xFF);
    jpeg[at + 7] = static_cast<char>(width >> 8);
    jpeg[at + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

QByteArray WithFrameMarker(QByteArray jpeg, unsigned char marker) {
    jpeg[FrameMarker(jpeg) + 1] = static_cast<char>(marker);
    return jpeg;
}

qsizetype StartOfScan(const QByteArray& jpeg) {
    return jpeg.indexOf(QByteArray("\xFF\xDA", 2));
}

QByteArray WithLastScanRepeated(const QByteArray& jpeg, int copies) {
    // Entropy data escapes every FF, so the last FF DA is the last scan's header; the scan
    // runs to the end-of-image marker.
    const qsizetype last = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    // The file must end with the two-byte end marker, with no padding after it.
    const qsizetype end = jpeg.size() - 2;
    const QByteArray scan = jpeg.mid(last, end - last);
    // The end marker is left off, the copies are appended, and the marker is put back last; with 0
    // copies the result equals the input.
    QByteArray result = jpeg.left(end);
    for (int i = 0; i < copies; ++i)
        result += scan;
    result += jpeg.right(2);
    return result;
}

} // namespace lunivar::platform::testing_jpeg
