// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What one display update costs in the picture loader: the file read, the header parsed and
// the 100 x 100 box decoded, for a Moon picture and for files made to cost as much as
// possible. Counters: work = the loader's count of the work (0 when refused); loaded = 1
// when the file was accepted; peak_extra_MiB = how far the resident set rose above where it
// stood before the update, read from the kernel's high-water mark after resetting it (free
// heap pages are returned first, so that reused ones count too).
//
// The calibration cases (Weight/...) decode files that each stress one kind of step with
// libjpeg alone, without the loader's bounds, and give the CPU time of one unit of that
// kind in ns_per_unit: libjpeg's share of a step, to set beside the loader's weights (which
// were fitted over whole pictures timed through the loader, see platform/picture.cpp).
//
// picture_bench --replay <folder> loads every file of the folder from its path (copied under
// a .jpg name) as one display update, 21 times, each after a load of a Moon picture as a day
// step makes them; prints each file's median and largest CPU time (user + system) per
// update, whether it was drawn, its count of work and the peak extra memory of an update,
// then the slowest median, the slowest maximum and the largest peak. It exits 0: it
// reports, its caller judges. picture_bench --write-cases <folder> writes the files of the
// update cases below, for a replay.
#include "platform/picture/picture.h"
#include "testing/jpeg_samples.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <jpeglib.h>

