// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_samples.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace lunivar::platform::testing_jpeg {

namespace {

// Offset of the frame header marker (FF C0..CF but C4, C8, CC), walking the segments.
qsizetype FrameMarker(const QByteArray& jpeg) {
    // Every step needs four readable bytes: the marker and the length behind it.
    qsizetype at = 2; // after SOI
    while (at + 4 <= jpeg.size()) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (static_cast<unsigned char>(jpeg[at]) != 0xFF)
            break;
        // C4, C8 and CC lie in the range of the frame markers but are not frame headers: C4
        // defines Huffman tables, CC arithmetic conditioning, and C8 is reserved.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return at;
        const int length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) |
                           static_cast<unsigned char>(jpeg[at + 3]);
        // The length counts its own two bytes but not the marker's two, so a segment of length 67
        // is followed by the next one 69 bytes on.
        at += 2 + length;
    }
    throw std::logic_error("no frame header");
}

// A compressor of a width x height picture into memory; finish() gives the file.
struct MemoryCompressor {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // Null with size 0 tells jpeg_mem_dest to allocate the buffer itself and to enlarge it as
    // needed. It belongs to this struct, not to libjpeg's pools.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    MemoryCompressor(int width, int height) {
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = static_cast<JDIMENSION>(width);
        cinfo.image_height = static_cast<JDIMENSION>(height);
    }
    // libjpeg holds the addresses of the members buffer, size and errors, which in a copy would
    // still point into the first object.
    MemoryCompressor(const MemoryCompressor&) = delete;
    MemoryCompressor& operator=(const MemoryCompressor&) = delete;

    QByteArray finish() {
        // Finishing stores the final buffer address and size in the members, so they are read only
        // after it. Destroying the compressor does not release the buffer, hence the free once the
        // bytes are copied.
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
        std::free(buffer);
        return bytes;
    }
};

