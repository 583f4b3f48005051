// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What one display update costs in the picture loader: the file read, the header parsed and
// the 100 x 100 box decoded, for a Moon picture and for files made to cost as much as
// possible. Counters: work = the decoder's work as the loader counts it; loaded = 1 when
// the file was accepted, drawn = 1 when its decode ran to the end; peak_extra_MiB = how far
// the resident set rose above where it stood before the update, read from the kernel's
// high-water mark after resetting it (free heap pages are returned first, so that reused
// ones count too).
#include "platform/picture.h"
#include "platform/tests/jpeg_samples.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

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

struct Update {
    bool loaded = false;
    bool drawn = false;
    long long work = 0;
};

// One display update's worth of picture work: load the file, decode what the box shows.
Update LoadAndDraw(const std::string& path) {
    Update update;
    try {
        const auto picture = JpegPicture::LoadFromFile(path);
        benchmark::DoNotOptimize(picture->visiblePart(QSize(100, 100)).constBits());
        update.loaded = true;
        update.drawn = !picture->decodeFailed();
        update.work = picture->decodeWork();
    } catch (const EPictureError&) {
        // a refused file costs what it cost to refuse it
    }
    return update;
}

void MeasureUpdate(benchmark::State& state, const std::string& path, long long fileBytes) {
    // Memory first, outside the timed loop.
    malloc_trim(0);
    const bool peakKnown = ResetPeak();
    const long long before = StatusKb("VmRSS");
    const Update update = LoadAndDraw(path);
    const long long peak = StatusKb("VmHWM");
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadAndDraw(path));
    state.counters["file_KiB"] = static_cast<double>(fileBytes) / 1024;
    state.counters["loaded"] = update.loaded;
    state.counters["drawn"] = update.drawn;
    state.counters["work"] = static_cast<double>(update.work);
    state.counters["peak_extra_MiB"] =
        peakKnown && before >= 0 && peak >= 0 ? static_cast<double>(peak - before) / 1024 : -1;
}

struct Case {
    const char* name;
    QByteArray bytes;
    long long sparseSize = 0; // instead of bytes: a file of this size that holds no data
};

std::vector<Case> MakeCases(const QByteArray& moon) {
    using samples::Colour;
    using samples::Entropy;
    using samples::Scan;
    const std::vector<Scan> refinement = {
        {{0}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 1}, {{0}, 1, 63, 1, 0}};
    std::vector<Case> cases;
    cases.push_back({"moon_picture", moon});
    // The two reported to freeze the window, at 7.5 s and 15 s per update; the second cut to
    // 13 luma scans, which keeps it under the size cap (whole, it is refused unread).
    cases.push_back({"refinement_flood_2896_999", samples::RefinementFlood({2896, 2896}, 999)});
    cases.push_back({"scan_flood_4600_13", samples::ScanFlood({4600, 4600}, 12)});
    // Floods that use the whole budget: 256 blocks a scan, 32 scans.
    cases.push_back({"refinement_flood_at_budget", samples::RefinementFlood({128, 128}, 30)});
    cases.push_back(
        {"refinement_flood_noise_at_budget", samples::RefinementFlood({128, 128}, 30, true)});
    cases.push_back({"scan_flood_noise_at_budget", samples::ScanFlood({128, 128}, 30, true)});
    // A thousand scans of one block, each with tables of its own to parse and build.
    cases.push_back({"scan_flood_1000_with_tables",
                     samples::WithScanRepeated(samples::EncodeScans(samples::Noise({8, 8}),
                                                                    Colour::Grey, refinement, 100),
                                               2, 997, true)});
    // The costliest blocks, as many as the budget lets through above the box's 100 rows
    // (13 block rows).
    cases.push_back(
        {"maximal_blocks_huffman", samples::MaximalBlocks({5040, 104}, Entropy::Huffman)});
    cases.push_back({"maximal_blocks_long_codes",
                     samples::MaximalBlocks({5040, 104}, Entropy::LongHuffmanCodes)});
    cases.push_back(
        {"maximal_blocks_arithmetic", samples::MaximalBlocks({624, 104}, Entropy::Arithmetic)});
    cases.push_back(
        {"noise_sequential_at_budget",
         samples::EncodeScans(samples::Noise({3120, 112}), Colour::Rgb, {Scan{{0, 1, 2}}}, 100)});
    cases.push_back({"noise_arithmetic_at_budget",
                     samples::EncodeScans(samples::Noise({384, 112}), Colour::Rgb,
                                          {Scan{{0, 1, 2}}}, 100, Entropy::Arithmetic)});
    // Headers that claim the largest size.
    const QImage corner = samples::Noise({48, 48});
    cases.push_back(
        {"header_65000_square", samples::WithClaimedSize(samples::Encode(corner), 65000, 65000)});
    cases.push_back({"progressive_header_65000_square",
                     samples::WithClaimedSize(samples::Encode(corner, samples::Coding::Progressive),
                                              65000, 65000)});
    // A Moon picture padded to the largest size read, and a file far beyond it.
    cases.push_back({"moon_padded_to_size_cap",
                     moon + QByteArray(JpegPicture::kMaxFileSize - moon.size(), '\0')});
    cases.push_back({"sparse_2GiB", {}, 2LL * 1024 * 1024 * 1024});
    return cases;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);

    QFile moonFile(QStringLiteral(LUNIVAR_SOURCE_DIR "/images/moonphase12.jpg"));
    if (!moonFile.open(QIODevice::ReadOnly))
        return EXIT_FAILURE;
    const QByteArray moon = moonFile.readAll();

    // The files lie where the window looks for its pictures, relative to the current folder.
    QTemporaryDir work;
    if (!work.isValid() || !QDir(work.path()).mkdir(QStringLiteral("images")) ||
        !QDir::setCurrent(work.path()))
        return EXIT_FAILURE;
    for (Case& c : MakeCases(moon)) {
        const std::string file = std::string("images/") + c.name + ".jpg";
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
        benchmark::RegisterBenchmark(c.name, MeasureUpdate,
                                     std::string("images\\") + c.name + ".jpg", size)
            ->Unit(benchmark::kMillisecond);
    }
    malloc_trim(0);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
