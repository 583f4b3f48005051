// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG picture: loaded whole into memory with its header checked; pixels decoded only
// when painted, and only the part a box shows.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <stdexcept>
#include <string>

namespace lunivar::platform {

// A picture that could not be loaded; what() is the user's message.
class EPictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JpegPicture {
public:
    // The largest file read. The coded data of a 100 x 100 picture stays under 200 KiB even
    // with four components and every coefficient at its largest (about 270 bytes a block);
    // the rest leaves room for metadata (Exif, XMP, a colour profile). A larger file is
    // refused before any of it is read.
    static constexpr long long kMaxFileSize = 4LL * 1024 * 1024;

    // Bounds for one decode. Work is counted in the coefficient blocks that entropy
    // decoding goes through, in every scan (a block in ten scans counts ten times); an
    // arithmetic-coded block counts kArithmeticBlockWork, as it takes up to that many times
    // as long. A 100 x 100 colour picture takes 294, or 1,460 with libjpeg's progressive
    // scans; the budget is 28 such pictures, and the costliest blocks we know how to make
    // decode within it in about 10 ms. A decode that would go past it stops and draws
    // nothing, as one past the scan limit does. The coefficients of a progressive (or
    // multi-scan) picture are held whole, which is what the memory bound is for.
    static constexpr long long kMaxDecodeWork = 8192;
    static constexpr int kArithmeticBlockWork = 8;
    static constexpr long kMaxDecodeMemory = 64L * 1024 * 1024;
    static constexpr int kMaxScans = 1000;

    // Takes a file name as the program builds it ("images\moonphase3.jpg"), relative to the
    // current directory; a backslash is a folder separator. Gives the loaded picture, its
    // header parsed. Throws EPictureError: "Cannot open file <name as given>" for an
    // extension other than jpg or jpeg (any case) or a file that is missing, not a regular
    // file, unreadable or larger than kMaxFileSize; "Stream read error" when fewer bytes
    // come than the file's size; "JPEG error #<libjpeg message code>" for a bad header,
    // including an empty file (JERR_INPUT_EMPTY).
    static std::unique_ptr<JpegPicture> LoadFromFile(const std::string& pathAsBuilt);

    // As LoadFromFile, from bytes already in memory (a compiled-in resource); no bytes at all
    // is JERR_INPUT_EMPTY.
    static std::unique_ptr<JpegPicture> LoadFromMemory(const QByteArray& bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isGrayscale() const { return grayscale_; }
    bool isProgressive() const { return progressive_; }

    // The top-left part of the picture that a box of the given size shows, decoded on the
    // first call and kept. Rows that could not be decoded (a damaged file) are black; a
    // decode stopped by a bound draws all black. Never throws.
    QImage visiblePart(QSize box) const;

    // Whether pixels have been decoded yet, and whether that decode stopped early (a
    // libjpeg error or a bound).
    bool isDecoded() const { return !decodedRegion_.isEmpty(); }
    bool decodeFailed() const { return decodeFailed_; }
    // The work of the last decode, as counted against kMaxDecodeWork.
    long long decodeWork() const { return decodeWork_; }

private:
    JpegPicture() = default;
    void decode(QSize region) const;

    QByteArray bytes_;
    int width_ = 0;
    int height_ = 0;
    bool grayscale_ = false;
    bool progressive_ = false;

    mutable QImage visible_;
    mutable QSize decodedRegion_;
    mutable bool decodeFailed_ = false;
    mutable long long decodeWork_ = 0;
};

} // namespace lunivar::platform
