// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes seed files for the picture fuzzer into the folder given: small files built to make
// the decoder work as hard as their headers allow, for the fuzzer to vary.
// Usage: picture_seeds <folder>
#include "platform/picture/picture.h"
#include "testing/jpeg_samples.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

using lunivar::platform::JpegPicture;
namespace samples = lunivar::platform::testing_jpeg;

namespace {

// The floods below fill the loader's file size cap, and each segment of them is parsed
// before any pixel is decoded.

// The file with copies of a small segment before its first scan, as many as fit in the cap.
QByteArray WithSegmentFlood(const QByteArray& jpeg, const QByteArray& segment) {
    const qsizetype at = samples::StartOfScan(jpeg);
    const qsizetype copies = (JpegPicture::kMaxFileSize - jpeg.size()) / segment.size();
    return jpeg.left(at) + segment.repeated(copies) + jpeg.mid(at);
}

// The file's headers and its first scan header, then restart markers (RST0 to RST7 in
// turn) up to the cap, then the end of the picture: no entropy-coded data at all.
QByteArray WithRestartFlood(const QByteArray& jpeg) {
    const qsizetype at = samples::StartOfScan(jpeg);
    const auto length =
        (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
    QByteArray file = jpeg.left(at + 2 + length);
    const QByteArray markers("\xFF\xD0\xFF\xD1\xFF\xD2\xFF\xD3\xFF\xD4\xFF\xD5\xFF\xD6\xFF\xD7",
                             16);
    file += markers.repeated((JpegPicture::kMaxFileSize - 2 - file.size()) / markers.size());
    return file + QByteArray("\xFF\xD9", 2);
}

// The file's headers and first scan header, then the end of the picture: a scan with no
// data, which libjpeg decodes as zeros over the whole frame.
QByteArray WithFirstScanEmpty(const QByteArray& jpeg) {
    const qsizetype at = samples::StartOfScan(jpeg);
    const auto length =
        (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
    return jpeg.left(at + 2 + length) + QByteArray("\xFF\xD9", 2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return EXIT_FAILURE;
    }
    using samples::Entropy;
    using samples::Scan;
    const std::vector<Scan> refinement = {
        {{0}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 1}, {{0}, 1, 63, 1, 0}};
    const QImage corner = samples::Noise({48, 48});
    const QByteArray plain = samples::Encode(corner);
    // Empty comments and empty APP1 segments (4 bytes each), as many as fit in the cap; a
    // Huffman table in slot 3, which no scan uses, with one code of one bit.
    const auto emptySegments = static_cast<int>((JpegPicture::kMaxFileSize - plain.size()) / 4);
    QByteArray huffmanTable("\xFF\xC4\x00\x14\x03\x01", 6);
    huffmanTable += QByteArray(15, '\0') + QByteArray(1, '\0');
    const std::vector<std::pair<const char*, QByteArray>> seeds = {
        {"refinement-flood-2896-999", samples::RefinementFlood({2896, 2896}, 999)},
        {"refinement-flood-128-60", samples::RefinementFlood({128, 128}, 60)},
        {"refinement-flood-noise-64-40", samples::RefinementFlood({64, 64}, 40, true)},
        {"scan-flood-64-998", samples::ScanFlood({64, 64}, 997)},
        {"scan-flood-8-1000-with-tables",
         samples::WithScanRepeated(
             samples::EncodeScans(samples::Noise({8, 8}), samples::Colour::Grey, refinement, 100),
             2, 997, true)},
        {"maximal-blocks-huffman", samples::MaximalBlocks({64, 64}, Entropy::Huffman)},
        {"maximal-blocks-long-codes", samples::MaximalBlocks({64, 64}, Entropy::LongHuffmanCodes)},
        {"maximal-blocks-arithmetic", samples::MaximalBlocks({128, 104}, Entropy::Arithmetic)},
        {"last-coefficient-blocks-arithmetic",
         samples::LastCoefficientBlocks({128, 104}, Entropy::Arithmetic)},
        {"noise-arithmetic-progressive",
         samples::EncodeScans(samples::Noise({32, 32}), samples::Colour::Grey, refinement, 100,
                              Entropy::Arithmetic)},
        {"header-65000-square", samples::WithClaimedSize(samples::Encode(corner), 65000, 65000)},
        {"progressive-header-65000-square",
         samples::WithClaimedSize(samples::Encode(corner, samples::Coding::Progressive), 65000,
                                  65000)},
        {"restart-flood-4mib", WithRestartFlood(plain)},
        {"comment-flood-4mib", samples::WithSegments(plain, 0xFE, 0, emptySegments)},
        {"app1-flood-4mib", samples::WithSegments(plain, 0xE1, 0, emptySegments)},
        {"huffman-table-flood-4mib", WithSegmentFlood(plain, huffmanTable)},
        // A progressive colour frame claiming 1,200 x 1,200 with one DC scan and no data,
        // padded with Exif-sized APP1 segments to the cap: a large coefficient buffer and
        // 4 MiB read for nothing.
        {"progressive-1200-empty-dc-app1-4mib",
         [&corner] {
             const QByteArray empty = WithFirstScanEmpty(samples::WithClaimedSize(
                 samples::Encode(corner, samples::Coding::Progressive), 1200, 1200));
             const int count = static_cast<int>((JpegPicture::kMaxFileSize - empty.size()) / 65535);
             return samples::WithSegments(empty, 0xE1, 65531, count);
         }()},
        // A grey progressive header claiming 2,200 x 2,200, its first scan empty: about 120
        // bytes for a 4.7 MiB coefficient buffer.
        {"progressive-grey-2200-empty",
         WithFirstScanEmpty(samples::WithClaimedSize(
             samples::EncodeScans(samples::Noise({8, 8}), samples::Colour::Grey,
                                  {{{0}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}}, 50),
             2200, 2200))},
        // The costliest arithmetic-coded rows: every coefficient at the largest magnitude,
        // in rows as wide as a step may be.
        {"maximal-blocks-arithmetic-wide", samples::MaximalBlocks({1024, 16}, Entropy::Arithmetic)},
    };
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const auto& [name, bytes] : seeds) {
        QFile file(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".jpg")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file.fileName()));
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
