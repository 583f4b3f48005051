// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the picture loader costs, and what each kind of step of its bound (decode_cost.h)
// costs at its worst.
//
// picture_bench [benchmark options]: the update cases, each one display update's load of a
// file from its path (a Moon picture, the step floods at their largest, headers claiming the
// largest size, marker floods to the size cap, a sparse 2 GiB file), timed on the process's
// CPU clock (user + system); label: drawn, or refused and why; peak_extra_MiB: how far the
// resident set rose above where it stood before the update (the kernel's high-water mark
// after resetting it; free heap pages are returned first, so that reused ones count too).
// Then the step table, as --weights prints it.
//
// picture_bench --weights: the Step/<kind> families. Each case floods one kind of step as
// far as a file of at most 4 MiB allows within the rows the loader decodes (frames of 104
// rows, which are not cut, made as wide as a frame can be, and one strip 8 pixels wide that
// is), is loaded from memory
// with Bound::Unbounded, and gives ns per unit of its kind on the thread's CPU clock: the
// difference to a base file without the flood when it has one, divided by the units the
// flood adds; the median of kRuns loads, and the largest. A table follows, one line per kind,
// from the case that gave the largest: the figures decode_cost.cpp's constants come from. A
// missing restart and the blocks of the MCU after it are solved from two files alike but for
// MCUs of 1 and of 3 blocks (r = restart + blocks * block), medians and largest apart.
//
// picture_bench --replay <folder>...: every file of each folder, copied under a .jpg name,
// as 21 display updates from its path each after a Moon picture (process CPU time per
// update), its first load in a fresh process (this program run again as a child,
// --first-load; the thread's CPU time), the median of 5 unbounded loads (libjpeg with the
// cut, no bound; thread CPU time) and the peak extra memory of an update. A summary per
// folder follows, with the pictures that the unbounded decode does in 5 ms or less but that
// were refused. The exit status is 1 when an update's peak extra memory passes 64 MiB, when
// a drawn picture took more than 20 ms of CPU in its first load or any update, or when one of
// those cheap pictures was refused for its time (a refusal by its geometry is the README's
// rule); each reason is printed.
//
// picture_bench --write-cases <folder>: writes the files of the update cases, for a replay.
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
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using lunivar::platform::EPictureError;
using lunivar::platform::JpegPicture;
using lunivar::platform::picture::Refusal;
namespace samples = lunivar::platform::testing_jpeg;

const QSize kBox(100, 100);
constexpr long long kMaxFile = JpegPicture::kMaxFileSize;

// --- clocks and memory --------------------------------------------------------------------

long long ClockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long long ThreadCpuNs() {
    return ClockNs(CLOCK_THREAD_CPUTIME_ID);
}

long long ProcessCpuNs() {
    return ClockNs(CLOCK_PROCESS_CPUTIME_ID);
}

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

// --- one load -----------------------------------------------------------------------------

struct Outcome {
    bool drawn = false;
    Refusal refusal = Refusal::None;
    std::string error; // the message of a failure
    long long cpuNs = 0;
};

const char* RefusalName(Refusal refusal) {
    switch (refusal) {
    case Refusal::None:
        return "None";
    case Refusal::Step:
        return "Step";
    case Refusal::Memory:
        return "Memory";
    case Refusal::Time:
        return "Time";
    }
    return "?";
}

bool Refused(const Outcome& outcome) {
    return outcome.refusal != Refusal::None;
}

std::string Describe(const Outcome& outcome) {
    if (outcome.drawn)
        return "drawn";
    if (Refused(outcome))
        return std::string("refused (") + RefusalName(outcome.refusal) + ")";
    return "error (" + outcome.error + ")";
}

// Runs `load` and times it on `clock`.
template <typename Load>
Outcome Timed(Load load, long long (*clock)()) {
    Outcome outcome;
    const long long start = clock();
    try {
        const auto picture = load();
        benchmark::DoNotOptimize(picture->visiblePart().constBits());
        outcome.drawn = true;
    } catch (const EPictureError& e) {
        outcome.refusal = e.refusal();
        outcome.error = e.what();
    }
    outcome.cpuNs = clock() - start;
    return outcome;
}

Outcome LoadPath(const std::string& path, JpegPicture::Bound bound = JpegPicture::Bound::Enforced,
                 long long (*clock)() = ProcessCpuNs) {
    return Timed([&] { return JpegPicture::LoadFromFile(path, kBox, bound); }, clock);
}

Outcome LoadUnbounded(const QByteArray& bytes) {
    return Timed(
        [&] { return JpegPicture::LoadFromMemory(bytes, kBox, JpegPicture::Bound::Unbounded); },
        ThreadCpuNs);
}