// The image encoded with libjpeg; `configure` runs after the defaults are set.
template <typename Configure>
QByteArray EncodeWith(const QImage& image, Colour colour, int quality, Configure configure) {
    MemoryCompressor compressor(image.width(), image.height());
    jpeg_compress_struct& cinfo = compressor.cinfo;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    switch (colour) {
    case Colour::Rgb:
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        break;
    case Colour::Grey:
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case Colour::Cmyk:
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        break;
    }
    // Reads in_color_space, so it follows the switch. It also resets the coding parameters, which
    // is why quality and configure come after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    configure(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Room for four channels, the widest case; grey and RGB rows use only the front part.
    std::vector<JSAMPLE> row(static_cast<std::size_t>(image.width()) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        // Rows are fetched one by one because QImage pads them to a multiple of four bytes.
        const uchar* source = colour == Colour::Grey ? grey.constScanLine(y) : rgb.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (colour == Colour::Cmyk) {
                for (int c = 0; c < 3; ++c)
                    row[4 * x + c] = source[3 * x + c];
                // Adobe-marked JPEGs hold inverted CMYK, where 255 means no ink. Read that way,
                // the red, green and blue values serve directly as the first three channels and
                // the fourth adds no black.
                row[4 * x + 3] = 255;
            } else if (colour == Colour::Rgb) {
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = source[3 * x + c];
            } else {
                row[x] = source[x];
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    return compressor.finish();
}

// Where one scan lies: its start-of-scan marker, the marker after its entropy data, and the
// table segments (DHT, DQT, DRI, DAC) right in front of it.
struct ScanPlace {
    qsizetype tables;
    qsizetype start;
    qsizetype end;
};

std::vector<ScanPlace> Scans(const QByteArray& jpeg) {
    const auto at = [&jpeg](qsizetype i) {
        return static_cast<unsigned char>(jpeg[i]);
    };
    std::vector<ScanPlace> scans;
    // -1 means that no table segment directly precedes the current position.
    qsizetype tables = -1; // start of the run of table segments seen last
    qsizetype i = 2;       // after SOI
    while (i + 4 <= jpeg.size() && at(i) == 0xFF) {
        const unsigned char marker = at(i + 1);
        // EOI has no length field, so the walk must stop before reading one.
        if (marker == 0xD9) // EOI
            break;
        const qsizetype length = (at(i + 2) << 8) | at(i + 3);
        if (marker != 0xDA) {
            const bool table = marker == 0xC4 || marker == 0xDB || marker == 0xDD || marker == 0xCC;
            // A run keeps its first offset, and any other segment ends it. For DQT, SOF, DHT, DHT,
            // SOS the frame header breaks the run, so the scan's tables start at the first DHT.
            tables = table ? (tables < 0 ? i : tables) : -1;
            i += 2 + length;
            continue;
        }
        // Entropy data runs to the first FF that is not stuffing (FF 00), a restart marker
        // or fill (FF FF).
        qsizetype end = i + 2 + length;
        // FF 00 and FF D3 are passed over as part of the scan, while FF C4 or FF D9 ends it.
        // Without such a marker the search stops at the last byte.
        while (end + 1 < jpeg.size() &&
               !(at(end) == 0xFF && at(end + 1) != 0x00 && at(end + 1) != 0xFF &&
                 (at(end + 1) < 0xD0 || at(end + 1) > 0xD7)))
            ++end;
        // A scan with no tables in front of it gets its own start as the start of its tables.
        scans.push_back({tables < 0 ? i : tables, i, end});
        tables = -1;
        i = end;
    }
    return scans;
}

// Tables that give every symbol a 16-bit code: all DC categories of 8-bit samples, all AC
// run/size pairs, end of band and the zero run.
void UseLongCodes(jpeg_compress_struct& cinfo) {
    // With optimisation on, libjpeg would work out its own tables and replace these.
    cinfo.optimize_coding = FALSE;
    const auto fill = [&cinfo](JHUFF_TBL*& table, const std::vector<UINT8>& symbols) {
        if (table == nullptr)
            table = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&cinfo));
        std::fill(std::begin(table->bits), std::end(table->bits), UINT8{0});
        // bits[n] is the number of codes of length n, so all symbols land at 16 bits: 12 for DC
        // and 2 + 16 * 10 = 162 for AC, which fits the byte.
        table->bits[16] = static_cast<UINT8>(symbols.size());
        std::copy(symbols.begin(), symbols.end(), table->huffval);
        // libjpeg leaves out tables marked as sent; cleared, the flag gets this one written to the
        // file.
        table->sent_table = FALSE;
    };
    std::vector<UINT8> dc;
    for (int size = 0; size <= 11; ++size)
        dc.push_back(static_cast<UINT8>(size));
    std::vector<UINT8> ac = {0x00, 0xF0};
    for (int run = 0; run < 16; ++run)
        for (int size = 1; size <= 10; ++size)
            ac.push_back(static_cast<UINT8>(run << 4 | size));
    // Both table slots are filled, since the default settings use slot 0 for luminance and slot 1
    // for chrominance.
    for (int t = 0; t < 2; ++t) {
        fill(cinfo.dc_huff_tbl_ptrs[t], dc);
        fill(cinfo.ac_huff_tbl_ptrs[t], ac);
    }
}

std::vector<jpeg_scan_info> ScanInfos(const std::vector<Scan>& script) {
    std::vector<jpeg_scan_info> scans;
    for (const Scan& scan : script) {
        jpeg_scan_info info{};
        info.comps_in_scan = static_cast<int>(scan.components.size());
        for (std::size_t c = 0; c < scan.components.size(); ++c)
            info.component_index[c] = scan.components[c];
        info.Ss = scan.ss;
        info.Se = scan.se;
        info.Ah = scan.ah;
        info.Al = scan.al;
        scans.push_back(info);
    }
    return scans;
}

} // namespace

QByteArray Encode(const QImage& image, Coding coding, Colour colour) {
    return EncodeWith(image, colour, 95, [coding](jpeg_compress_struct& cinfo) {
        if (coding == Coding::Progressive)
            jpeg_simple_progression(&cinfo);
    });
}