namespace {

using lunivar::platform::EPictureError;
using lunivar::platform::JpegPicture;
namespace samples = lunivar::platform::testing_jpeg;

// A field of /proc/self/status in kB, or -1.
long long StatusKb(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long long value = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtoll(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// Resets the high-water mark to the present resident set (Linux 4.0 and later).
bool ResetPeak() {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return false;
    const bool done = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return done;
}

// The rise of the resident set while `update` runs, in MiB, or -1 when unknown.
template <typename Update>
double PeakExtraMiB(Update update) {
    malloc_trim(0);
    const bool peakKnown = ResetPeak();
    const long long before = StatusKb("VmRSS");
    update();
    const long long peak = StatusKb("VmHWM");
    return peakKnown && before >= 0 && peak >= 0 ? static_cast<double>(peak - before) / 1024 : -1;
}

struct Update {
    bool loaded = false;
    long long work = 0;
};

const QSize kBox(100, 100);

// One display update's worth of picture work: `load` loads the picture from a file or from
// memory, decoding what the box shows.
template <typename Load>
Update LoadUpdate(Load load) {
    Update update;
    try {
        const auto picture = load();
        benchmark::DoNotOptimize(picture->visiblePart().constBits());
        update.loaded = true;
        update.work = picture->loadCpuNs();
    } catch (const EPictureError&) {
        // a refused file costs what it cost to refuse it
    }
    return update;
}

void MeasureUpdate(benchmark::State& state, const std::string& path, long long fileBytes) {
    const auto load = [&path] {
        return JpegPicture::LoadFromFile(path, kBox);
    };
    Update update;
    const double peak = PeakExtraMiB([&] { update = LoadUpdate(load); }); // outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadUpdate(load));
    state.counters["file_KiB"] = static_cast<double>(fileBytes) / 1024;
    state.counters["loaded"] = update.loaded;
    state.counters["work"] = static_cast<double>(update.work);
    state.counters["peak_extra_MiB"] = peak;
}

// --- files made to cost -------------------------------------------------------------------

// The file with `count` restart markers (RST0) right before its first scan.
QByteArray WithRestartMarkers(const QByteArray& jpeg, int count) {
    const qsizetype at = samples::StartOfScan(jpeg);
    return jpeg.left(at) + QByteArray("\xFF\xD0", 2).repeated(count) + jpeg.mid(at);
}

// A thousand scans of one block (DC, the AC band's first scan and 998 refinements), each
// with tables of its own to parse and build.
QByteArray ThousandScansWithTables() {
    const std::vector<samples::Scan> refinement = {
        {{0}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 1}, {{0}, 1, 63, 1, 0}};
    return samples::WithScanRepeated(
        samples::EncodeScans(samples::Noise({8, 8}), samples::Colour::Grey, refinement, 100), 2,
        997, true);
}

// --- calibration --------------------------------------------------------------------------

// Entropy-decodes every scan of the file with libjpeg and no bounds, into a coefficient
// buffer of the whole picture: the input side of a decode, which is what the loader counts
// (its output side is the box's few blocks).
void DecodeWhole(const QByteArray& jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    errors.output_message = [](j_common_ptr) {
    };
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    benchmark::DoNotOptimize(jpeg_read_coefficients(&cinfo));
    jpeg_destroy_decompress(&cinfo);
}

// `units`: how many steps of the measured kind the file holds.
void MeasureWeight(benchmark::State& state, const QByteArray& jpeg, double units) {
    for (auto _ : state)
        DecodeWhole(jpeg);
    state.counters["units"] = units;
    state.counters["ns_per_unit"] = benchmark::Counter(
        units * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RegisterWeights() {
    using samples::Entropy;
    const auto add = [](const char* name, QByteArray jpeg, double units) {
        benchmark::RegisterBenchmark(name, MeasureWeight, jpeg, units)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
    };
    // 1024 x 1024 grey: 16,384 blocks a scan. Block passes that read nothing.
    const double blocks = 16384;
    add("Weight/huffman_first_block_pass", samples::EndOfBandFlood({1024, 1024}, 100),
        101 * blocks);
    add("Weight/arith_first_block_pass",
        samples::EndOfBandFlood({1024, 1024}, 100, Entropy::Arithmetic), 101 * blocks);
    // Refinement passes over blocks whose history is zero: each position looked at.
    add("Weight/huffman_refine_position", samples::RefinementFlood({1024, 1024}, 100),
        100 * blocks * 63);
    add("Weight/arith_refine_position",
        samples::RefinementFlood({1024, 1024}, 100, false, Entropy::Arithmetic), 100 * blocks * 63);
    // Refinements of noise: every position has history, a correction bit each.
    add("Weight/huffman_refine_noise_position", samples::RefinementFlood({256, 256}, 100, true),
        100 * 1024 * 63);
    add("Weight/arith_refine_noise_position",
        samples::RefinementFlood({256, 256}, 100, true, Entropy::Arithmetic), 100 * 1024 * 63);
    // Every coefficient at its largest: positions of first scans, arithmetic.
    add("Weight/arith_first_position", samples::MaximalBlocks({1024, 1024}, Entropy::Arithmetic),
        blocks * 64);
    // Bytes of entropy-coded data, Huffman, the most symbols per byte, and the longest codes.
    const QByteArray ones = samples::UniformBlocks({1024, 1024}, Entropy::Huffman, 1);
    add("Weight/huffman_byte_ones", ones, static_cast<double>(ones.size()));
    const QByteArray longCodes = samples::MaximalBlocks({1024, 1024}, Entropy::LongHuffmanCodes);
    add("Weight/huffman_byte_long_codes", longCodes, static_cast<double>(longCodes.size()));
    const QByteArray arithOnes = samples::UniformBlocks({1024, 1024}, Entropy::Arithmetic, 1);
    add("Weight/arith_byte_ones", arithOnes, static_cast<double>(arithOnes.size()));
    // Bytes of marker segments: the smallest comments and table segments, and a few large
    // ones.
    const QByteArray small = samples::Encode(samples::Noise({16, 16}));
    const int count = 4 * 1024 * 1024 / 4;
    add("Weight/marker_byte_empty_comments", samples::WithSegments(small, 0xFE, 0, count),
        4.0 * count);
    add("Weight/marker_byte_restart_markers", WithRestartMarkers(small, 2 * count), 4.0 * count);
    add("Weight/marker_byte_large_app1", samples::WithSegments(small, 0xE1, 65000, 64),
        65004.0 * 64);
    // Scans started, each with a table segment of its own to parse and build.
    add("Weight/scan_with_tables", ThousandScansWithTables(), 1000);
    // Blocks of a whole-picture buffer, with a DC scan and an end-of-band scan over them:
    // 44 MiB, more than glibc keeps for reuse, so that every page comes fresh from the kernel
    // as it does in a load.
    add("Weight/buffer_block", samples::EndOfBandFlood({4800, 4800}, 0), 360000);
    // Positions of first scans, Huffman: every coefficient a symbol of its own, codes short
    // and long.
    add("Weight/huffman_first_position_ones", ones, blocks * 64);
    add("Weight/huffman_first_position_long_codes", longCodes, blocks * 64);
}

// --- the cases of one update --------------------------------------------------------------

struct Case {
    std::string name;
    QByteArray bytes;
    long long sparseSize = 0; // instead of bytes: a file of this size that holds no data
};

std::vector<Case> MakeCases(const QByteArray& moon) {
    using samples::Colour;
    using samples::Entropy;
    using samples::Scan;
    const QByteArray small = samples::Encode(samples::Noise({16, 16}));
    std::vector<Case> cases;
    cases.push_back({"moon_picture", moon});
    // The two reported to freeze the window, at 7.5 s and 15 s per update; the second cut to
    // 13 luma scans, which keeps it under the size cap.
    cases.push_back({"refinement_flood_2896_999", samples::RefinementFlood({2896, 2896}, 999)});
    cases.push_back({"scan_flood_4600_13", samples::ScanFlood({4600, 4600}, 12)});
    // Floods of scans, as many as the scan limit and the size cap allow.
    const auto flood = [&cases](std::string name, const auto& make) {
        const qsizetype one = make(1).size();
        const qsizetype perScan = make(2).size() - one;
        const auto count =
            static_cast<int>(std::min<qsizetype>(998, (JpegPicture::kMaxFileSize - one) / perScan));
        cases.push_back({std::move(name), make(count)});
    };
    for (const int side : {128, 256, 512}) {
        const std::string s = "_" + std::to_string(side);
        const QSize size(side, side);
        flood("refinement_flood" + s, [size](int n) { return samples::RefinementFlood(size, n); });
        flood("refinement_flood_noise" + s,
              [size](int n) { return samples::RefinementFlood(size, n, true); });
        flood("refinement_flood_arith" + s, [size](int n) {
            return samples::RefinementFlood(size, n, false, Entropy::Arithmetic);
        });
        flood("refinement_flood_arith_noise" + s, [size](int n) {
            return samples::RefinementFlood(size, n, true, Entropy::Arithmetic);
        });
        flood("end_of_band_flood" + s, [size](int n) { return samples::EndOfBandFlood(size, n); });
        flood("end_of_band_flood_arith" + s,
              [size](int n) { return samples::EndOfBandFlood(size, n, Entropy::Arithmetic); });
        flood("scan_flood_noise" + s, [size](int n) { return samples::ScanFlood(size, n, true); });
    }
    cases.push_back({"scan_flood_1000_with_tables", ThousandScansWithTables()});
    // The costliest blocks, in rows as wide as a frame can be, of which the box shows 13.
    cases.push_back(
        {"maximal_blocks_huffman", samples::MaximalBlocks({24000, 104}, Entropy::Huffman)});
    cases.push_back({"maximal_blocks_long_codes",
                     samples::MaximalBlocks({10992, 104}, Entropy::LongHuffmanCodes)});
    cases.push_back(
        {"maximal_blocks_arithmetic", samples::MaximalBlocks({44000, 104}, Entropy::Arithmetic)});
    cases.push_back(
        {"ones_blocks_huffman", samples::UniformBlocks({65496, 104}, Entropy::Huffman, 1)});
    cases.push_back(
        {"ones_blocks_arithmetic", samples::UniformBlocks({65496, 104}, Entropy::Arithmetic, 1)});
    cases.push_back({"last_coefficient_blocks_arithmetic",
                     samples::LastCoefficientBlocks({65496, 104}, Entropy::Arithmetic)});
    // The same, as many blocks as the budget lets through.
    cases.push_back({"maximal_blocks_huffman_at_budget",
                     samples::MaximalBlocks({1720, 104}, Entropy::Huffman)});
    cases.push_back({"maximal_blocks_long_codes_at_budget",
                     samples::MaximalBlocks({848, 104}, Entropy::LongHuffmanCodes)});
    cases.push_back({"maximal_blocks_arithmetic_at_budget",
                     samples::MaximalBlocks({400, 104}, Entropy::Arithmetic)});
    cases.push_back({"ones_blocks_arithmetic_at_budget",
                     samples::UniformBlocks({400, 104}, Entropy::Arithmetic, 1)});
    cases.push_back({"noise_arithmetic_at_budget",
                     samples::EncodeScans(samples::Noise({256, 112}), Colour::Rgb,
                                          {Scan{{0, 1, 2}}}, 100, Entropy::Arithmetic)});
    cases.push_back({"noise_cmyk_arithmetic_100",
                     samples::EncodeScans(samples::Noise({100, 100}), Colour::Cmyk,
                                          {Scan{{0, 1, 2, 3}}}, 100, Entropy::Arithmetic)});
    cases.push_back(
        {"noise_sequential_wide",
         samples::EncodeScans(samples::Noise({16000, 112}), Colour::Rgb, {Scan{{0, 1, 2}}}, 100)});
    cases.push_back({"noise_arithmetic_wide",
                     samples::EncodeScans(samples::Noise({6000, 112}), Colour::Rgb,
                                          {Scan{{0, 1, 2}}}, 100, Entropy::Arithmetic)});
    // Headers that claim the largest size.
    const QImage corner = samples::Noise({48, 48});
    cases.push_back(
        {"header_65000_square", samples::WithClaimedSize(samples::Encode(corner), 65000, 65000)});
    cases.push_back({"progressive_header_65000_square",
                     samples::WithClaimedSize(samples::Encode(corner, samples::Coding::Progressive),
                                              65000, 65000)});
    // Coefficient buffers: the largest the memory cap lets through (390,625 blocks, 47.7
    // MiB), and one about as large as the work budget lets through (62,500 blocks).
    const QByteArray greyCorner =
        samples::Encode(corner, samples::Coding::Progressive, Colour::Grey);
    cases.push_back(
        {"progressive_grey_header_5000_square", samples::WithClaimedSize(greyCorner, 5000, 5000)});
    cases.push_back(
        {"progressive_grey_header_2000_square", samples::WithClaimedSize(greyCorner, 2000, 2000)});
    cases.push_back({"progressive_header_2896_square",
                     samples::WithClaimedSize(samples::Encode(corner, samples::Coding::Progressive),
                                              2896, 2896)});
    // Marker floods just under the size cap, before the first scan and between scans.
    const int segments = static_cast<int>((JpegPicture::kMaxFileSize - 4096) / 4);
    cases.push_back({"empty_comments_4MiB", samples::WithSegments(small, 0xFE, 0, segments)});
    cases.push_back({"empty_app1_4MiB", samples::WithSegments(small, 0xE1, 0, segments)});
    const QByteArray progressive =
        samples::Encode(samples::Noise({16, 16}), samples::Coding::Progressive);
    cases.push_back({"restart_markers_4MiB", WithRestartMarkers(small, segments * 2)});
    const qsizetype lastScan = progressive.lastIndexOf(QByteArray("\xFF\xDA", 2));
    cases.push_back(
        {"empty_comments_between_scans", progressive.left(lastScan) +
                                             QByteArray("\xFF\xFE\x00\x02", 4).repeated(segments) +
                                             progressive.mid(lastScan)});
    // A Moon picture padded to the largest size read, and a file far beyond it.
    cases.push_back({"moon_padded_to_size_cap",
                     moon + QByteArray(JpegPicture::kMaxFileSize - moon.size(), '\0')});
    cases.push_back({"sparse_2GiB", {}, 2LL * 1024 * 1024 * 1024});
    return cases;
}

// --- replay -------------------------------------------------------------------------------

double CpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now); // user and system time of the process
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Each file of the folder, copied under a picture's name, loaded from its path as one display
// update kUpdates times, each update after a load of the project's own picture, as a day
// step loads one picture after another. Prints the file's median and largest CPU time per
// update, whether it loaded, its count of work and the peak extra memory of one update.
int Replay(const QString& folder, const std::string& moonPath) {
    const QDir dir(folder);
    QTemporaryDir work;
    if (!dir.exists() || !work.isValid()) {
        std::fprintf(stderr, "picture_bench: no folder %s\n", qPrintable(folder));
        return EXIT_FAILURE;
    }
    constexpr int kUpdates = 21;
    const std::string path =
        QDir(work.path()).filePath(QStringLiteral("picture.jpg")).toStdString();
    const auto loadMoon = [&moonPath] {
        return JpegPicture::LoadFromFile(moonPath, kBox);
    };
    const auto loadFile = [&path] {
        return JpegPicture::LoadFromFile(path, kBox);
    };
    struct Worst {
        std::string name = "(none)";
        double value = 0;
    } slowestMedian, slowestMax, peak;
    int files = 0;
    int loaded = 0;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::Name)) {
        QFile::remove(QString::fromStdString(path));
        if (!QFile::copy(entry.filePath(), QString::fromStdString(path)))
            continue;
        std::vector<double> times;
        Update update;
        for (int i = 0; i < kUpdates; ++i) {
            benchmark::DoNotOptimize(LoadUpdate(loadMoon));
            const double start = CpuMilliseconds();
            update = LoadUpdate(loadFile);
            times.push_back(CpuMilliseconds() - start);
        }
        benchmark::DoNotOptimize(LoadUpdate(loadMoon));
        const double extra = PeakExtraMiB([&] { LoadUpdate(loadFile); });
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const double largest = times.back();
        const std::string name = entry.fileName().toStdString();
        std::printf("%s: median %.3f ms, max %.3f ms per update, %s, work %lld, peak extra "
                    "%.1f MiB\n",
                    name.c_str(), median, largest, update.loaded ? "drawn" : "refused", update.work,
                    extra);
        ++files;
        loaded += update.loaded ? 1 : 0;
        for (auto [worst, value] : {std::pair{&slowestMedian, median},
                                    std::pair{&slowestMax, largest}, std::pair{&peak, extra}})
            if (value > worst->value)
                *worst = {name, value};
    }
    std::printf("files: %d, drawn: %d\n", files, loaded);
    std::printf("slowest median: %s %.3f ms per update\n", slowestMedian.name.c_str(),
                slowestMedian.value);
    std::printf("slowest max: %s %.3f ms per update\n", slowestMax.name.c_str(), slowestMax.value);
    std::printf("peak extra memory: %s %.1f MiB\n", peak.name.c_str(), peak.value);
    return EXIT_SUCCESS;
}

// Writes the files of the update cases into the folder, for a replay.
int WriteCases(const QString& folder, const QByteArray& moon) {
    if (!QDir().mkpath(folder))
        return EXIT_FAILURE;
    for (const Case& c : MakeCases(moon)) {
        if (c.sparseSize > 0)
            continue;
        QFile out(QDir(folder).filePath(QString::fromStdString(c.name) + ".jpg"));
        if (!out.open(QIODevice::WriteOnly) || out.write(c.bytes) != c.bytes.size())
            return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
    const std::string moonPath = LUNIVAR_SOURCE_DIR "/images/moonphase12.jpg";
    QFile moonFile(QString::fromStdString(moonPath));
    if (!moonFile.open(QIODevice::ReadOnly))
        return EXIT_FAILURE;
    const QByteArray moon = moonFile.readAll();
    if (argc == 3 && std::strcmp(argv[1], "--replay") == 0)
        return Replay(QString::fromLocal8Bit(argv[2]), moonPath);
    if (argc == 3 && std::strcmp(argv[1], "--write-cases") == 0)
        return WriteCases(QString::fromLocal8Bit(argv[2]), moon);
    benchmark::Initialize(&argc, argv);

    // The files lie where the window looks for its pictures, relative to the current folder.
    QTemporaryDir work;
    if (!work.isValid() || !QDir(work.path()).mkdir(QStringLiteral("images")) ||
        !QDir::setCurrent(work.path()))
        return EXIT_FAILURE;
    for (Case& c : MakeCases(moon)) {
        const std::string file = "images/" + c.name + ".jpg";
        long long size = c.bytes.size();
        QFile out(QString::fromStdString(file));
        if (!out.open(QIODevice::WriteOnly) || out.write(c.bytes) != c.bytes.size())
            return EXIT_FAILURE;
        if (c.sparseSize > 0) {
            if (!out.resize(c.sparseSize))
                return EXIT_FAILURE;
            size = c.sparseSize;
        }
        out.close();
        c.bytes.clear();
        benchmark::RegisterBenchmark(c.name.c_str(), MeasureUpdate, "images\\" + c.name + ".jpg",
                                     size)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
    }
    RegisterWeights();
    malloc_trim(0);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
