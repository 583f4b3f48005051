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
    // Bounds for one decode. The coefficients of a progressive (or multi-scan) picture are
    // held whole, so they are what these limit.
    static constexpr long kMaxDecodeMemory = 64L * 1024 * 1024;
    static constexpr unsigned long long kMaxProgressivePixels = 8ULL * 1024 * 1024;
    static constexpr int kMaxScans = 1000;

    // Takes a file name as the program builds it ("images\moonphase3.jpg"), relative to the
    // current directory; a backslash is a folder separator. Gives the loaded picture, its
    // header parsed. Throws EPictureError: "Cannot open file <name as given>" for an
    // extension other than jpg or jpeg (any case) or a file that is missing, not a regular
    // file, or unreadable; "Stream read error" when fewer bytes come than the file's size;
    // "JPEG error #<libjpeg message code>" for a bad header. An empty file gives an empty
    // picture.
    static std::unique_ptr<JpegPicture> LoadFromFile(const std::string& pathAsBuilt);

    // As LoadFromFile, from bytes already in memory (a compiled-in resource).
    static std::unique_ptr<JpegPicture> LoadFromMemory(const QByteArray& bytes);

    bool isEmpty() const { return bytes_.isEmpty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isGrayscale() const { return grayscale_; }
    bool isProgressive() const { return progressive_; }

    // The top-left part of the picture that a box of the given size shows, decoded on the
    // first call and kept. Rows that could not be decoded (a damaged file, a bound reached)
    // are black; an empty picture gives a null image. Never throws.
    QImage visiblePart(QSize box) const;

    // Whether pixels have been decoded yet, and whether that decode stopped early (a
    // libjpeg error or a bound).
    bool isDecoded() const { return !decodedRegion_.isEmpty(); }
    bool decodeFailed() const { return decodeFailed_; }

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
};

} // namespace lunivar::platform