QByteArray EncodeScans(const QImage& image, Colour colour, const std::vector<Scan>& script,
                       int quality, Entropy entropy, unsigned restartInterval, Sampling sampling) {
    std::vector<jpeg_scan_info> scans = ScanInfos(script);
    return EncodeWith(image, colour, quality, [&](jpeg_compress_struct& cinfo) {
        cinfo.restart_interval = restartInterval;
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
        cinfo.arith_code = entropy == Entropy::Arithmetic;
        if (entropy == Entropy::LongHuffmanCodes)
            UseLongCodes(cinfo);
        if (sampling == Sampling::Full)
            for (int i = 0; i < cinfo.num_components; ++i)
                cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    });
}

namespace {

// The file with each scan's entropy-coded data reduced to its restart markers (`keep`) or
// to everything else.
QByteArray FilterScanData(const QByteArray& jpeg, bool keepRestarts) {
    const std::vector<ScanPlace> scans = Scans(jpeg);
    QByteArray result;
    qsizetype copied = 0;
    for (const ScanPlace& scan : scans) {
        const qsizetype data = scan.start + 2 +
                               ((static_cast<unsigned char>(jpeg[scan.start + 2]) << 8) |
                                static_cast<unsigned char>(jpeg[scan.start + 3]));
        result += jpeg.mid(copied, data - copied);
        qsizetype i = data;
        while (i < scan.end) {
            const bool restart = i + 1 < scan.end && static_cast<unsigned char>(jpeg[i]) == 0xFF &&
                                 static_cast<unsigned char>(jpeg[i + 1]) >= 0xD0 &&
                                 static_cast<unsigned char>(jpeg[i + 1]) <= 0xD7;
            const qsizetype length = restart ? 2 : 1;
            if (restart == keepRestarts)
                result += jpeg.mid(i, length);
            i += length;
        }
        copied = scan.end;
    }
    return result + jpeg.mid(copied);
}

} // namespace

QByteArray WithoutRestartMarkers(const QByteArray& jpeg) {
    return FilterScanData(jpeg, false);
}

QByteArray WithEmptyRestartIntervals(const QByteArray& jpeg) {
    return FilterScanData(jpeg, true);
}

QByteArray WithoutScanData(const QByteArray& jpeg, int index) {
    const std::vector<ScanPlace> scans = Scans(jpeg);
    QByteArray result;
    qsizetype copied = 0;
    for (std::size_t s = 0; s < scans.size(); ++s) {
        if (static_cast<int>(s) < index)
            continue;
        const qsizetype start = scans[s].start;
        const qsizetype data = start + 2 +
                               ((static_cast<unsigned char>(jpeg[start + 2]) << 8) |
                                static_cast<unsigned char>(jpeg[start + 3]));
        result += jpeg.mid(copied, data - copied);
        copied = scans[s].end;
    }
    return result + jpeg.mid(copied);
}

QByteArray MaximalBlocks(QSize size, Entropy entropy) {
    // 1023 is the largest ten-bit magnitude, the last AC size in UseLongCodes. DC values of -1023
    // and 1023 differ by 2046, which takes eleven bits, the last DC size there. With 16383 the
    // difference is 32766, still within a signed 16-bit value.
    return UniformBlocks(size, entropy, entropy == Entropy::Arithmetic ? 16383 : 1023);
}

