// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Small JPEG files made on the spot with libjpeg, surgery on their markers, and files made
// to cost a decoder as much as possible.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace lunivar::platform::testing_jpeg {

enum class Coding { Baseline, Progressive };
enum class Colour { Rgb, Grey, Cmyk };

// The image encoded at quality 95 (4:2:0 for colour). A CMYK file carries Adobe's inverted
// CMYK with K = 255, so it decodes to the image's own colours.
QByteArray Encode(const QImage& image, Coding coding = Coding::Baseline,
                  Colour colour = Colour::Rgb);

// One scan of a script: the components it codes (indexes into the frame), its spectral
// band and its successive-approximation bits. A script whose every scan has the full band
// and no approximation is sequential; any other is progressive.
struct Scan {
    std::vector<int> components;
    int ss = 0;
    int se = 63;
    int ah = 0;
    int al = 0;
};

// How the coefficients are coded: Huffman codes fitted to the data, Huffman codes all 16
// bits long (the decoder's slowest path for every symbol), or arithmetic coding.
enum class Entropy { Huffman, LongHuffmanCodes, Arithmetic };

// How chroma is sampled: libjpeg's default (4:2:0), or every component at full resolution.
enum class Sampling { Default, Full };

// The image encoded at the given quality with the given scans, with a restart marker every
// `restartInterval` MCUs (0: none).
QByteArray EncodeScans(const QImage& image, Colour colour, const std::vector<Scan>& script,
                       int quality = 95, Entropy entropy = Entropy::Huffman,
                       unsigned restartInterval = 0, Sampling sampling = Sampling::Default);

// The file with every restart marker (FF D0 to FF D7) taken out of its scans' data.
QByteArray WithoutRestartMarkers(const QByteArray& jpeg);

// The file with only the restart markers left of its scans' data: every restart interval
// empty, so that each MCU after a restart is decoded from the zero bits a decoder makes up.
QByteArray WithEmptyRestartIntervals(const QByteArray& jpeg);

// The file with the entropy-coded data of every scan from `index` (from 0) on taken out: each
// such scan's header is followed at once by the next marker.
QByteArray WithoutScanData(const QByteArray& jpeg, int index);

// Pixels with no structure: every DCT coefficient non-zero, the costliest data to decode.
QImage Noise(QSize size, std::uint32_t seed = 1);

// The file with its frame header (SOFn) claiming another size.
QByteArray WithClaimedSize(QByteArray jpeg, int width, int height);

// The file with its frame marker changed to another SOF type (0xC3: lossless).
QByteArray WithFrameMarker(QByteArray jpeg, unsigned char marker);

// The file with scan `index` (from 0) given another spectral band, or told to use Huffman
// (or conditioning) tables of another number for all its components.
QByteArray WithScanBand(QByteArray jpeg, int index, int ss, int se);
QByteArray WithScanTables(QByteArray jpeg, int index, int table);

// The offset of the first start-of-scan marker.
qsizetype StartOfScan(const QByteArray& jpeg);

// The number of scans in the file.
int ScanCount(const QByteArray& jpeg);

// The file with scan `index` (from 0) followed by `copies` copies of itself. Each copy
// brings the table segments that stand right in front of the scan when `withTables`, and
// uses the tables in force when not.
QByteArray WithScanRepeated(const QByteArray& jpeg, int index, int copies, bool withTables = false);

// A grey picture whose every coefficient has the largest magnitude the coding takes (AC
// 1023 for Huffman codes, 16383 for arithmetic coding), with alternating signs: the most
// decoding work one block can hold. Width and height are multiples of 8.
QByteArray MaximalBlocks(QSize size, Entropy entropy);

// As MaximalBlocks, every coefficient of the given magnitude, signs alternating. Magnitude 1
// with codes fitted to the data is the most symbols Huffman coding packs into a byte.
QByteArray UniformBlocks(QSize size, Entropy entropy, int magnitude);

// A grey picture whose blocks hold only their last coefficient, 1 with signs alternating:
// in every block the longest run of zeros a coefficient can follow.
QByteArray LastCoefficientBlocks(QSize size, Entropy entropy);

// The file with `count` copies of a segment inserted right before its first scan: a marker
// (0xFE: a comment, 0xE1: APP1, ...) and `payload` bytes of zeros after its length.
QByteArray WithSegments(const QByteArray& jpeg, unsigned char marker, int payload, int count);

// Floods: files whose decoding work grows with the number of scans while the file stays
// small. Each scan goes over every block of the picture again.

// A grey progressive picture: DC, then the AC band at half precision, then `refinements`
// refinement scans of the whole AC band (the first one genuine, the rest its copies). On a
// plain picture each refinement is a single end-of-band run; on noise it carries a
// correction bit for every coefficient.
QByteArray RefinementFlood(QSize size, int refinements, bool noisy = false,
                           Entropy entropy = Entropy::Huffman);

// A plain grey progressive picture: DC, then the AC band's first scan and `repeats` copies of
// it, each a single end-of-band run over every block.
QByteArray EndOfBandFlood(QSize size, int repeats, Entropy entropy = Entropy::Huffman);

// A sequential three-component picture (4:2:0) coded one component per scan, the first
// (luma) scan followed by `repeats` copies of itself.
QByteArray ScanFlood(QSize size, int repeats, bool noisy = false);

} // namespace lunivar::platform::testing_jpeg
