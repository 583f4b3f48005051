// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG picture: read whole into memory, its header parsed and the part a box shows
// decoded at once, within a bound on CPU time and memory (decode_cost.h); painting only
// draws those pixels.
#pragma once

#include "platform/picture/decode_cost.h"
#include "platform/picture/picture_file.h"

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
    explicit EPictureError(const std::string& message,
                           picture::Refusal refusal = picture::Refusal::None)
        : std::runtime_error(message)
        , refusal_(refusal) {}
    // Why the picture was refused for its cost; None for every other failure.
    picture::Refusal refusal() const { return refusal_; }

private:
    picture::Refusal refusal_;
};

class JpegPicture {
public:
    static constexpr long long kMaxFileSize = picture::kMaxFileSize;
    using Bound = picture::DecodeBudget::Mode;

    // Takes a file name as the program builds it ("images\moonphase3.jpg"), relative to the
    // current directory; a backslash is a folder separator. Gives the picture with its
    // top-left part of at most `box` decoded exactly as a decode of the whole picture gives
    // it. Throws EPictureError: "Cannot open file <name as given>" for an extension other
    // than jpg or jpeg (any case), a file that is missing, not a regular file, unreadable or
    // larger than kMaxFileSize, and a picture refused for its cost (decode_cost.h); "Stream
    // read error" when fewer bytes come than the file's size; "JPEG error #<libjpeg message
    // code>" for a bad header, an empty file included (JERR_INPUT_EMPTY), or an error
    // libjpeg raises while decoding. Data libjpeg only warns about (a file cut short,
    // corrupt entropy data) is drawn as libjpeg decodes it.
    static std::unique_ptr<JpegPicture> LoadFromFile(const std::string& pathAsBuilt, QSize box,
                                                     Bound bound = Bound::Enforced);

    // As LoadFromFile, from bytes already in memory (a compiled-in resource). A picture
    // refused for its cost is "Cannot open file <picture in memory>".
    static std::unique_ptr<JpegPicture> LoadFromMemory(const QByteArray& bytes, QSize box,
                                                       Bound bound = Bound::Enforced);

    // As the file declares them.
    int width() const { return width_; }
    int height() const { return height_; }
    bool isGrayscale() const { return grayscale_; }
    bool isProgressive() const { return progressive_; }

    // The height of the frame libjpeg decoded: the file's own, or the rows the box needs of
    // a taller picture.
    int decodedHeight() const { return decodedHeight_; }

    // The decoded top-left part: the box's size cut to the picture's, RGB.
    const QImage& visiblePart() const { return visible_; }

    // The CPU time the load took, from before the file was opened to the box's last row.
    long long loadCpuNs() const { return loadCpuNs_; }

private:
    JpegPicture() = default;
    static std::unique_ptr<JpegPicture> Load(std::span<const unsigned char> bytes, QSize box,
                                             const std::string& nameAsGiven,
                                             picture::DecodeBudget& budget);

    int width_ = 0;
    int height_ = 0;
    int decodedHeight_ = 0;
    bool grayscale_ = false;
    bool progressive_ = false;
    QImage visible_;
    long long loadCpuNs_ = 0;
};

} // namespace lunivar::platform
