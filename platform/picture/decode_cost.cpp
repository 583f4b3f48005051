// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_cost.h"

#include <ctime>

namespace lunivar::platform::picture {

namespace {

// The worst cost of each kind of work inside an iMCU row, in ns of the thread's CPU time
// on this machine, each from the bench/picture_bench case named beside it (Step/...), which
// floods that kind and nothing else, rounded up.

// A block of a Huffman-coded scan that reads no data of its own: inside an end-of-band run,
// after the scan's data ran out, or a DC scan's block (Step/huffman_block_pass).
constexpr long long kHuffmanBlockNs = 40;
// A band position a Huffman refinement scan looks at in a block, whether or not it has a
// coefficient there (Step/huffman_refine_position).
constexpr long long kHuffmanRefinePositionNs = 3;
// A restart whose marker is missing: the search and the resynchronisation, the warning, and
// the MCU after it, decoded from the zero bits libjpeg makes up, every coefficient present
// (Step/huffman_restart_block per block of the MCU, Step/huffman_restart per restart).
constexpr long long kHuffmanRestartNs = 400;
constexpr long long kHuffmanZeroBitsBlockNs = 500;
// An arithmetic-coded block: every decision the coding allows it, as many as 64
// coefficients at the largest magnitude take, which a few bytes can carry
// (Step/arith_block).
constexpr long long kArithmeticBlockNs = 12000;
// An arithmetic restart: its statistics reset (Step/arith_restart).
constexpr long long kArithmeticRestartNs = 1000;
// A block of a coefficient buffer touched for the first time: 128 bytes of fresh pages
// (Step/buffer_block).
constexpr long long kBufferBlockNs = 100;
// A byte handed to libjpeg, the costliest kind: Huffman data packing the most symbols into
// a byte, marker segments, bytes skipped to the next marker (Step/byte_*).
constexpr long long kByteNs = 30;
// A scan started, its Huffman or arithmetic tables built (Step/scan_start).
constexpr long long kScanStartNs = 30000;
// The rows of an iMCU row made for the box: transform, upsampling and colour for the
// columns the box reads, at most 32 rows (Step/output_rows).
constexpr long long kOutputIMCURowNs = 200000;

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
