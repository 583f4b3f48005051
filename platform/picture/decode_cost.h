// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a picture's decode may cost, and every reason a picture is refused for its cost.
//
// The bound. A load, from opening the file to the last row of the box, takes at most
// kUpdateBudgetNs of the thread's CPU time (user and system), whatever the file holds:
//
// 1. Everything the load does runs in steps, and between two steps it asks between():
//    - the file read into memory, kFileChunkBytes at a time;
//    - each chunk of at most kChunkBytes that the source hands libjpeg, with whatever
//      libjpeg does with those bytes: marker segments read or skipped, bytes skipped to the
//      next marker, entropy-coded data decoded;
//    - each call into libjpeg's input, which reads markers up to the next scan (and starts
//      it: its tables) or decodes one iMCU row of a scan, with its blocks, its restarts and
//      their resynchronisation, its warnings and the coefficient buffer's rows it touches
//      for the first time;
//    - each output row (in a file of one scan, a row may first decode the next iMCU row);
//    - the skip past the data of a scan cut short, at most the file once over;
//    - each warning libjpeg emits.
// 2. between() reads the thread's CPU clock at least once every kRecheckNs of wall time
//    (one thread cannot use more CPU time than the wall time that passes), and stops the
//    load once kStopAfterNs is spent. A stop is a refusal: the caller gets "Cannot open
//    file", the previous picture stays.
// 3. No step costs more than kMaxStepNs. Steps made of bytes cost at most kChunkBytes or
//    kFileChunkBytes of the costliest bytes. An iMCU row costs at most what its blocks,
//    restarts and buffer rows cost on the worst content for each (WorstRowCost), which the
//    scan's geometry fixes before its first row is decoded: a scan whose worst row could
//    cost more is refused before it runs (admitScan), the same way every time.
// 4. So a load ends by kStopAfterNs + kRecheckNs + kMaxStepNs = 19.1 ms. What comes before
//    the first step (the file opened) takes microseconds; what follows the last (libjpeg's
//    memory given back, the box handed over) took at most 0.34 ms, for the 3 MiB buffer of
//    a 65,500 x 8 progressive strip, and the buffer's cap keeps it near that: within the
//    0.9 ms left of kUpdateBudgetNs.
//
// The memory a load adds is bounded too: the file (kMaxFileSize), libjpeg's coefficient
// buffer for a file of several scans (admitCoefficients), and libjpeg's sample rows, which
// the picture's width bounds and of which the crop touches only the box's columns. The
// largest peak measured over every replayed file was 4.1 MiB, a buffer at its cap.
//
// The worst cost of each kind of work in a step is measured by a case of bench/picture_bench
// that floods that kind (Step/...), and written beside its weight in decode_cost.cpp with its
// unit.
#pragma once

#include <cstddef>

namespace lunivar::platform::picture {

// Why a picture was refused for its cost.
enum class Refusal {
    None,
    Step,   // one iMCU row of a scan could cost more than a step may
    Memory, // the coefficient buffer, or libjpeg's memory, would pass its cap
    Time,   // the CPU time of the load passed kStopAfterNs
};

constexpr long long kUpdateBudgetNs = 20'000'000;
constexpr long long kStopAfterNs = 15'000'000;
constexpr long long kMaxStepNs = 4'000'000;
constexpr long long kRecheckNs = 100'000;
// A picture that costs at most this is decided the same way every time: three times that is
// still short of kStopAfterNs, more than a loaded machine or the sanitizers add to the CPU
// time of the same work.
constexpr long long kSameAnswerNs = 5'000'000;

// A chunk of the file as the source hands it to libjpeg, and as it is read from the file.
constexpr std::size_t kChunkBytes = 4096;
constexpr std::size_t kFileChunkBytes = 256 * 1024;

// The coefficient buffer of a file of several scans (blocks of 128 bytes, for the rows the
// box needs): 4 MiB, at most 4 ms of fresh pages here (kBufferBlockNs), so that a first load
// costs little more than later ones.
constexpr std::size_t kMaxCoefficientBytes = 4u << 20;
// libjpeg's own max_memory_to_use: it refuses a coefficient buffer that would take its
// memory past this, so that a miscount of ours in CoefficientBytes stays bounded too.
constexpr long kMaxDecoderBytes = 48L << 20;

// One scan as far as its cost goes: what one iMCU row of it decodes.
struct ScanShape {
    long long blocksPerRow = 0; // blocks of one iMCU row
    long long mcusPerRow = 0;   // MCUs of one iMCU row
    int blocksPerMcu = 1;
    unsigned restartInterval = 0; // MCUs between restarts, 0 for none
    bool arithmetic = false;
    bool refinement = false; // an AC scan refining coefficients of earlier scans
    int band = 64;           // coefficients each block has in the scan
    bool intoBuffer = false; // into the coefficient buffer of a file of several scans
};

// The most one iMCU row of the scan can cost, in ns, with its share of the bytes read
// while it runs (a chunk) and the start of its scan.
long long WorstRowCost(const ScanShape& scan);

// Decides, for one load, whether it may go on; reads the clock from its construction.
class DecodeBudget {
public:
    enum class Mode {
        Enforced,
        Unbounded, // decides nothing: for measuring what a picture costs without the bound
    };
    explicit DecodeBudget(Mode mode = Mode::Enforced);

    // Whether the scan's rows may be decoded: its worst row fits in a step.
    bool admitScan(const ScanShape& scan);
    // Whether a coefficient buffer of that many bytes may be made.
    bool admitCoefficients(std::size_t bytes);
    // libjpeg's memory manager ran out of its max_memory_to_use.
    void refuseMemory();
    // Whether the load may go on at the end of a step: false once the CPU time is spent.
    bool between();

    Refusal refusal() const { return refusal_; }
    // The thread's CPU time since construction, in ns (reads the clock).
    long long spentNs() const;

private:
    bool refuse(Refusal why);

    Mode mode_;
    long long cpuStart_;
    long long cpuAtCheck_;
    long long wallAtCheck_;
    Refusal refusal_ = Refusal::None;
};

} // namespace lunivar::platform::picture
