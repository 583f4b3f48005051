// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a Moon picture: loaded for the 100 x 100 box as a display update loads
// it, then painted into the box. The bytes come from memory: reading the file is not what
// is fuzzed, and writing each input out would cost more than decoding it.
#include "platform/picture/picture.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSize>

#include <cstddef>
#include <cstdint>

namespace {

const QSize kBox(100, 100);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy, as a file's bytes are read into memory of the loader's own.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const QImage visible =
            lunivar::platform::JpegPicture::LoadFromMemory(bytes, kBox)->visiblePart();
        QImage box(kBox, QImage::Format_RGB32);
        box.fill(Qt::black);
        QPainter painter(&box);
        painter.drawImage(0, 0, visible); // a null image (nothing shows) draws nothing
    } catch (const lunivar::platform::EPictureError&) {
        // Load errors and refusals are expected answers, not findings.
    }
    return 0;
}
