// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_cost.h"

#include <ctime>

namespace lunivar::platform::picture {

namespace {

// The worst cost of each kind of work inside a step, in ns of the thread's CPU time on this
// machine. Each comes from the bench/picture_bench case named beside it, which floods that
// kind of work and nothing else, loaded through the loader without its bound (so that the
// loader's own work is in it): the largest of its runs, rounded up.

// A block of a Huffman-coded scan, with or without data of its own: inside an end-of-band
// run, after the scan's data ran out, a DC scan's block, 7.2 ns
// (Step/huffman_block_pass/end_of_band_runs); a sequential block with data at the fewest bits,
// 15.2 ns with its bytes (.../sequential_plain_blocks). Its bytes are counted again by
// kByteNs.
constexpr long long kHuffmanBlockNs = 16;
// A band position a Huffman refinement scan looks at in a block with no coefficient there:
// 0.88 ns (Step/huffman_refine_position/zero_history). A coefficient there reads a
// correction bit, paid by its bytes: 4.8 ns a position where every one has one
// (.../noise_history), 31 ns a byte.
constexpr long long kHuffmanRefinePositionNs = 1;
// A restart whose marker is missing or whose interval is empty: the search, the
// resynchronisation and the warning, 405 ns (Step/huffman_restart/
// sequential_444_empty_intervals). The MCU after it may be decoded from zero bits, every
// coefficient present: at most a dense block's cost, 320 ns (Step/byte/huffman_magnitude_1,
// 16 bytes of 20 ns to a block).
constexpr long long kHuffmanRestartNs = 420;
constexpr long long kHuffmanZeroBitsBlockNs = 320;
// An arithmetic-coded block: every decision the coding allows it, which a few bytes can
// carry, so that its bytes bound nothing: 7.8 ns in most runs, 12.4 us in one made after
// other floods in the same process (Step/arith_block/noise_grey_q100, .../maximal_blocks).
constexpr long long kArithmeticBlockNs = 12'500;
// An arithmetic restart, its statistics reset: 300 ns, 400 ns in the slower run
// (Step/arith_restart/colour_444_interval_1).
constexpr long long kArithmeticRestartNs = 500;
// A block of a coefficient buffer touched for the first time: 128 bytes of fresh pages,
// 111 ns, 3.5 us a 4 KiB page (Step/buffer_block/progressive_grey_65496x32, a buffer just
// under its cap, its first load in a fresh process less a later one).
constexpr long long kBufferBlockNs = 125;
// A byte handed to libjpeg, the costliest kind: correction bits of a refinement, 31 ns
// (above); Huffman data with the most symbols to a byte, 20 ns (Step/byte/
// huffman_magnitude_1); restart markers between segments, 17 ns; a junk byte before each
// segment, 13 ns (Step/byte/*).
constexpr long long kByteNs = 40;
// A scan started, its Huffman or arithmetic tables built: 2.6 us
// (Step/scan_start/huffman_refinements_with_tables, .../arith_refinements).
constexpr long long kScanStartNs = 3'000;
// The rows of an iMCU row made for the box: transform, smoothing, upsampling and colour for
// the columns the box reads, 28 us at most (Step/output_imcu_row/noise_420, .../cmyk_noise).
constexpr long long kOutputIMCURowNs = 30'000;

long long ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long long WallNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now); // from the vDSO: 30 ns, against 1 us for CPU time
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

long long WorstRowCost(const ScanShape& scan) {
    long long perBlock = scan.arithmetic ? kArithmeticBlockNs : kHuffmanBlockNs;
    if (scan.refinement && !scan.arithmetic)
        perBlock += scan.band * kHuffmanRefinePositionNs;
    if (scan.intoBuffer)
        perBlock += kBufferBlockNs;
    long long restarts = 0;
    if (scan.restartInterval > 0)
        restarts = (scan.mcusPerRow + scan.restartInterval - 1) / scan.restartInterval + 1;
    const long long perRestart =
        scan.arithmetic ? kArithmeticRestartNs
                        : kHuffmanRestartNs + scan.blocksPerMcu * kHuffmanZeroBitsBlockNs;
    return scan.blocksPerRow * perBlock + restarts * perRestart +
           static_cast<long long>(kChunkBytes) * kByteNs + kScanStartNs + kOutputIMCURowNs;
}

DecodeBudget::DecodeBudget(Mode mode)
    : mode_(mode)
    , cpuStart_(ThreadCpuNs())
    , cpuAtCheck_(cpuStart_)
    , wallAtCheck_(WallNs()) {}

bool DecodeBudget::refuse(Refusal why) {
    if (mode_ == Mode::Unbounded)
        return true;
    if (refusal_ == Refusal::None)
        refusal_ = why;
    return false;
}

bool DecodeBudget::admitScan(const ScanShape& scan) {
    return WorstRowCost(scan) <= kMaxStepNs || refuse(Refusal::Step);
}

bool DecodeBudget::admitCoefficients(std::size_t bytes) {
    return bytes <= kMaxCoefficientBytes || refuse(Refusal::Memory);
}

void DecodeBudget::refuseMemory() {
    refuse(Refusal::Memory);
}

bool DecodeBudget::between() {
    if (refusal_ != Refusal::None)
        return false;
    const long long wall = WallNs();
    if (wall - wallAtCheck_ < kRecheckNs)
        return true;
    wallAtCheck_ = wall;
    cpuAtCheck_ = ThreadCpuNs();
    return cpuAtCheck_ - cpuStart_ <= kStopAfterNs || refuse(Refusal::Time);
}

long long DecodeBudget::spentNs() const {
    return ThreadCpuNs() - cpuStart_;
}

} // namespace lunivar::platform::picture