namespace {

// A grey picture of the given size whose coefficient k (natural order) of the block at row,
// column is value(row, column, k).
template <typename Value>
QByteArray GreyBlocks(QSize size, Entropy entropy, Value value) {
    MemoryCompressor compressor(size.width(), size.height());
    jpeg_compress_struct& cinfo = compressor.cinfo;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.arith_code = entropy == Entropy::Arithmetic;
    cinfo.optimize_coding = entropy == Entropy::Huffman;
    if (entropy == Entropy::LongHuffmanCodes)
        UseLongCodes(cinfo);
    // Whole blocks only: the size should be a multiple of 8 both ways, as the division drops any
    // remainder.
    const auto columns = static_cast<JDIMENSION>(size.width() / DCTSIZE);
    const auto rows = static_cast<JDIMENSION>(size.height() / DCTSIZE);
    // The order is fixed: the array is requested first, jpeg_write_coefficients then gives it
    // memory, and only after that can its rows be accessed. The coefficients are encoded in
    // finish(), so filling them in between is in time.
    jvirt_barray_ptr coefficients[1] = {(*cinfo.mem->request_virt_barray)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, TRUE, columns, rows, 1)};
    jpeg_write_coefficients(&cinfo, coefficients);
    for (JDIMENSION row = 0; row < rows; ++row) {
        JBLOCKARRAY line = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                            coefficients[0], row, 1, TRUE);
        for (JDIMENSION column = 0; column < columns; ++column)
            for (int k = 0; k < DCTSIZE2; ++k)
                line[0][column][k] = static_cast<JCOEF>(value(row, column, k));
    }
    return compressor.finish();
}

} // namespace

// With a magnitude other than 0 no coefficient is zero, so every block has all 63 AC values to
// code, with no runs to shorten it.
QByteArray UniformBlocks(QSize size, Entropy entropy, int magnitude) {
    return GreyBlocks(size, entropy, [magnitude](JDIMENSION row, JDIMENSION column, int k) {
        // DC alternates between blocks so that every difference is large too.
        const bool negative = k == 0 ? (row + column) % 2 != 0 : k % 2 != 0;
        return negative ? -magnitude : magnitude;
    });
}

// The 62 zeros before coefficient 63 make the longest run a block can have in front of a value. In
// Huffman coding that is three zero runs of 16 and then a run of 14 with size 1.
QByteArray LastCoefficientBlocks(QSize size, Entropy entropy) {
    return GreyBlocks(size, entropy, [](JDIMENSION row, JDIMENSION column, int k) {
        if (k != DCTSIZE2 - 1)
            return 0;
        return (row + column) % 2 != 0 ? -1 : 1;
    });
}

// The same size and seed give the same picture, since the unsigned arithmetic wraps in a defined
// way.
QImage Noise(QSize size, std::uint32_t seed) {
    QImage image(size, QImage::Format_RGB888);
    std::uint32_t state = seed;
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < 3 * size.width(); ++x) {
            state = state * 1664525u + 1013904223u; // a plain LCG; its high byte is noise enough
            line[x] = static_cast<uchar>(state >> 24);
        }
    }
    return image;
}

