// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture.h"

#include "frame_cut.h"
#include "jpeg_session.h"

#include <QString>

#include <algorithm>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <optional>

#include <jerror.h>
#include <jpeglib.h>

namespace lunivar::platform {

namespace {

using picture::DecodeBudget;
using picture::Refusal;

// Turns the bytes of a JPEG into the pixels a box shows from its top-left corner. LoadFromFile and
// LoadFromMemory each start a budget and pass it by reference to Load, so reading and decoding
// draw on one allowance. Load picks a cut height, lets a session read the header and then decode
// into an image, and turns a nonzero code into an EPictureError through ErrorFor. The picture is
// handed out only once that succeeds.
bool HasJpegExtension(const std::string& path) {
    const QString name = QString::fromStdString(path);
    return name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

EPictureError CannotOpen(const std::string& nameAsGiven, Refusal refusal = Refusal::None) {
    return EPictureError("Cannot open file " + nameAsGiven, refusal);
}

// A refusal by the budget, or by libjpeg's memory manager at the cap it was given, is a
// picture that costs too much to open; any other code is libjpeg's own error.
EPictureError ErrorFor(int code, const std::string& nameAsGiven, DecodeBudget& budget) {
    // Recorded before refusal() is read below, so that the exception carries a reason set by the
    // budget.
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
        budget.refuseMemory();
    if (code == picture::kRefusedCode || code == JERR_NO_BACKING_STORE ||
        code == JERR_OUT_OF_MEMORY)
        return CannotOpen(nameAsGiven, budget.refusal());
    return EPictureError("JPEG error #" + std::to_string(code));
}

} // namespace

std::unique_ptr<JpegPicture> JpegPicture::LoadFromFile(const std::string& pathAsBuilt, QSize box,
                                                       Bound bound) {
    DecodeBudget budget(bound); // the file's opening and reading count too
    // The end of the whole path is tested, before the disk is touched: "images.jpg\good" fails
    // here.
    if (!HasJpegExtension(pathAsBuilt))
        throw CannotOpen(pathAsBuilt);
    // Only the copy gets '/' for folders; messages keep the name as given, backslashes included.
    std::string path = pathAsBuilt;
    std::replace(path.begin(), path.end(), '\\', '/');
    const picture::FileRead read = picture::ReadPictureFile(path, budget);
    switch (read.result) {
    case picture::FileRead::Result::Read:
        break;
    case picture::FileRead::Result::CannotOpen:
        throw CannotOpen(pathAsBuilt);
    case picture::FileRead::Result::Refused:
        throw CannotOpen(pathAsBuilt, budget.refusal());
    case picture::FileRead::Result::Short:
        throw EPictureError("Stream read error");
    }
    // read.bytes is a view of this thread's buffer; Load is done with it on return, as the picture
    // owns its pixels.
    return Load(read.bytes, box, pathAsBuilt, budget);
}

std::unique_ptr<JpegPicture> JpegPicture::LoadFromMemory(const QByteArray& bytes, QSize box,
                                                         Bound bound) {
    DecodeBudget budget(bound);
    return Load({reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<std::size_t>(bytes.size())},
                box, "<picture in memory>", budget);
}

std::unique_ptr<JpegPicture> JpegPicture::Load(std::span<const unsigned char> bytes, QSize box,
                                               const std::string& nameAsGiven,
                                               DecodeBudget& budget) {
    std::unique_ptr<JpegPicture> picture(new JpegPicture);
    const std::optional<picture::FrameHeader> frame = picture::FindFrameHeader(bytes);
    std::optional<int> cut;
    // A negative box height counts as 0. With a 4:2:0 frame of 400 rows and a box of 100, the cut
    // is 144.
    if (frame)
        cut = picture::CutHeight(*frame, std::max(box.height(), 0));
    for (;;) {
        // A session takes its cut when built, so a retry needs a new one; the budget carries on
        // with what is already spent.
        picture::JpegSession session(bytes, frame, cut, budget);
        int code = session.readHeader();
        if (code == picture::kOtherFrameCode) {
            cut.reset(); // not the frame the walk found: decoded whole, as libjpeg reads it
            continue;
        }
        if (code != 0)
            throw ErrorFor(code, nameAsGiven, budget);
        const jpeg_decompress_struct& cinfo = session.info();
        picture->width_ = static_cast<int>(cinfo.image_width);
        picture->decodedHeight_ = static_cast<int>(cinfo.image_height);
        // A cut is set only when a frame was found, so frame can be dereferenced here. Cut from
        // 400 to 144, the picture reports height 400 and decodedHeight 144.
        picture->height_ = cut ? frame->height : picture->decodedHeight_;
        picture->grayscale_ = cinfo.jpeg_color_space == JCS_GRAYSCALE;
        picture->progressive_ = cinfo.progressive_mode != 0;

        // A 120 x 80 picture in a 100 x 100 box gives 100 x 80; a zero or negative box side makes
        // the region empty.
        const QSize region(std::min(box.width(), picture->width_),
                           std::min(box.height(), picture->height_));
        if (region.isEmpty()) // nothing shows: the header is all there is to check
            return picture;
        QImage image(region, QImage::Format_RGB888);
        if (image.isNull())
            throw CannotOpen(nameAsGiven); // no memory even for the box
        // The stride comes from the image because QImage pads rows to 4 bytes: 99 RGB pixels take
        // 297 bytes, the row 300.
        const picture::BoxTarget target{image.bits(), image.bytesPerLine(), region.width(),
                                        region.height()};
        code = session.decodeBox(target);
        if (code != 0)
            throw ErrorFor(code, nameAsGiven, budget);
        picture->visible_ = std::move(image);
        picture->loadCpuNs_ = budget.spentNs();
        return picture;
    }
}

} // namespace lunivar::platform
