// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG picture: read whole into memory, its header parsed and the part a box shows
// decoded at once, within bounds on work and memory; painting only draws those pixels.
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

    // Bounds for one load. Work is counted in nanoseconds of CPU time on the machine the
    // weights were measured on (see picture.cpp), for what the data makes the decoder do as
    // it decodes it: the blocks each scan passes over, the coefficients it decodes, the
    // positions and magnitude bits of arithmetic coding, the bytes read, the scans started,
    // the memory the decoder takes. A picture is refused, like a file that cannot be opened,
    // when its count passes kMaxDecodeWork; when a step of its decode (a row of blocks of one
    // scan, a chunk of the file) could, at the most its data could make it cost, take the
    // count past kMaxDecodeWork + kStepAllowance; when its buffers would pass
    // kMaxDecodeMemory; or when it has more than kMaxScans scans. The count is a function of
    // the file alone: a picture is decided the same way every time.
    static constexpr long long kMaxDecodeWork = 16'000'000;
    static constexpr long long kStepAllowance = 4'000'000;
    static constexpr long kMaxDecodeMemory = 8L * 1024 * 1024;
    static constexpr int kMaxScans = 1000;

    // Takes a file name as the program builds it ("images\moonphase3.jpg"), relative to the
    // current directory; a backslash is a folder separator. Gives the picture with its
    // top-left part of at most `box` decoded. Throws EPictureError: "Cannot open file
    // <name as given>" for an extension other than jpg or jpeg (any case), a file that is
    // missing, not a regular file, unreadable or larger than kMaxFileSize, and a picture
    // refused for its decoding cost (the bounds above); "Stream read error" when fewer bytes
    // come than the file's size; "JPEG error #<libjpeg message code>" for a bad header,
    // including an empty file (JERR_INPUT_EMPTY), or an error libjpeg raises while decoding.
    // Data libjpeg only warns about (a file cut short, corrupt entropy data) is drawn as
    // libjpeg decodes it.
    static std::unique_ptr<JpegPicture> LoadFromFile(const std::string& pathAsBuilt, QSize box);

    // As LoadFromFile, from bytes already in memory (a compiled-in resource). No bytes at
    // all is JERR_INPUT_EMPTY; a picture refused for its cost is "Cannot open file
    // <picture in memory>", as there is no name to give.
    static std::unique_ptr<JpegPicture> LoadFromMemory(const QByteArray& bytes, QSize box);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isGrayscale() const { return grayscale_; }
    bool isProgressive() const { return progressive_; }

    // The decoded top-left part: the box's size cut to the picture's, RGB.
    const QImage& visiblePart() const { return visible_; }

    // The work the load was charged, as counted against kMaxDecodeWork.
    long long decodeWork() const { return decodeWork_; }

private:
    JpegPicture() = default;
    static std::unique_ptr<JpegPicture> Load(const QByteArray& bytes, QSize box,
                                             const std::string& nameAsGiven);

    int width_ = 0;
    int height_ = 0;
    bool grayscale_ = false;
    bool progressive_ = false;
    QImage visible_;
    long long decodeWork_ = 0;
};

} // namespace lunivar::platform