QByteArray WithClaimedSize(QByteArray jpeg, int width, int height) {
    // Only the header changes, so the scans still hold the data of the real size. Each side is
    // stored in 16 bits, high byte first: 4000 becomes 0F A0.
    const qsizetype at = FrameMarker(jpeg); // FF Cn, length (2), precision (1), height, width
    jpeg[at + 5] = static_cast<char>(height >> 8);
    jpeg[at + 6] = static_cast<char>(height & 0xFF);
    jpeg[at + 7] = static_cast<char>(width >> 8);
    jpeg[at + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

QByteArray WithFrameMarker(QByteArray jpeg, unsigned char marker) {
    // Replaces the byte after FF and nothing else; C2 in place of C0 labels baseline data as
    // progressive.
    jpeg[FrameMarker(jpeg) + 1] = static_cast<char>(marker);
    return jpeg;
}

QByteArray WithScanBand(QByteArray jpeg, int index, int ss, int se) {
    // FF DA, length (2), count, (id, tables) for each, Ss, Se, Ah/Al
    const qsizetype at = Scans(jpeg).at(static_cast<std::size_t>(index)).start;
    const int count = static_cast<unsigned char>(jpeg[at + 4]);
    // With one component Ss is at offset 7 and Se at 8. The entropy data stays as it was encoded
    // for the old band.
    jpeg[at + 5 + 2 * count] = static_cast<char>(ss);
    jpeg[at + 6 + 2 * count] = static_cast<char>(se);
    return jpeg;
}

QByteArray WithScanTables(QByteArray jpeg, int index, int table) {
    const qsizetype at = Scans(jpeg).at(static_cast<std::size_t>(index)).start;
    const int count = static_cast<unsigned char>(jpeg[at + 4]);
    for (int c = 0; c < count; ++c)
        jpeg[at + 6 + 2 * c] = static_cast<char>(table << 4 | table);
    return jpeg;
}

qsizetype StartOfScan(const QByteArray& jpeg) {
    // The length is given so that exactly these two bytes are searched for; the result is -1 when
    // they do not occur.
    return jpeg.indexOf(QByteArray("\xFF\xDA", 2));
}

int ScanCount(const QByteArray& jpeg) {
    return static_cast<int>(Scans(jpeg).size());
}

QByteArray WithScanRepeated(const QByteArray& jpeg, int index, int copies, bool withTables) {
    const ScanPlace place = Scans(jpeg).at(static_cast<std::size_t>(index));
    const qsizetype from = withTables ? place.tables : place.start;
    const QByteArray scan = jpeg.mid(from, place.end - from);
    // The original scan stays and the copies follow it directly, so the file ends up with `copies`
    // more scans than before, and later scans or the end marker come after them.
    QByteArray result = jpeg.left(place.end);
    for (int i = 0; i < copies; ++i)
        result += scan;
    result += jpeg.mid(place.end);
    return result;
}

QByteArray RefinementFlood(QSize size, int refinements, bool noisy, Entropy entropy) {
    QImage image = noisy ? Noise(size) : QImage(size, QImage::Format_RGB888);
    if (!noisy)
        image.fill(QColor(90, 90, 90));
    const std::vector<Scan> script = {
        {{0}, 0, 0, 0, 0},  // DC
        {{0}, 1, 63, 0, 1}, // AC, all but the lowest bit
        {{0}, 1, 63, 1, 0}, // AC, the lowest bit
    };
    // Quality 100 keeps as much of the noise as possible in the coefficients, while the flat
    // picture has no AC values at all.
    const QByteArray jpeg = EncodeScans(image, Colour::Grey, script, noisy ? 100 : 95, entropy);
    // Index 2 is the refinement scan. One is there already, hence the minus 1: 10 refinements need
    // 9 copies.
    return WithScanRepeated(jpeg, 2, refinements - 1);
}

QByteArray EndOfBandFlood(QSize size, int repeats, Entropy entropy) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(90, 90, 90));
    // In a flat picture every AC coefficient is zero, so the second scan only says that its blocks
    // are empty. Here `repeats` counts the added copies: 5 gives 6 AC scans.
    const std::vector<Scan> script = {{{0}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}};
    return WithScanRepeated(EncodeScans(image, Colour::Grey, script, 95, entropy), 1, repeats);
}

QByteArray WithSegments(const QByteArray& jpeg, unsigned char marker, int payload, int count) {
    QByteArray segment(4 + payload, '\0');
    segment[0] = '\xFF';
    segment[1] = static_cast<char>(marker);
    // The length field includes itself: a payload of 16 is stored as 18, bytes 00 12. A payload of
    // 65533 is the most that fits.
    segment[2] = static_cast<char>((payload + 2) >> 8);
    segment[3] = static_cast<char>((payload + 2) & 0xFF);
    // The segments go between the first scan's tables and its marker. front() requires a file with
    // at least one scan.
    const qsizetype at = Scans(jpeg).front().start;
    return jpeg.left(at) + segment.repeated(count) + jpeg.mid(at);
}

QByteArray ScanFlood(QSize size, int repeats, bool noisy) {
    QImage image = noisy ? Noise(size) : QImage(size, QImage::Format_RGB888);
    if (!noisy)
        image.fill(QColor(90, 120, 150));
    const QByteArray jpeg =
        EncodeScans(image, Colour::Rgb, {{{0}}, {{1}}, {{2}}}, noisy ? 100 : 95);
    return WithScanRepeated(jpeg, 0, repeats);
}

} // namespace lunivar::platform::testing_jpeg