// This program run again with `args`: its standard output, empty when it failed.
std::string RunSelf(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> all = {"picture_bench"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t got = 0;
    while (spawned == 0 && (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    return out;
}

// The child of a first load: the file loaded once from its path in this fresh process,
// bounded or not, then three times more, of which the fastest is a warm load (the second
// may still get fresh pages: glibc serves a large block by mmap first, from the heap once
// its threshold has risen). Prints "<first ns> <warm ns> <refusal> <outcome>", on the
// thread's CPU clock.
int FirstLoad(const std::string& path, bool unbounded) {
    const auto bound = unbounded ? JpegPicture::Bound::Unbounded : JpegPicture::Bound::Enforced;
    const Outcome first = LoadPath(path, bound, ThreadCpuNs);
    long long warm = 0;
    for (int i = 0; i < 3; ++i) {
        const long long again = LoadPath(path, bound, ThreadCpuNs).cpuNs;
        warm = i == 0 ? again : std::min(warm, again);
    }
    std::printf("%lld %lld %d %s\n", first.cpuNs, warm, static_cast<int>(first.refusal),
                Describe(first).c_str());
    return EXIT_SUCCESS;
}

struct FirstLoadResult {
    bool known = false;
    long long firstNs = 0;
    long long againNs = 0;
    Refusal refusal = Refusal::None;
    std::string outcome;
};

FirstLoadResult FirstLoadInChild(const std::string& path, bool unbounded) {
    std::vector<std::string> args = {"--first-load", path};
    if (unbounded)
        args.push_back("--unbounded");
    const std::string out = RunSelf(args);
    FirstLoadResult result;
    int refusal = 0;
    int used = 0;
    if (std::sscanf(out.c_str(), "%lld %lld %d %n", &result.firstNs, &result.againNs, &refusal,
                    &used) >= 3) {
        result.known = true;
        result.refusal = static_cast<Refusal>(refusal);
        result.outcome = out.substr(static_cast<std::size_t>(used));
        while (!result.outcome.empty() && result.outcome.back() == '\n')
            result.outcome.pop_back();
    }
    return result;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// --- files made to cost -------------------------------------------------------------------

using samples::Colour;
using samples::Entropy;
using samples::Sampling;
using samples::Scan;

// The widest frame libjpeg takes in whole blocks, and a height of 13 block rows: the box's
// 100 rows need every one of them, and a frame that low is not cut.
constexpr int kWide = 65496;
constexpr int kRows = 104;

double BlocksOf(int width, int height) {
    return static_cast<double>((width + 7) / 8) * ((height + 7) / 8);
}

QImage Plain(QSize size, QColor colour = QColor(90, 120, 150)) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// make(width) at the largest width, from kWide down, whose file fits in kMaxFile.
template <typename Make>
std::pair<QByteArray, int> Widest(Make make) {
    int width = kWide;
    for (;;) {
        QByteArray bytes = make(width);
        if (bytes.size() <= kMaxFile || width <= 8)
            return {bytes, width};
        width = std::max(
            8, static_cast<int>(static_cast<double>(width) * 0.97 * static_cast<double>(kMaxFile) /
                                static_cast<double>(bytes.size())) /
                   8 * 8);
    }
}

// The file with `count` copies of `unit` right before its first scan.
QByteArray WithBytesBeforeScan(const QByteArray& jpeg, const QByteArray& unit, qsizetype count) {
    const qsizetype at = samples::StartOfScan(jpeg);
    return jpeg.left(at) + unit.repeated(count) + jpeg.mid(at);
}

// As many copies of `unit` as keep the file within kMaxFile.
qsizetype CopiesToCap(const QByteArray& jpeg, const QByteArray& unit) {
    return (kMaxFile - jpeg.size()) / unit.size();
}

// The file with `count` restart markers (RST0) right before its first scan.
QByteArray WithRestartMarkers(const QByteArray& jpeg, int count) {
    return WithBytesBeforeScan(jpeg, QByteArray("\xFF\xD0", 2), count);
}

// An 8 x 8 grey picture of `scans` scans after its DC and first AC scan: the AC band's
// refinement and its copies, each with its own table segments (none for arithmetic coding,
// whose statistics each scan resets).
QByteArray ScansWithTables(int scans, Entropy entropy = Entropy::Huffman) {
    const std::vector<Scan> refinement = {
        {{0}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 1}, {{0}, 1, 63, 1, 0}};
    return samples::WithScanRepeated(
        samples::EncodeScans(samples::Noise({8, 8}), Colour::Grey, refinement, 100, entropy), 2,
        scans - 1, true);
}

QByteArray ThousandScansWithTables() {
    return ScansWithTables(999);
}

// A grey progressive picture of a DC scan and `acScans` first AC scans of the whole band,
// none with any data, a restart interval of 1 and no restart markers: each block is an MCU
// whose restart marker libjpeg looks for and does not find.
QByteArray MissingRestartsWithoutData(QSize size, int acScans) {
    const std::vector<Scan> script = {{{0}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}};
    const QByteArray jpeg = samples::EncodeScans(Plain(size, QColor(90, 90, 90)), Colour::Grey,
                                                 script, 95, Entropy::Huffman, 1);
    return samples::WithoutRestartMarkers(
        samples::WithoutScanData(samples::WithScanRepeated(jpeg, 1, acScans - 1), 0));
}

// --- the kinds of step --------------------------------------------------------------------

struct StepCase {
    std::string kind;
    std::string name;
    QByteArray flood;
    QByteArray base;    // the flood's file without the flood, or empty
    double units = 0;   // units of the kind the flood adds to the base
    int mcuBlocks = 0;  // for a missing restart: blocks in the MCU after it
    bool fresh = false; // first loads in fresh processes, less a second load
};

// What each kind's unit is.
const std::map<std::string, std::string>& UnitOfKind() {
    static const std::map<std::string, std::string> units = {
        {"huffman_block_pass", "block"},
        {"huffman_refine_position", "band position of a block"},
        {"huffman_restart", "restart (missing marker)"},
        {"huffman_restart_block", "block of the MCU after a missing restart"},
        {"arith_block", "block"},
        {"arith_restart", "restart"},
        {"buffer_block", "block of the coefficient buffer (128 bytes), first touch"},
        {"byte", "byte handed to libjpeg"},
        {"scan_start", "scan started with its tables"},
        {"output_imcu_row", "iMCU row of the box's output"},
    };
    return units;
}

std::vector<StepCase> StepCases() {
    std::vector<StepCase> cases;
    const auto add = [&cases](std::string kind, std::string name, QByteArray flood, QByteArray base,
                              double units) -> StepCase& {
        cases.push_back(
            {std::move(kind), std::move(name), std::move(flood), std::move(base), units});
        return cases.back();
    };
    const QSize wide(kWide, kRows);
    const double blocks = BlocksOf(kWide, kRows);
    const QImage plainGrey = Plain(wide, QColor(90, 90, 90));
    const QImage plainColour = Plain(wide);
    constexpr int kNoiseWidth = 4096;
    const QSize noiseWide(kNoiseWidth, kRows);
    const double noiseBlocks = BlocksOf(kNoiseWidth, kRows);

    // Huffman blocks that read nothing: end-of-band runs over every block, and first AC
    // scans whose data is missing (libjpeg passes every block once it runs out).
    add("huffman_block_pass", "end_of_band_runs", samples::EndOfBandFlood(wide, 40),
        samples::EndOfBandFlood(wide, 0), 40 * blocks);
    add("huffman_block_pass", "scans_without_data",
        samples::WithoutScanData(samples::EndOfBandFlood(wide, 40), 1),
        samples::WithoutScanData(samples::EndOfBandFlood(wide, 0), 1), 40 * blocks);
    // Sequential blocks with data of their own at the fewest bits: a plain picture, whose
    // codes fitted to it take a bit for the DC difference and one for the end of the block
    // (four blocks to a byte); the whole load a block, its bytes included.
    add("huffman_block_pass", "sequential_plain_blocks",
        samples::EncodeScans(plainGrey, Colour::Grey, {samples::Scan{{0}}}), {}, blocks);

    // Refinement scans: over blocks whose history is zero (each an end-of-band run that
    // still looks at every position), and over noise (a correction bit at every position).
    add("huffman_refine_position", "zero_history", samples::RefinementFlood(wide, 41),
        samples::RefinementFlood(wide, 1), 40 * blocks * 63);
    add("huffman_refine_position", "noise_history", samples::RefinementFlood(noiseWide, 31, true),
        samples::RefinementFlood(noiseWide, 1, true), 30 * noiseBlocks * 63);

    // Restart interval 1, against the same file without restarts, per restart: every
    // marker taken out (libjpeg looks for each, then passes the MCUs after it), and every
    // interval's data taken out (each MCU decoded from the zero bits libjpeg makes up, every
    // coefficient present with the standard tables); MCUs of 1 and 3 blocks, to solve for
    // the restart's weight and its blocks'.
    const std::vector<Scan> grey = {Scan{{0}}};
    const std::vector<Scan> colour = {Scan{{0, 1, 2}}};
    const auto restarting = [](const QImage& image, Colour c, const std::vector<Scan>& script,
                               unsigned interval, Sampling sampling) {
        return samples::EncodeScans(image, c, script, 95, Entropy::Huffman, interval, sampling);
    };
    for (const auto& [name, image, c, script, mcuBlocks, sampling] :
         std::vector<std::tuple<std::string, QImage, Colour, std::vector<Scan>, int, Sampling>>{
             {"sequential_grey", plainGrey, Colour::Grey, grey, 1, Sampling::Default},
             {"sequential_444", plainColour, Colour::Rgb, colour, 3, Sampling::Full},
         }) {
        const QByteArray file = restarting(image, c, script, 1, sampling);
        const QByteArray base = restarting(image, c, script, 0, sampling);
        add("huffman_restart", name + "_missing_markers", samples::WithoutRestartMarkers(file),
            base, blocks);
        add("huffman_restart", name + "_empty_intervals", samples::WithEmptyRestartIntervals(file),
            base, blocks)
            .mcuBlocks = mcuBlocks;
    }
    {
        // A strip 8 x 65,496 of 130 such scans (1.4 KiB), decoded only to the cut: its
        // restarts per scan are the block rows decoded, less the first.
        const QByteArray file = MissingRestartsWithoutData({8, 65496}, 130);
        const QByteArray base = MissingRestartsWithoutData({8, 65496}, 1);
        int decoded = 0;
        try {
            decoded = JpegPicture::LoadFromMemory(file, kBox, JpegPicture::Bound::Unbounded)
                          ->decodedHeight();
        } catch (const EPictureError&) {
        }
        add("huffman_restart", "progressive_8x65496_no_data", file, base,
            129.0 * ((decoded + 7) / 8 - 1));
    }
    add("huffman_restart", "progressive_wide_no_data", MissingRestartsWithoutData(wide, 4),
        MissingRestartsWithoutData(wide, 1), 3 * (blocks - 1));

    // Arithmetic blocks at their worst, the largest per block of these.
    for (const auto& [name, make] :
         std::vector<std::pair<std::string, std::function<QByteArray(int)>>>{
             {"maximal_blocks",
              [](int w) {
                  return samples::MaximalBlocks({w, kRows}, Entropy::Arithmetic);
              }},
             {"uniform_blocks_magnitude_1",
              [](int w) {
                  return samples::UniformBlocks({w, kRows}, Entropy::Arithmetic, 1);
              }},
             {"last_coefficient_blocks",
              [](int w) {
                  return samples::LastCoefficientBlocks({w, kRows}, Entropy::Arithmetic);
              }},
             {"noise_grey_q100",
              [grey](int w) {
                  return samples::EncodeScans(samples::Noise({w, kRows}), Colour::Grey, grey, 100,
                                              Entropy::Arithmetic);
              }},
         }) {
        auto [file, width] = Widest(make);
        add("arith_block", name, file, {}, BlocksOf(width, kRows));
    }
    {
        auto [file, width] = Widest([colour](int w) {
            return samples::EncodeScans(samples::Noise({w, kRows}), Colour::Rgb, colour, 100,
                                        Entropy::Arithmetic);
        });
        // 4:2:0: six blocks an MCU of 16 x 16, 7 MCU rows for the box's 100.
        add("arith_block", "noise_420_q100", file, {}, ((width + 15) / 16) * 7.0 * 6);
    }
    add("arith_block", "refinement_flood_zero_history",
        samples::RefinementFlood(wide, 11, false, Entropy::Arithmetic),
        samples::RefinementFlood(wide, 1, false, Entropy::Arithmetic), 10 * blocks);
    add("arith_block", "refinement_flood_noise",
        samples::RefinementFlood(noiseWide, 11, true, Entropy::Arithmetic),
        samples::RefinementFlood(noiseWide, 1, true, Entropy::Arithmetic), 10 * noiseBlocks);
    add("arith_block", "end_of_band_flood", samples::EndOfBandFlood(wide, 20, Entropy::Arithmetic),
        samples::EndOfBandFlood(wide, 0, Entropy::Arithmetic), 20 * blocks);

    // Arithmetic restarts, interval 1, against the same file without restarts.
    add("arith_restart", "grey_interval_1",
        samples::EncodeScans(plainGrey, Colour::Grey, grey, 95, Entropy::Arithmetic, 1),
        samples::EncodeScans(plainGrey, Colour::Grey, grey, 95, Entropy::Arithmetic, 0), blocks);
    add("arith_restart", "colour_444_interval_1",
        samples::EncodeScans(plainColour, Colour::Rgb, colour, 95, Entropy::Arithmetic, 1,
                             Sampling::Full),
        samples::EncodeScans(plainColour, Colour::Rgb, colour, 95, Entropy::Arithmetic, 0,
                             Sampling::Full),
        blocks);

    // The coefficient buffer just under its cap (4,191,744 bytes), first touched in a
    // fresh process, less a second load there.
    add("buffer_block", "progressive_grey_65496x32", samples::EndOfBandFlood({kWide, 32}, 0), {},
        BlocksOf(kWide, 32))
        .fresh = true;

    // Bytes: entropy-coded data at its densest and slowest, whole-file.
    for (const auto& [name, make] :
         std::vector<std::pair<std::string, std::function<QByteArray(int)>>>{
             {"huffman_magnitude_1",
              [](int w) {
                  return samples::UniformBlocks({w, kRows}, Entropy::Huffman, 1);
              }},
             {"huffman_long_codes",
              [](int w) {
                  return samples::MaximalBlocks({w, kRows}, Entropy::LongHuffmanCodes);
              }},
             {"huffman_noise_grey_q100",
              [grey](int w) {
                  return samples::EncodeScans(samples::Noise({w, kRows}), Colour::Grey, grey, 100);
              }},
         }) {
        const QByteArray file = Widest(make).first;
        add("byte", name, file, {}, static_cast<double>(file.size()));
    }
    {
        const QByteArray tall = samples::Encode(samples::Noise({1024, 2048}),
                                                samples::Coding::Progressive, Colour::Grey);
        add("byte", "skipped_below_the_cut", tall, {}, static_cast<double>(tall.size()));
    }
    // Bytes: marker segments and what lies between them, to the size cap, against the
    // picture without them.
    const QByteArray small = samples::Encode(samples::Noise({16, 16}));
    QByteArray dhtOneCode("\xFF\xC4\x00\x14\x03\x01", 6); // table 3: one code of 1 bit
    dhtOneCode += QByteArray(16, '\0');
    QByteArray dqtTable("\xFF\xDB\x00\x43\x03", 5); // table 3, 8-bit
    dqtTable += QByteArray(64, '\x01');
    for (const auto& [name, unit] : std::vector<std::pair<std::string, QByteArray>>{
             {"empty_comments", QByteArray("\xFF\xFE\x00\x02", 4)},
             {"empty_dht_segments", QByteArray("\xFF\xC4\x00\x02", 4)},
             {"empty_dqt_segments", QByteArray("\xFF\xDB\x00\x02", 4)},
             {"dht_segments_one_code", dhtOneCode},
             {"dqt_segments_one_table", dqtTable},
             {"restart_markers", QByteArray("\xFF\xD0", 2)},
             {"junk_byte_before_each_comment", QByteArray("\x00\xFF\xFE\x00\x02", 5)},
             {"junk_bytes_in_one_run", QByteArray(1, '\0')},
             {"fill_bytes", QByteArray(1, '\xFF')},
         }) {
        const qsizetype copies = CopiesToCap(small, unit);
        add("byte", name, WithBytesBeforeScan(small, unit, copies), small,
            static_cast<double>(copies * unit.size()));
    }

    // Scans started with their tables, as many as the size cap takes.
    for (const Entropy entropy : {Entropy::Huffman, Entropy::Arithmetic}) {
        const QByteArray one = ScansWithTables(1, entropy);
        const qsizetype perScan = ScansWithTables(2, entropy).size() - one.size();
        const int scans =
            static_cast<int>(std::min<qsizetype>(200000, (kMaxFile - one.size()) / perScan));
        add("scan_start",
            entropy == Entropy::Huffman ? "huffman_refinements_with_tables" : "arith_refinements",
            ScansWithTables(scans + 1, entropy), one, scans);
    }

    // The box's output rows of small pictures, the whole load per iMCU row of the box (7 of
    // 16 rows for 4:2:0, 13 of 8 for 4:4:4 and grey).
    const QSize narrow(128, kRows);
    add("output_imcu_row", "plain_420", samples::EncodeScans(Plain(narrow), Colour::Rgb, colour),
        {}, 7);
    add("output_imcu_row", "plain_444",
        samples::EncodeScans(Plain(narrow), Colour::Rgb, colour, 95, Entropy::Huffman, 0,
                             Sampling::Full),
        {}, 13);
    add("output_imcu_row", "noise_420",
        samples::EncodeScans(samples::Noise(narrow), Colour::Rgb, colour), {}, 7);
    add("output_imcu_row", "progressive_dc_only_420_smoothed",
        samples::EncodeScans(samples::Noise(narrow), Colour::Rgb, {Scan{{0, 1, 2}, 0, 0, 0, 0}}),
        {}, 7);
    add("output_imcu_row", "cmyk_noise",
        samples::EncodeScans(samples::Noise(narrow), Colour::Cmyk, {Scan{{0, 1, 2, 3}}}), {}, 13);
    return cases;
}

std::string LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readLine().trimmed().toStdString();
}

struct StepResult {
    double median = 0;
    double largest = 0;
    std::string outcome;
};

constexpr int kRuns = 5;

StepResult MeasureStep(const StepCase& step, const QString& scratch) {
    StepResult result;
    std::vector<double> perUnit;
    if (step.fresh) {
        const std::string path = QDir(scratch).filePath(QStringLiteral("fresh.jpg")).toStdString();
        QFile out(QString::fromStdString(path));
        if (!out.open(QIODevice::WriteOnly) || out.write(step.flood) != step.flood.size())
            return result;
        out.close();
        for (int run = 0; run < kRuns; ++run) {
            const FirstLoadResult child = FirstLoadInChild(path, true);
            result.outcome = child.known ? child.outcome : "child failed";
            perUnit.push_back(static_cast<double>(child.firstNs - child.againNs) / step.units);
        }
    } else {
        result.outcome = Describe(LoadUnbounded(step.flood)); // also warms up
        if (!step.base.isEmpty())
            LoadUnbounded(step.base);
        for (int run = 0; run < kRuns; ++run) {
            const long long flood = LoadUnbounded(step.flood).cpuNs;
            const long long base = step.base.isEmpty() ? 0 : LoadUnbounded(step.base).cpuNs;
            perUnit.push_back(static_cast<double>(flood - base) / step.units);
        }
    }
    result.median = Median(perUnit);
    result.largest = *std::max_element(perUnit.begin(), perUnit.end());
    return result;
}

// Measures every Step case and prints each, then the table of kinds.
void PrintWeights() {
    QTemporaryDir scratch;
    std::printf("load before: %s\n", LoadAverage().c_str());
    std::fflush(stdout);
    struct Worst {
        std::string name;
        StepResult result;
    };
    std::map<std::string, Worst> worst;
    // A missing restart per MCU, for MCUs of one block and of three.
    std::map<int, Worst> restartByBlocks;
    for (const StepCase& step : StepCases()) {
        const StepResult r = MeasureStep(step, scratch.path());
        std::printf("Step/%s/%s: ns_per_unit median %.3f, largest %.3f (units %.0f, file %.1f "
                    "KiB, base %.1f KiB, %s)\n",
                    step.kind.c_str(), step.name.c_str(), r.median, r.largest, step.units,
                    static_cast<double>(step.flood.size()) / 1024,
                    static_cast<double>(step.base.size()) / 1024, r.outcome.c_str());
        std::fflush(stdout);
        if (r.largest > worst[step.kind].result.largest || worst[step.kind].name.empty())
            worst[step.kind] = {step.name, r};
        if (step.mcuBlocks > 0 && r.largest > restartByBlocks[step.mcuBlocks].result.largest)
            restartByBlocks[step.mcuBlocks] = {step.name, r};
    }
    std::printf("load after: %s\n", LoadAverage().c_str());
    // r(n) = restart + n * block, from the worst MCUs of 1 and of 3 blocks.
    if (restartByBlocks.count(1) != 0 && restartByBlocks.count(3) != 0) {
        const StepResult& one = restartByBlocks[1].result;
        const StepResult& three = restartByBlocks[3].result;
        const auto block = [](double r1, double r3) {
            return std::max(0.0, (r3 - r1) / 2);
        };
        StepResult perBlock{block(one.median, three.median), block(one.largest, three.largest), ""};
        StepResult perRestart{one.median - perBlock.median, one.largest - perBlock.largest, ""};
        const std::string from = restartByBlocks[1].name + " and " + restartByBlocks[3].name;
        std::printf("huffman_restart solved from %s: restart %.3f / %.3f ns, block %.3f / %.3f "
                    "ns (median / largest)\n",
                    from.c_str(), perRestart.median, perRestart.largest, perBlock.median,
                    perBlock.largest);
        // A restart costs at least what one whose MCUs are passed costs.
        if (perRestart.largest > worst["huffman_restart"].result.largest)
            worst["huffman_restart"] = {"solved from " + from, perRestart};
        worst["huffman_restart_block"] = {"solved from " + from, perBlock};
    }
    std::printf("\nkind | unit | ns median | ns largest | case\n");
    for (const auto& [kind, w] : worst)
        std::printf("%s | %s | %.3f | %.3f | %s\n", kind.c_str(), UnitOfKind().at(kind).c_str(),
                    w.result.median, w.result.largest, w.name.c_str());
}

// --- the cases of one update --------------------------------------------------------------

struct Case {
    std::string name;
    QByteArray bytes;
    long long sparseSize = 0; // instead of bytes: a file of this size that holds no data
};

std::vector<Case> MakeCases(const QByteArray& moon) {
    const QByteArray small = samples::Encode(samples::Noise({16, 16}));
    std::vector<Case> cases;
    cases.push_back({"moon_picture", moon});
    // Every step flood at its largest.
    for (StepCase& step : StepCases())
        cases.push_back({"step_" + step.kind + "_" + step.name, std::move(step.flood)});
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
    // The same, narrower (rows of 50 to 215 blocks): within the step limit for arithmetic
    // coding too, they draw at what their content costs.
    cases.push_back(
        {"maximal_blocks_huffman_narrow", samples::MaximalBlocks({1720, 104}, Entropy::Huffman)});
    cases.push_back({"maximal_blocks_long_codes_narrow",
                     samples::MaximalBlocks({848, 104}, Entropy::LongHuffmanCodes)});
    cases.push_back({"maximal_blocks_arithmetic_narrow",
                     samples::MaximalBlocks({400, 104}, Entropy::Arithmetic)});
    cases.push_back({"ones_blocks_arithmetic_narrow",
                     samples::UniformBlocks({400, 104}, Entropy::Arithmetic, 1)});
    cases.push_back({"noise_arithmetic_narrow",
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
    // Progressive headers that claim more rows than the data holds, at widths whose
    // coefficients for the rows the box needs stay under the cap.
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

void MeasureUpdate(benchmark::State& state, const std::string& path, long long fileBytes) {
    Outcome outcome;
    const double peak = PeakExtraMiB([&] { outcome = LoadPath(path); }); // outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadPath(path));
    state.counters["file_KiB"] = static_cast<double>(fileBytes) / 1024;
    state.counters["drawn"] = outcome.drawn;
    state.counters["peak_extra_MiB"] = peak;
    state.SetLabel(Describe(outcome));
}

// --- replay -------------------------------------------------------------------------------

constexpr double kUpdateLimitMs = 20;
constexpr double kMemoryLimitMiB = 64;
constexpr double kMustDrawMs = 5;

struct FolderWorst {
    std::string name = "(none)";
    double value = 0;
    void offer(const std::string& file, double v) {
        if (v > value)
            *this = {file, v};
    }
};

// Replays each file of the folder; adds to `failures` each reason for a non-zero exit.
bool ReplayFolder(const QString& folder, const std::string& moonPath,
                  std::vector<std::string>& failures) {
    const QDir dir(folder);
    QTemporaryDir work;
    if (!dir.exists() || !work.isValid()) {
        std::fprintf(stderr, "picture_bench: no folder %s\n", qPrintable(folder));
        return false;
    }
    constexpr int kUpdates = 21;
    constexpr int kUnboundedRuns = 5;
    const std::string path =
        QDir(work.path()).filePath(QStringLiteral("picture.jpg")).toStdString();
    FolderWorst worstMedian, worstMax, worstFirst, worstPeak;
    int files = 0;
    int drawn = 0;
    std::vector<std::string> cheapRefused;
    const std::string family = folder.toStdString();
    std::printf("folder %s (load %s)\n", family.c_str(), LoadAverage().c_str());
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::Name)) {
        QFile::remove(QString::fromStdString(path));
        if (!QFile::copy(entry.filePath(), QString::fromStdString(path)))
            continue;
        const std::string name = entry.fileName().toStdString();
        std::vector<double> times;
        Outcome update;
        int drawnUpdates = 0;
        int refusedUpdates = 0;
        bool refusedForTime = false;
        for (int i = 0; i < kUpdates; ++i) {
            LoadPath(moonPath);
            update = LoadPath(path);
            drawnUpdates += update.drawn ? 1 : 0;
            refusedUpdates += Refused(update) ? 1 : 0;
            refusedForTime = refusedForTime || update.refusal == Refusal::Time;
            times.push_back(static_cast<double>(update.cpuNs) / 1e6);
        }
        LoadPath(moonPath);
        const double peak = PeakExtraMiB([&] { LoadPath(path); });
        const FirstLoadResult first = FirstLoadInChild(path, false);
        std::vector<double> unbounded;
        for (int i = 0; i < kUnboundedRuns; ++i)
            unbounded.push_back(
                static_cast<double>(
                    LoadPath(path, JpegPicture::Bound::Unbounded, ThreadCpuNs).cpuNs) /
                1e6);
        const double median = Median(times);
        const double largest = *std::max_element(times.begin(), times.end());
        const double firstMs = static_cast<double>(first.firstNs) / 1e6;
        const double unboundedMs = Median(unbounded);
        std::printf(
            "%s: median %.3f ms, max %.3f ms per update (process CPU), first load %.3f ms "
            "(%s), unbounded median %.3f ms (thread CPU), %s, drawn in %d and refused in %d "
            "of %d updates, peak extra %.1f MiB\n",
            name.c_str(), median, largest, firstMs,
            first.known ? first.outcome.c_str() : "child failed", unboundedMs,
            Describe(update).c_str(), drawnUpdates, refusedUpdates, kUpdates, peak);
        ++files;
        drawn += update.drawn ? 1 : 0;
        worstMedian.offer(name, median);
        worstMax.offer(name, largest);
        worstFirst.offer(name, firstMs);
        worstPeak.offer(name, peak);
        const std::string where = family + "/" + name;
        if (peak > kMemoryLimitMiB)
            failures.push_back(where + ": peak extra memory " + std::to_string(peak) + " MiB");
        if (drawnUpdates > 0 && largest > kUpdateLimitMs)
            failures.push_back(where + ": drawn, an update took " + std::to_string(largest) +
                               " ms");
        if (first.known && first.refusal == Refusal::None && first.outcome == "drawn" &&
            firstMs > kUpdateLimitMs)
            failures.push_back(where + ": drawn, its first load took " + std::to_string(firstMs) +
                               " ms");
        if (!first.known)
            failures.push_back(where + ": the first load's child failed");
        // A cheap picture refused by its geometry (a step's worst case, the coefficient
        // buffer) is the README's rule, the same every time; refused for its time, it would
        // depend on the machine.
        const bool refused = refusedUpdates > 0 || (first.known && first.refusal != Refusal::None);
        refusedForTime = refusedForTime || (first.known && first.refusal == Refusal::Time);
        if (refused && unboundedMs <= kMustDrawMs) {
            cheapRefused.push_back(name + " (" + Describe(update) + ", unbounded " +
                                   std::to_string(unboundedMs) + " ms)");
            if (refusedForTime)
                failures.push_back(where + ": refused for its time, libjpeg alone takes " +
                                   std::to_string(unboundedMs) + " ms");
        }
    }
    std::printf("files: %d, drawn: %d\n", files, drawn);
    std::printf("worst median: %s %.3f ms per update\n", worstMedian.name.c_str(),
                worstMedian.value);
    std::printf("worst max: %s %.3f ms per update\n", worstMax.name.c_str(), worstMax.value);
    std::printf("worst first load: %s %.3f ms\n", worstFirst.name.c_str(), worstFirst.value);
    std::printf("peak extra memory: %s %.1f MiB\n", worstPeak.name.c_str(), worstPeak.value);
    std::printf("refused though libjpeg alone takes at most %.0f ms: %zu\n", kMustDrawMs,
                cheapRefused.size());
    for (const std::string& file : cheapRefused)
        std::printf("    %s\n", file.c_str());
    std::fflush(stdout);
    return true;
}

int Replay(const std::vector<QString>& folders, const std::string& moonPath) {
    std::vector<std::string> failures;
    for (const QString& folder : folders)
        if (!ReplayFolder(folder, moonPath, failures))
            return EXIT_FAILURE;
    for (const std::string& failure : failures)
        std::printf("FAIL %s\n", failure.c_str());
    return failures.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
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
    if (argc >= 3 && std::strcmp(argv[1], "--first-load") == 0)
        return FirstLoad(argv[2], argc >= 4 && std::strcmp(argv[3], "--unbounded") == 0);
    const std::string moonPath = LUNIVAR_SOURCE_DIR "/images/moonphase12.jpg";
    QFile moonFile(QString::fromStdString(moonPath));
    if (!moonFile.open(QIODevice::ReadOnly))
        return EXIT_FAILURE;
    const QByteArray moon = moonFile.readAll();
    if (argc >= 3 && std::strcmp(argv[1], "--replay") == 0) {
        std::vector<QString> folders;
        for (int i = 2; i < argc; ++i)
            folders.push_back(QString::fromLocal8Bit(argv[i]));
        return Replay(folders, moonPath);
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-cases") == 0)
        return WriteCases(QString::fromLocal8Bit(argv[2]), moon);
    if (argc == 2 && std::strcmp(argv[1], "--weights") == 0) {
        PrintWeights();
        return EXIT_SUCCESS;
    }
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
    malloc_trim(0);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintWeights();
    return EXIT_SUCCESS;
}
