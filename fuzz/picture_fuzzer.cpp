// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a Moon picture: loaded for the 100 x 100 box as a display update loads
// it, then painted into the box. The bytes come from memory: reading the file is not what
// is fuzzed, and writing each input out would cost more than decoding it.
#include "platform/picture.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSize>

#include <cstddef>
#include <cstdint>

namespace {

const QSize kBox(100, 100);

// The part of the picture the box shows. The loader that decodes at load takes the box
// when loading; the one before it took the box when painting.
template <typename Picture>
QImage LoadVisiblePart(const QByteArray& bytes) {
    if constexpr (requires { Picture::LoadFromMemory(bytes, kBox); })
        return Picture::LoadFromMemory(bytes, kBox)->visiblePart();
    else
        return Picture::LoadFromMemory(bytes)->visiblePart(kBox);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The loader keeps the bytes it is given, as it keeps a file's: a copy, not a view of
    // libFuzzer's buffer.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const QImage visible = LoadVisiblePart<lunivar::platform::JpegPicture>(bytes);
        QImage box(kBox, QImage::Format_RGB32);
        box.fill(Qt::black);
        QPainter painter(&box);
        if (!visible.isNull())
            painter.drawImage(0, 0, visible);
    } catch (const lunivar::platform::EPictureError&) {
        // Load errors and refusals are expected answers, not findings.
    }
    return 0;
}
