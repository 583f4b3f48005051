// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Small JPEG files made on the spot with libjpeg, and surgery on their markers.
#pragma once

#include <QByteArray>
#include <QImage>

namespace lunivar::platform::testing_jpeg {

enum class Coding { Baseline, Progressive };
enum class Colour { Rgb, Grey, Cmyk };

// The image encoded at quality 95 (4:2:0 for colour). A CMYK file carries Adobe's inverted
// CMYK with K = 255, so it decodes to the image's own colours.
QByteArray Encode(const QImage& image, Coding coding = Coding::Baseline,
                  Colour colour = Colour::Rgb);

// The file with its frame header (SOFn) claiming another size.
QByteArray WithClaimedSize(QByteArray jpeg, int width, int height);

// The file with its frame marker changed to another SOF type (0xC3: lossless).
QByteArray WithFrameMarker(QByteArray jpeg, unsigned char marker);

// The offset of the first start-of-scan marker.
qsizetype StartOfScan(const QByteArray& jpeg);

// The file with its last scan repeated `copies` more times before the end marker.
QByteArray WithLastScanRepeated(const QByteArray& jpeg, int copies);

} // namespace lunivar::platform::testing_jpeg
