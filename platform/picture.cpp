// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture.h"

#include <QString>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <cstring>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__clang__)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include <jerror.h>
#include <jpeglib.h>
// The entropy decoder's interface, which Debian's libjpeg-turbo installs with the public
// headers: the loader counts each MCU as it is decoded.
#include <jpegint.h>

namespace lunivar::platform {

namespace {

// --- what decoding costs ------------------------------------------------------------------
// Work is counted in nanoseconds of CPU time on the development machine, for what the data
// makes the decoder do as it decodes it: the loader looks at every block right after
// libjpeg has entropy-decoded it (the coefficients stay in a buffer of ours until the box
// is drawn) and counts its coefficients, the positions the decoder went through and the
// bits of the values, and charges each at its measured cost. Before an MCU is decoded or
// markers are read, what its blocks and bytes could cost at most must also fit under the
// budget plus kStepAllowance (see JpegPicture::kMaxDecodeWork), so that nothing can run far
// past it.
//
// The weights were fitted (a linear programme) to 1,415 legitimate pictures
// (testing/make_pictures.sh) and 61 crafted ones (bench/picture_bench's cases and the
// fuzzer's seeds), each timed as 7 loads through LoadFromFile with kept memory: the count
// to follow the legitimate ones' CPU time as closely as it can while staying above every
// crafted one's, then rounded up. Replayed (picture_bench --replay, a machine shared with
// other work), the count is 1.01 to 1.26 times the median CPU time for nine in ten of the
// generated pictures over 1 ms, and at least 1.17 times it for the crafted ones drawn.
// The arithmetic weights were fitted again the same way to the 535 arithmetic-coded
// generated pictures (smooth 16,000 x 200 strips among them) and 21 crafted ones, each timed
// as the middle of three medians of 7 loads (this machine's timings wander by up to 1.8
// times): the count at least 0.9 times every crafted one's time, so that one refused at the
// budget takes about 18 ms at most; 0.83 to 1.28 times it for the generated ones. Timed again
// later with MCUs charged in groups, on a machine busy with a fuzzer, the lowest crafted
// ratio was 0.76 (arithmetic refinement floods) and 0.80 for Huffman coding (a scan flood):
// refused at the budget after about 20 ms there.

// Reading: the file into the kept buffer, marker segments read and skipped, a scan's start.
constexpr long long kFileBytesPerWork = 4; // a byte copied from the page cache: 1/4 ns
constexpr long long kMarkerByteWork = 3;   // a byte of markers read: a flood of tiny segments
constexpr long long kSkipWork = 30;        // a marker segment skipped unread (APPn, COM)
constexpr long long kScanWork = 1000;      // a scan started, its tables built
// Memory the decoder takes (coefficient buffer, sample rows), per 64 bytes: 2 us a 4 KiB
// page. It is kept from load to load, where it costs a tenth of that; a page touched for the
// first time costs 13 us here, 2 to 6 us with the huge pages asked for. Charging 13 us would
// refuse pictures that libjpeg alone decodes in 8 ms (a 1,400 x 1,400 progressive photo
// needs 6 MiB); kMaxDecodeMemory bounds what the first load of a larger picture than any
// before can add: at most 8 MiB, 5 to 26 ms here.
constexpr long long kMemoryLineWork = 31;
// The output: a row of the box made from its blocks (transform, upsampling, colour).
constexpr long long kOutputRowWork = 300;

// Huffman coding. A block passed (in an end-of-band run, looking at its coefficients is most
// of it); a coefficient that a first scan decodes; a byte of coded data; in a refinement
// scan, two positions of the band (each is looked at in every block) and a coefficient with
// a correction bit or newly nonzero. Fitted again once MCUs were counted as decoded, so that a
// smooth 16,000 x 200 progressive strip at 4:2:0, which libjpeg alone decodes in 7.4 ms,
// draws: it counted 20.4 M, 7.9 M of it refinement positions, and now 15.7 M. The crafted
// Huffman-coded files still count at least 0.8 times their time.
constexpr long long kHuffmanBlockWork = 14;
constexpr long long kHuffmanCoefficientWork = 3;
constexpr long long kHuffmanByteWork = 3;
constexpr long long kHuffmanRefinePositionsPerWork = 2;
constexpr long long kHuffmanRefineCoefficientWork = 3;
// Arithmetic coding, where every decision costs a few nanoseconds when the model predicts it
// and several times that when it does not. Each byte of coded data carries about eight
// unpredicted decisions; well-predicted ones read next to nothing, so that bytes bound
// nothing. Per block passed (its DC value included); per zero coefficient of a first scan's
// band before its last nonzero one (a zero decision, 3.6 ns in a flood of them); per nonzero
// coefficient; per bit of a magnitude or of a DC difference; in a refinement scan, per
// position up to the last nonzero coefficient and per nonzero coefficient; per byte.
// Smooth content is mostly well-predicted zeros: a weight for every position alike, fitted
// to noise, counted a smooth 16,000 x 200 strip at 2.6 times its time.
constexpr long long kArithBlockWork = 38;
constexpr long long kArithZeroWork = 4;
constexpr long long kArithCoefficientWork = 13;
constexpr long long kArithBitWork = 6;
constexpr long long kArithRefinePositionWork = 10;
constexpr long long kArithRefineCoefficientWork = 1;
constexpr long long kArithByteWork = 66;
// A refinement scan also looks back over its band for the last nonzero coefficient of each
// block: over blocks with none, a 512 x 512 flood of 1,000 such scans took 59 ns a block,
// which 38 a block counted at 0.64 times its time. Two positions of the band a nanosecond.
constexpr long long kArithRefineBandPositionsPerWork = 2;
// The most a step can cost before its data is seen: per block, all 64 coefficients at the
// largest magnitude (15 bits); per byte of Huffman-coded data, four coefficients of a first
// scan (each takes two bits at least) or eight correction bits of a refinement.
constexpr int kMaxMagnitudeBits = 15;

// --- libjpeg, behind setjmp ---------------------------------------------------------------
// libjpeg reports errors through error_exit, which must not return. Ours longjmps back to
// the function that called setjmp; that function's frame holds nothing that is read after
// the jump, and it returns a code for its caller to throw. Everything libjpeg changes lives
// in a DecodeJob that the caller owns. No C++ exception ever crosses libjpeg's frames.

// Codes of our own, beside libjpeg's message codes, for the bounds we enforce.
constexpr int kScanLimitCode = -1;
constexpr int kWorkLimitCode = -2;
constexpr int kMemoryLimitCode = -3;

struct ErrorManager {
    jpeg_error_mgr pub; // first, so libjpeg's pointer is also ours
    std::jmp_buf jump;
    int code;
};

[[noreturn]] void StopWithCode(ErrorManager& manager, int code) {
    manager.code = code;
    std::longjmp(manager.jump, 1);
}

[[noreturn]] void ExitOnError(j_common_ptr cinfo) {
    StopWithCode(*reinterpret_cast<ErrorManager*>(cinfo->err), cinfo->err->msg_code);
}

// Warnings and traces go nowhere: a program with a window has no stderr to show.
void DiscardMessage(j_common_ptr) {}

// --- memory kept from load to load --------------------------------------------------------
// The decoder's large buffers come from chunks that stay mapped between loads: pages touched
// for the first time cost 13 us each here, which a 4 MiB coefficient buffer would pay on
// every update if glibc gave it back to the kernel after each load. New mappings ask for
// transparent huge pages: the first load of a 4 MiB marker flood took 8 to 14 ms with them,
// 21 ms without (MAP_POPULATE did not help: the first write to a page still paid). Under
// AddressSanitizer, what no load owns is poisoned and every block has a red zone after it.

#if defined(__SANITIZE_ADDRESS__)
#define LUNIVAR_PICTURE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUNIVAR_PICTURE_ASAN 1
#endif
#endif

#ifdef LUNIVAR_PICTURE_ASAN
void Poison(void* at, std::size_t size) {
    __asan_poison_memory_region(at, size);
}
void Unpoison(void* at, std::size_t size) {
    __asan_unpoison_memory_region(at, size);
}
constexpr std::size_t kRedZone = 64;
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
constexpr std::size_t kRedZone = 0;
#endif

constexpr std::size_t kAlignment = 64; // libjpeg's SIMD code wants 32
constexpr std::size_t kChunkGranule = 1 << 20;
// Kept between loads: what a load needs stays mapped up to this much.
constexpr std::size_t kMaxKept = 64u << 20;

void* MapKept(std::size_t size) {
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(at, size, MADV_HUGEPAGE);
#endif
    return at;
}

class KeptMemory {
public:
    KeptMemory() = default;
    KeptMemory(const KeptMemory&) = delete;
    KeptMemory& operator=(const KeptMemory&) = delete;
    ~KeptMemory() {
        for (int i = 0; i < count_; ++i)
            Unmap(chunks_[i]);
    }

    // A block of `size` bytes, aligned for libjpeg, valid until release(); nullptr when no
    // memory can be had.
    void* allocate(std::size_t size) {
        const std::size_t wanted = RoundUp(size + kRedZone, kAlignment);
        for (int i = 0; i < count_; ++i) {
            Chunk& chunk = chunks_[i];
            if (chunk.size - chunk.used >= wanted)
                return take(chunk, size, wanted);
        }
        if (count_ == kMaxChunks)
            return nullptr;
        const std::size_t chunkSize = RoundUp(wanted, kChunkGranule);
        void* base = MapKept(chunkSize);
        if (base == nullptr)
            return nullptr;
        Poison(base, chunkSize);
        chunks_[count_] = {static_cast<unsigned char*>(base), chunkSize, 0};
        return take(chunks_[count_++], size, wanted);
    }

    // Everything handed out is free again; beyond kMaxKept, the last chunks are unmapped.
    void release() {
        std::size_t kept = 0;
        int keep = 0;
        // No more than half the chunks, so that a load, which needs at most
        // kMaxDecodeMemory / kChunkGranule new ones, always finds room for them.
        for (; keep < count_ && keep < kMaxChunks / 2 && kept + chunks_[keep].size <= kMaxKept;
             ++keep)
            kept += chunks_[keep].size;
        for (int i = 0; i < count_; ++i) {
            if (i >= keep) {
                Unmap(chunks_[i]);
                continue;
            }
            Poison(chunks_[i].base, chunks_[i].used);
            chunks_[i].used = 0;
        }
        count_ = keep;
    }

private:
    struct Chunk {
        unsigned char* base;
        std::size_t size;
        std::size_t used;
    };
    static constexpr int kMaxChunks = 64;
    static_assert(JpegPicture::kMaxDecodeMemory / kChunkGranule < kMaxChunks / 2);

    static std::size_t RoundUp(std::size_t n, std::size_t m) { return (n + m - 1) / m * m; }
    // The sanitizer's shadow outlives the mapping: left poisoned, it would fault whoever maps
    // these addresses next (Qt and the X libraries do).
    static void Unmap(const Chunk& chunk) {
        Unpoison(chunk.base, chunk.size);
        ::munmap(chunk.base, chunk.size);
    }
    static void* take(Chunk& chunk, std::size_t size, std::size_t wanted) {
        unsigned char* at = chunk.base + chunk.used;
        chunk.used += wanted;
        Unpoison(at, size);
        return at;
    }

    Chunk chunks_[kMaxChunks] = {};
    int count_ = 0;
};

KeptMemory& DecoderMemory() {
    thread_local KeptMemory memory;
    return memory;
}

// A whole-picture coefficient buffer of one component, in memory of ours, so that the
// loader can see every block libjpeg decodes. A file of one scan has its blocks decoded and
// transformed an iMCU row at a time, each row read once: its buffer is a ring of
// kRingIMCURows iMCU rows, each zeroed as a new row comes into it. A file of several scans
// keeps the rows the box's output reads; every iMCU row below them is decoded into one
// shared iMCU row, as nothing reads those rows back but the next scan's decoder, whose
// coefficients there matter to nothing shown (each scan decodes the box's rows first).
struct BlockArray {
    JDIMENSION blocksPerRow;
    JDIMENSION rows;        // as requested: the whole picture
    JDIMENSION madeRows;    // rows that exist
    JDIMENSION keptRows;    // rows from the top that are the picture's own
    JDIMENSION rowsPerIMCU; // the component's v_samp_factor
    bool preZero;
    bool ring;
    long long newestIMCU;  // of a ring: the last iMCU row written into it, or -1
    JDIMENSION zeroedRows; // of a whole buffer: rows from the top zeroed so far
    JBLOCKARRAY rowStarts; // of a ring, madeRows pointers; else rows pointers
};

// libjpeg decodes an iMCU row when the output needs it and transforms it at once; the row
// before stays for a check that nothing reads it late.
constexpr JDIMENSION kRingIMCURows = 2;

// Where block row `row` of the picture lies in the array.
JBLOCKROW BlockRow(const BlockArray& array, JDIMENSION row) {
    if (!array.ring)
        return array.rowStarts[row];
    const JDIMENSION iMCU = row / array.rowsPerIMCU;
    return array.rowStarts[(iMCU % kRingIMCURows) * array.rowsPerIMCU + row % array.rowsPerIMCU];
}

constexpr int kMaxArrays = MAX_COMPONENTS;

// The decoder's memory manager with the image pool's large objects and block arrays taken
// over; libjpeg's own keeps its small objects.
struct WorkMonitor;

struct MemoryHooks {
    jpeg_memory_mgr original;
    WorkMonitor* monitor;
    BlockArray arrays[kMaxArrays];
    int arrayCount;
    std::size_t bytes;       // taken in this load
    bool oneScan;            // the file's blocks are read once, into rings
    JDIMENSION keptIMCURows; // else, the iMCU rows from the top that the output reads
};

// --- the count ----------------------------------------------------------------------------

// The decoder's work, kept within JpegPicture::kMaxDecodeWork. The loader drives the input
// itself, one step at a time (one iMCU row of one scan, or the markers up to the next scan).
// Each MCU is charged as soon as libjpeg has decoded it, from its blocks and the bytes read
// for it, and the markers after their step; before either, the most it can cost is checked.
// The source hands out the file a chunk at a time, so that nothing can read past that bound
// either. An MCU at a time, a row of 16,000 pixels of arithmetic coding, which could cost
// 120 ms at worst, is stopped within 0.2 ms of the budget instead of refused unread.
struct McuCounter;

struct WorkMonitor {
    jpeg_progress_mgr pub; // first, as above
    ErrorManager* manager;
    McuCounter* mcus;
    long long work;
    long long stepBound; // the most the step under way can cost, bytes apart
    long long byteBound; // the most a byte read in that step can cost
    int scan;            // where input stood at the last charge
    JDIMENSION row;
    unsigned long charged; // bytes read (not skipped) that the work includes
};

// The file, handed to libjpeg in chunks.
struct ChunkSource {
    jpeg_source_mgr pub; // first, as above
    const unsigned char* data;
    unsigned long size;
    unsigned long handedOut; // bytes given to libjpeg so far, counting skipped ones
    unsigned long skipped;   // of those, bytes skipped unread
    unsigned long padding;   // end-of-image markers given past the end of the file
    WorkMonitor* monitor;
};

MemoryHooks& HooksOf(j_common_ptr cinfo) {
    return *static_cast<MemoryHooks*>(cinfo->client_data);
}

// The limit a step's worst case is checked against.
constexpr long long kStepLimit = JpegPicture::kMaxDecodeWork + JpegPicture::kStepAllowance;

// Memory for the image pool, charged as it is taken.
void* TakeMemory(j_common_ptr cinfo, std::size_t size) {
    MemoryHooks& hooks = HooksOf(cinfo);
    WorkMonitor& monitor = *hooks.monitor;
    if (size > static_cast<std::size_t>(JpegPicture::kMaxDecodeMemory) ||
        hooks.bytes + size > static_cast<std::size_t>(JpegPicture::kMaxDecodeMemory))
        StopWithCode(*monitor.manager, kMemoryLimitCode);
    monitor.work += static_cast<long long>((size + 63) / 64) * kMemoryLineWork;
    if (monitor.work > JpegPicture::kMaxDecodeWork)
        StopWithCode(*monitor.manager, kWorkLimitCode);
    void* at = DecoderMemory().allocate(size);
    if (at == nullptr)
        StopWithCode(*monitor.manager, kMemoryLimitCode);
    hooks.bytes += size;
    return at;
}

void* AllocLarge(j_common_ptr cinfo, int pool, std::size_t size) {
    if (pool != JPOOL_IMAGE)
        return HooksOf(cinfo).original.alloc_large(cinfo, pool, size);
    return TakeMemory(cinfo, size);
}

// Rows of `bytesPerRow` (rounded up as libjpeg's own, for its SIMD code), contiguous.
template <typename Row>
Row* TakeRows(j_common_ptr cinfo, std::size_t bytesPerRow, JDIMENSION rows) {
    if (rows == 0 || bytesPerRow > static_cast<std::size_t>(JpegPicture::kMaxDecodeMemory))
        StopWithCode(*reinterpret_cast<ErrorManager*>(cinfo->err), kMemoryLimitCode);
    auto* starts = static_cast<Row*>(TakeMemory(cinfo, rows * sizeof(Row)));
    auto* at = static_cast<unsigned char*>(TakeMemory(cinfo, bytesPerRow * rows));
    for (JDIMENSION r = 0; r < rows; ++r)
        starts[r] = reinterpret_cast<Row>(at + r * bytesPerRow);
    return starts;
}

JSAMPARRAY AllocSampleRows(j_common_ptr cinfo, int pool, JDIMENSION perRow, JDIMENSION rows) {
    if (pool != JPOOL_IMAGE)
        return HooksOf(cinfo).original.alloc_sarray(cinfo, pool, perRow, rows);
    const std::size_t bytes = (static_cast<std::size_t>(perRow) * sizeof(JSAMPLE) + 63) / 64 * 64;
    return TakeRows<JSAMPROW>(cinfo, bytes, rows);
}

JBLOCKARRAY AllocBlockRows(j_common_ptr cinfo, int pool, JDIMENSION perRow, JDIMENSION rows) {
    if (pool != JPOOL_IMAGE)
        return HooksOf(cinfo).original.alloc_barray(cinfo, pool, perRow, rows);
    return TakeRows<JBLOCKROW>(cinfo, static_cast<std::size_t>(perRow) * sizeof(JBLOCK), rows);
}

jvirt_barray_ptr RequestBlockArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION perRow,
                                   JDIMENSION rows, JDIMENSION maxAccess) {
    MemoryHooks& hooks = HooksOf(cinfo);
    if (pool != JPOOL_IMAGE || hooks.arrayCount == kMaxArrays)
        return hooks.original.request_virt_barray(cinfo, pool, preZero, perRow, rows, maxAccess);
    BlockArray& array = hooks.arrays[hooks.arrayCount++];
    array = {perRow, rows, 0, 0, 1, preZero != 0, false, -1, 0, nullptr};
    return reinterpret_cast<jvirt_barray_ptr>(&array);
}

BlockArray* OurArray(MemoryHooks& hooks, jvirt_barray_ptr handle) {
    for (int i = 0; i < hooks.arrayCount; ++i)
        if (reinterpret_cast<jvirt_barray_ptr>(&hooks.arrays[i]) == handle)
            return &hooks.arrays[i];
    return nullptr;
}

void RealizeArrays(j_common_ptr cinfo) {
    MemoryHooks& hooks = HooksOf(cinfo);
    hooks.original.realize_virt_arrays(cinfo);
    const auto& dinfo = *reinterpret_cast<j_decompress_ptr>(cinfo);
    for (int i = 0; i < hooks.arrayCount; ++i) {
        BlockArray& array = hooks.arrays[i];
        if (array.rowStarts != nullptr)
            continue;
        array.madeRows = array.rows;
        array.keptRows = array.rows;
        if (i >= dinfo.num_components) {
            array.rowStarts = AllocBlockRows(cinfo, JPOOL_IMAGE, array.blocksPerRow, array.rows);
            continue;
        }
        array.rowsPerIMCU = static_cast<JDIMENSION>(dinfo.comp_info[i].v_samp_factor);
        if (hooks.oneScan) {
            array.ring = true;
            array.madeRows = kRingIMCURows * array.rowsPerIMCU;
            array.rowStarts =
                AllocBlockRows(cinfo, JPOOL_IMAGE, array.blocksPerRow, array.madeRows);
            continue;
        }
        // The kept rows, a whole number of iMCU rows, then the shared iMCU row.
        const JDIMENSION wanted = hooks.keptIMCURows * array.rowsPerIMCU;
        if (wanted + array.rowsPerIMCU < array.rows) {
            array.keptRows = wanted;
            array.madeRows = wanted + array.rowsPerIMCU;
        }
        const JBLOCKARRAY made =
            AllocBlockRows(cinfo, JPOOL_IMAGE, array.blocksPerRow, array.madeRows);
        if (array.keptRows == array.rows) {
            array.rowStarts = made;
            continue;
        }
        array.rowStarts =
            static_cast<JBLOCKARRAY>(TakeMemory(cinfo, array.rows * sizeof(JBLOCKROW)));
        for (JDIMENSION r = 0; r < array.rows; ++r)
            array.rowStarts[r] =
                made[r < array.keptRows ? r : array.keptRows + r % array.rowsPerIMCU];
        // Zeroed once, so that what the rows below decode to, and their count, depends on the
        // file alone and not on what this memory held before.
        std::memset(made[array.keptRows], 0,
                    static_cast<std::size_t>(array.blocksPerRow) * array.rowsPerIMCU *
                        sizeof(JBLOCK));
    }
}

JBLOCKARRAY AccessBlockArray(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION start,
                             JDIMENSION rows, boolean writable) {
    MemoryHooks& hooks = HooksOf(cinfo);
    BlockArray* array = OurArray(hooks, handle);
    if (array == nullptr)
        return hooks.original.access_virt_barray(cinfo, handle, start, rows, writable);
    if (array->rowStarts == nullptr)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (!array->ring) {
        if (start > array->rows || rows > array->rows - start)
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        // Zeroed as the first scan reaches them, as libjpeg's own buffer does: a picture
        // refused early has not touched all of its pages.
        const JDIMENSION end = std::min(start + rows, array->keptRows);
        if (array->preZero && end > array->zeroedRows) {
            std::memset(array->rowStarts[array->zeroedRows], 0,
                        static_cast<std::size_t>(array->blocksPerRow) * (end - array->zeroedRows) *
                            sizeof(JBLOCK));
            array->zeroedRows = end;
        }
        // A scan's decoder comes to a row below the kept ones: it starts from zeros there, as
        // a first scan does, and not from what the row above left, which would pile up
        // coefficients the refinement scans then read correction bits for (a 200 x 16,000
        // progressive strip counted three times its time).
        if (writable && start >= array->keptRows && array->keptRows < array->rows)
            std::memset(array->rowStarts[array->keptRows], 0,
                        static_cast<std::size_t>(array->blocksPerRow) * array->rowsPerIMCU *
                            sizeof(JBLOCK));
        return array->rowStarts + start;
    }
    // A ring is read and written an iMCU row at a time; a row is written once, when it is the
    // next one, and read while it is still in the ring.
    const long long iMCU = start / array->rowsPerIMCU;
    if (start % array->rowsPerIMCU != 0 || rows > array->rowsPerIMCU)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (writable && iMCU == array->newestIMCU + 1) {
        array->newestIMCU = iMCU;
        std::memset(BlockRow(*array, start), 0,
                    static_cast<std::size_t>(array->blocksPerRow) * array->rowsPerIMCU *
                        sizeof(JBLOCK));
    } else if (iMCU > array->newestIMCU || iMCU + kRingIMCURows <= array->newestIMCU) {
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    }
    return &array->rowStarts[(iMCU % kRingIMCURows) * array->rowsPerIMCU];
}

void ReleaseMemory(MemoryHooks& hooks) {
    if (hooks.bytes > 0 || hooks.arrayCount > 0)
        DecoderMemory().release();
    hooks.bytes = 0;
    hooks.arrayCount = 0;
}

void FreePool(j_common_ptr cinfo, int pool) {
    MemoryHooks& hooks = HooksOf(cinfo);
    hooks.original.free_pool(cinfo, pool);
    if (pool == JPOOL_IMAGE)
        ReleaseMemory(hooks);
}

void SelfDestruct(j_common_ptr cinfo) {
    MemoryHooks& hooks = HooksOf(cinfo);
    ReleaseMemory(hooks);
    hooks.original.self_destruct(cinfo);
}

void InstallMemoryHooks(jpeg_decompress_struct& cinfo, MemoryHooks& hooks) {
    hooks.original = *cinfo.mem;
    hooks.arrayCount = 0;
    hooks.bytes = 0;
    cinfo.client_data = &hooks;
    cinfo.mem->alloc_large = AllocLarge;
    cinfo.mem->alloc_sarray = AllocSampleRows;
    cinfo.mem->alloc_barray = AllocBlockRows;
    cinfo.mem->request_virt_barray = RequestBlockArray;
    cinfo.mem->realize_virt_arrays = RealizeArrays;
    cinfo.mem->access_virt_barray = AccessBlockArray;
    cinfo.mem->free_pool = FreePool;
    cinfo.mem->self_destruct = SelfDestruct;
}

// --- the source ---------------------------------------------------------------------------

// Bytes libjpeg has read so far, skipped ones apart.
unsigned long BytesRead(const ChunkSource& source) {
    return source.handedOut + source.padding -
           static_cast<unsigned long>(source.pub.bytes_in_buffer) - source.skipped;
}

constexpr unsigned long kChunk = 512; // small, so that a refusal comes close to the budget
const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};

void StartSource(j_decompress_ptr) {}
void EndSource(j_decompress_ptr) {}

// Gives the next chunk, once the step's bound with the bytes read so far and the whole of
// the chunk fits. Past the end, an end-of-image marker, as libjpeg's own memory source
// gives.
boolean FillChunk(j_decompress_ptr cinfo) {
    auto& source = *reinterpret_cast<ChunkSource*>(cinfo->src);
    WorkMonitor& monitor = *source.monitor;
    const unsigned long chunk = std::min(kChunk, source.size - source.handedOut);
    if (chunk == 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source.pub.next_input_byte = kEndOfImage;
        source.pub.bytes_in_buffer = sizeof kEndOfImage;
        source.padding += sizeof kEndOfImage;
        return TRUE;
    }
    const long long unpaid = static_cast<long long>(BytesRead(source) + chunk - monitor.charged);
    if (monitor.work + monitor.stepBound + unpaid * monitor.byteBound > kStepLimit)
        StopWithCode(*monitor.manager, kWorkLimitCode);
    source.pub.next_input_byte = source.data + source.handedOut;
    source.pub.bytes_in_buffer = chunk;
    source.handedOut += chunk;
    return TRUE;
}

// Marker segments that libjpeg does not keep are skipped without reading them.
void SkipBytes(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    auto& source = *reinterpret_cast<ChunkSource*>(cinfo->src);
    source.monitor->work += kSkipWork;
    auto wanted = static_cast<unsigned long>(count);
    const auto inBuffer = std::min<unsigned long>(wanted, source.pub.bytes_in_buffer);
    source.pub.next_input_byte += inBuffer;
    source.pub.bytes_in_buffer -= inBuffer;
    wanted -= inBuffer;
    const unsigned long beyond = std::min(wanted, source.size - source.handedOut);
    source.handedOut += beyond;
    source.skipped += inBuffer + beyond;
}

void InstallSource(jpeg_decompress_struct& cinfo, ChunkSource& source, const unsigned char* data,
                   unsigned long size, WorkMonitor& monitor) {
    if (size == 0) // as libjpeg's own memory source says it
        ERREXIT(&cinfo, JERR_INPUT_EMPTY);
    source.pub.init_source = StartSource;
    source.pub.fill_input_buffer = FillChunk;
    source.pub.skip_input_data = SkipBytes;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = EndSource;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    source.data = data;
    source.size = size;
    source.monitor = &monitor;
    cinfo.src = &source.pub;
}

// --- charging the steps -------------------------------------------------------------------

// The position in the block of each coefficient in coding (zigzag) order: the antidiagonals
// of the 8 x 8 block, walked alternately up and down.
constexpr std::array<int, DCTSIZE2> ZigzagToNatural() {
    std::array<int, DCTSIZE2> order{};
    int k = 0;
    for (int sum = 0; sum <= 2 * (DCTSIZE - 1); ++sum) {
        const int first = std::max(0, sum - (DCTSIZE - 1));
        const int last = std::min(sum, DCTSIZE - 1);
        for (int i = first; i <= last; ++i) {
            const int row = sum % 2 == 0 ? sum - i : i; // even diagonals go up
            order[static_cast<std::size_t>(k++)] = row * DCTSIZE + (sum - row);
        }
    }
    return order;
}
constexpr std::array<int, DCTSIZE2> kZigzag = ZigzagToNatural();
static_assert(kZigzag[1] == 1 && kZigzag[2] == DCTSIZE && kZigzag[63] == 63);

int BitLength(unsigned value) {
    return value == 0 ? 0 : 32 - __builtin_clz(value);
}

// The band and successive approximation of the scan being read. A sequential scan codes
// every coefficient at full precision whatever its header says: libjpeg only warns about
// other values there, which some baseline files carry.
struct ScanParameters {
    int ss;
    int se;
    int ah;
    int al;
};

ScanParameters ParametersOf(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode)
        return {0, DCTSIZE2 - 1, 0, 0};
    // libjpeg has checked them when the scan started; kept in range here all the same, as
    // they index tables.
    const int ss = std::clamp(cinfo.Ss, 0, DCTSIZE2 - 1);
    return {ss, std::clamp(cinfo.Se, ss, DCTSIZE2 - 1), cinfo.Ah, std::clamp(cinfo.Al, 0, 13)};
}

// What a step's blocks hold, counted over the scan's band.
struct BlockCounts {
    long long blocks = 0;
    long long coefficients = 0; // nonzero in the band
    long long positions = 0;    // arithmetic: from the band's start to its last nonzero one;
                                // Huffman refinement: the band
    long long bits = 0;         // of the magnitudes (arithmetic first scans)
};

// The band of a scan in the block's own order: for each position, its place in coding order
// when it is in the band, else 0; eight positions to a vector of the compiler's (SSE2 or
// NEON). Counting a block this way costs about 10 ns; a loop over the band in coding order
// cost 170 ns, four times what libjpeg takes to pass over a block in an end-of-band run.
using Lanes = std::int16_t __attribute__((vector_size(16)));
constexpr int kLanes = 8;

struct Band {
    Lanes rank[DCTSIZE2 / kLanes];
};

Band BandOf(int ss, int se) {
    std::int16_t ranks[DCTSIZE2] = {};
    for (int k = ss; k <= se; ++k)
        ranks[kZigzag[static_cast<std::size_t>(k)]] = static_cast<std::int16_t>(k);
    Band band;
    std::memcpy(band.rank, ranks, sizeof ranks);
    return band;
}

// Adds the nonzero coefficients of a block in the band to `count`, lane by lane: each lane
// takes at most eight a block, and the lanes are summed when the count is charged.
inline void AddNonzeroInBand(const JCOEF* block, const Band& band, Lanes& count) {
#pragma GCC unroll 8
    for (int j = 0; j < DCTSIZE2 / kLanes; ++j) {
        Lanes values;
        std::memcpy(&values, block + j * kLanes, sizeof values);
        count -= ((values != 0) & band.rank[j]) != 0;
    }
}

int SumOfLanes(const Lanes& lanes) {
    int sum = 0;
    for (int i = 0; i < kLanes; ++i)
        sum += lanes[i];
    return sum;
}

// The nonzero coefficients of a block in the band, and the coding-order place of its last
// one (0 when none).
std::pair<int, int> NonzeroAndLastInBand(const JCOEF* block, const Band& band) {
    Lanes count = {};
    Lanes last = {};
#pragma GCC unroll 8
    for (int j = 0; j < DCTSIZE2 / kLanes; ++j) {
        Lanes values;
        std::memcpy(&values, block + j * kLanes, sizeof values);
        const Lanes rank = (values != 0) & band.rank[j];
        count -= rank != 0;
        const Lanes greater = rank > last;
        last = (rank & greater) | (last & ~greater);
    }
    int lastRank = 0;
    for (int i = 0; i < kLanes; ++i)
        lastRank = std::max<int>(lastRank, last[i]);
    return {SumOfLanes(count), lastRank};
}

// What the scan under way needs to count a block, set when the scan starts.
// MCUs are charged in groups of this many (and at the end of each step), their Huffman
// coefficients summed lane by lane until then. Measured with callgrind over 8 loads of a
// 256 x 256 end-of-band flood: charging each MCU, 3,676 M instructions (1,735 M counting);
// in groups of 32, 2,257 M (846 M counting). A smooth 16,000 x 200 progressive strip:
// 1,685 M against 1,260 M.
constexpr int kMcusPerCharge = 32;

struct McuCounter {
    boolean (*decode)(j_decompress_ptr, JBLOCKROW*); // libjpeg's own, for this scan
    void (*startPass)(j_decompress_ptr);
    ScanParameters scan;
    Band band;
    JDIMENSION mcusDecoded; // in this scan
    // A DC value is coded as the difference from the one before; the count takes the
    // difference along each block row of each component, as the rows lie in the picture.
    int previousDc[MAX_COMPS_IN_SCAN][MAX_SAMP_FACTOR];
    // Decoded since the last charge.
    int pendingMcus;
    BlockCounts pending;
    Lanes pendingNonzero; // Huffman: nonzero coefficients in the band, by lane
};

// Counts one block of arithmetic coding as the scan under way left it.
void CountArithmeticBlock(const McuCounter& mcus, const JCOEF* block, int& previousDc,
                          BlockCounts& counts) {
    const ScanParameters& scan = mcus.scan;
    const bool firstScan = scan.ah == 0;
    counts.blocks += 1;
    if (scan.ss == 0 && firstScan) {
        const int dc = block[0] >> scan.al;
        counts.bits += BitLength(static_cast<unsigned>(std::abs(dc - previousDc)));
        previousDc = dc;
    }
    if (scan.se == 0)
        return;
    const int ss = std::max(scan.ss, 1);
    const auto [nonzero, lastNonzero] = NonzeroAndLastInBand(block, mcus.band);
    counts.coefficients += nonzero;
    counts.positions += nonzero > 0 ? lastNonzero - ss + 1 : 0;
    if (firstScan && nonzero > 0)
        for (int k = ss; k <= lastNonzero; ++k)
            counts.bits += BitLength(
                static_cast<unsigned>(std::abs(block[kZigzag[static_cast<std::size_t>(k)]])) >>
                scan.al);
}

// The AC positions of the scan's band (none for a DC scan).
long long BandLength(const ScanParameters& scan) {
    return scan.se == 0 ? 0 : scan.se - std::max(scan.ss, 1) + 1;
}

// The work of what a scan's step decoded.
long long WorkOfCounts(bool arithmetic, const ScanParameters& scan, const BlockCounts& counts,
                       long long bytes) {
    const bool firstScan = scan.ah == 0;
    const long long dcBlocks = scan.ss == 0 ? counts.blocks : 0;
    if (!arithmetic) {
        const long long base = counts.blocks * kHuffmanBlockWork + bytes * kHuffmanByteWork;
        if (firstScan)
            return base + (counts.coefficients + dcBlocks) * kHuffmanCoefficientWork;
        return base + counts.positions / kHuffmanRefinePositionsPerWork +
               (counts.coefficients + dcBlocks) * kHuffmanRefineCoefficientWork;
    }
    const long long base = counts.blocks * kArithBlockWork + bytes * kArithByteWork;
    if (firstScan)
        return base + (counts.positions - counts.coefficients) * kArithZeroWork +
               counts.coefficients * kArithCoefficientWork + counts.bits * kArithBitWork;
    return base + counts.blocks * BandLength(scan) / kArithRefineBandPositionsPerWork +
           (counts.positions + dcBlocks) * kArithRefinePositionWork +
           counts.coefficients * kArithRefineCoefficientWork;
}

// The most the blocks of a step can cost, whatever their data, and what each byte it reads
// can cost at most.
long long BoundOfBlocks(const jpeg_decompress_struct& cinfo, long long blocks) {
    BlockCounts worst;
    worst.blocks = blocks;
    const ScanParameters scan = ParametersOf(cinfo);
    const long long band = BandLength(scan);
    if (cinfo.arith_code) {
        worst.coefficients = blocks * band;
        worst.positions = worst.coefficients;
        worst.bits = (worst.coefficients + blocks) * kMaxMagnitudeBits;
    } else if (scan.ah != 0) {
        worst.positions = blocks * band;
    }
    return WorkOfCounts(cinfo.arith_code != 0, scan, worst, 0);
}

long long BoundOfByte(const jpeg_decompress_struct& cinfo) {
    if (cinfo.arith_code)
        return kArithByteWork;
    if (ParametersOf(cinfo).ah == 0)
        return kHuffmanByteWork + 4 * kHuffmanCoefficientWork;
    return kHuffmanByteWork + 8 * kHuffmanRefineCoefficientWork;
}

// Charges the MCUs decoded since the last charge, from their blocks as they were left and the
// bytes read for them, with the weights of their scan.
void ChargeMcus(const jpeg_decompress_struct& cinfo, WorkMonitor& monitor) {
    McuCounter& mcus = *monitor.mcus;
    if (mcus.pendingMcus == 0)
        return;
    BlockCounts& counts = mcus.pending;
    const ScanParameters& scan = mcus.scan;
    if (!cinfo.arith_code && scan.se != 0) {
        counts.coefficients = SumOfLanes(mcus.pendingNonzero);
        if (scan.ah != 0) // a refinement looks at every position of the band in every block
            counts.positions = counts.blocks * BandLength(scan);
    }
    const unsigned long read = BytesRead(*reinterpret_cast<const ChunkSource*>(cinfo.src));
    monitor.work += WorkOfCounts(cinfo.arith_code != 0, scan, counts,
                                 static_cast<long long>(read - monitor.charged));
    monitor.charged = read;
    counts = BlockCounts{};
    mcus.pendingNonzero = Lanes{};
    mcus.pendingMcus = 0;
    if (monitor.work > JpegPicture::kMaxDecodeWork)
        StopWithCode(*monitor.manager, kWorkLimitCode);
}

// Counts each MCU as soon as libjpeg has decoded it. The MCUs of a scan come row by row,
// left to right.
boolean CountedDecodeMcu(j_decompress_ptr cinfo, JBLOCKROW* blocks) {
    WorkMonitor& monitor = *HooksOf(reinterpret_cast<j_common_ptr>(cinfo)).monitor;
    McuCounter& mcus = *monitor.mcus;
    if (!mcus.decode(cinfo, blocks))
        return FALSE;
    if (blocks == nullptr) // a skip, which the loader never asks for
        return TRUE;
    const JDIMENSION column = mcus.mcusDecoded % cinfo->MCUs_per_row;
    ++mcus.mcusDecoded;
    if (!cinfo->arith_code) {
        // Huffman coding: the blocks, and their nonzero coefficients in the band.
        mcus.pending.blocks += cinfo->blocks_in_MCU;
        if (mcus.scan.se != 0)
            for (int b = 0; b < cinfo->blocks_in_MCU; ++b)
                AddNonzeroInBand(blocks[b][0], mcus.band, mcus.pendingNonzero);
    } else {
        int b = 0;
        for (int c = 0; c < cinfo->comps_in_scan; ++c) {
            const jpeg_component_info& component = *cinfo->cur_comp_info[c];
            for (int y = 0; y < component.MCU_height; ++y) {
                int& previousDc = mcus.previousDc[c][y];
                if (column == 0)
                    previousDc = 0;
                for (int x = 0; x < component.MCU_width; ++x)
                    CountArithmeticBlock(mcus, blocks[b++][0], previousDc, mcus.pending);
            }
        }
    }
    if (++mcus.pendingMcus == kMcusPerCharge)
        ChargeMcus(*cinfo, monitor);
    return TRUE;
}

// Takes over the entropy decoder of the scan under way, once libjpeg has set it up.
void CountScan(j_decompress_ptr cinfo, McuCounter& mcus) {
    // Progressive and arithmetic decoders choose a decoder for each scan; a sequential
    // Huffman one keeps the one it had, which is already ours.
    if (cinfo->entropy->decode_mcu != CountedDecodeMcu) {
        mcus.decode = cinfo->entropy->decode_mcu;
        cinfo->entropy->decode_mcu = CountedDecodeMcu;
    }
    mcus.scan = ParametersOf(*cinfo);
    mcus.band = BandOf(std::max(mcus.scan.ss, 1), mcus.scan.se);
    mcus.mcusDecoded = 0;
    mcus.pendingMcus = 0;
    mcus.pending = BlockCounts{};
    mcus.pendingNonzero = Lanes{};
}

void StartCountedScan(j_decompress_ptr cinfo) {
    WorkMonitor& monitor = *HooksOf(reinterpret_cast<j_common_ptr>(cinfo)).monitor;
    McuCounter& mcus = *monitor.mcus;
    ChargeMcus(*cinfo, monitor); // the scan before, with its weights (each step charges its own)
    mcus.startPass(cinfo);
    CountScan(cinfo, mcus);
}

// Counts every MCU from the scan under way on. False when this libjpeg has no entropy
// decoder to watch.
bool CountEveryMcu(j_decompress_ptr cinfo, McuCounter& mcus) {
    if (cinfo->entropy == nullptr || cinfo->entropy->decode_mcu == nullptr ||
        cinfo->entropy->start_pass == nullptr)
        return false;
    mcus.startPass = cinfo->entropy->start_pass;
    cinfo->entropy->start_pass = StartCountedScan;
    CountScan(cinfo, mcus);
    return true;
}

// Charges what input did since the last charge besides its MCUs: the bytes it read and the
// scan it started.
void ChargeSteps(const jpeg_decompress_struct& cinfo, WorkMonitor& monitor,
                 const ChunkSource& source) {
    ChargeMcus(cinfo, monitor);
    const unsigned long read = BytesRead(source);
    const auto bytes = static_cast<long long>(read - monitor.charged);
    monitor.charged = read;
    if (cinfo.input_scan_number != monitor.scan)
        monitor.work += kScanWork + bytes * kMarkerByteWork;
    else if (cinfo.input_iMCU_row > monitor.row)
        monitor.work +=
            WorkOfCounts(cinfo.arith_code != 0, monitor.mcus->scan, BlockCounts{}, bytes);
    else
        monitor.work += bytes * kMarkerByteWork;
    monitor.scan = cinfo.input_scan_number;
    monitor.row = cinfo.input_iMCU_row;
}

// Sets the bound of what input may do before the next charge: kMcusPerCharge MCUs of the
// scan under way, or the markers up to the next scan.
void BoundNextStep(const jpeg_decompress_struct& cinfo, WorkMonitor& monitor) {
    if (cinfo.input_scan_number > 0 && cinfo.input_iMCU_row < cinfo.total_iMCU_rows) {
        monitor.stepBound = BoundOfBlocks(cinfo, cinfo.blocks_in_MCU * kMcusPerCharge);
        monitor.byteBound = BoundOfByte(cinfo);
    } else {
        monitor.stepBound = kScanWork;
        monitor.byteBound = kMarkerByteWork;
    }
    if (monitor.work + monitor.stepBound > kStepLimit)
        StopWithCode(*monitor.manager, kWorkLimitCode);
}

// Everything libjpeg touches in one load, in storage the caller owns.
struct DecodeJob {
    jpeg_decompress_struct cinfo;
    ErrorManager manager;
    WorkMonitor monitor;
    ChunkSource source;
    MemoryHooks hooks;
    McuCounter mcus;
};

// One step of input, bounded before and charged after. Gives libjpeg's answer.
int ConsumeStep(DecodeJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    WorkMonitor& monitor = job.monitor;
    if (cinfo.input_scan_number > JpegPicture::kMaxScans)
        StopWithCode(job.manager, kScanLimitCode);
    BoundNextStep(cinfo, monitor);
    const int result = jpeg_consume_input(&cinfo);
    ChargeSteps(cinfo, monitor, job.source);
    if (monitor.work > JpegPicture::kMaxDecodeWork)
        StopWithCode(job.manager, kWorkLimitCode);
    return result;
}

// Called by libjpeg before each output row: charges any input that reading rows did (the
// loader reads ahead itself, so normally none) and the row.
void MonitorOutput(j_common_ptr common) {
    if (!common->is_decompressor)
        return;
    auto& cinfo = *reinterpret_cast<j_decompress_ptr>(common);
    auto& monitor = *reinterpret_cast<WorkMonitor*>(cinfo.progress);
    const auto& source = *reinterpret_cast<const ChunkSource*>(cinfo.src);
    ChargeSteps(cinfo, monitor, source);
    monitor.work += kOutputRowWork;
    BoundNextStep(cinfo, monitor);
    if (monitor.work > JpegPicture::kMaxDecodeWork)
        StopWithCode(*monitor.manager, kWorkLimitCode);
}

// Reads the header (all markers up to the first scan) of the file in memory. Gives 0 or
// the code of the error.
int ReadHeader(const unsigned char* data, unsigned long size, DecodeJob* job) noexcept {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->manager.pub);
    job->manager.pub.error_exit = ExitOnError;
    job->manager.pub.output_message = DiscardMessage;
    job->manager.code = 0;
    if (setjmp(job->manager.jump))
        return job->manager.code;
    WorkMonitor& monitor = job->monitor;
    monitor.manager = &job->manager;
    monitor.mcus = &job->mcus;
    monitor.stepBound = 0;
    monitor.byteBound = kMarkerByteWork;
    monitor.work = static_cast<long long>(size) / kFileBytesPerWork;
    jpeg_create_decompress(cinfo);
    job->hooks.monitor = &monitor;
    InstallMemoryHooks(*cinfo, job->hooks);
    InstallSource(*cinfo, job->source, data, size, monitor);
    jpeg_read_header(cinfo, TRUE);

    monitor.charged = BytesRead(job->source);
    monitor.scan = cinfo->input_scan_number;
    monitor.row = 0;
    monitor.work += static_cast<long long>(monitor.charged) * kMarkerByteWork + kScanWork;
    if (monitor.work > JpegPicture::kMaxDecodeWork)
        StopWithCode(job->manager, kWorkLimitCode);
    return 0;
}

struct DecodeTarget {
    unsigned char* pixels; // RGB888 rows
    std::ptrdiff_t stride;
    int width;  // columns wanted, from 0
    int height; // rows wanted, from 0
};

std::uint8_t Scale255(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// Decodes the top-left target.width x target.height pixels of the picture whose header
// ReadHeader read, exactly as a decode of the whole picture gives them, and stops. Gives 0
// or the code of the error.
int DecodeRegion(DecodeJob* job, const DecodeTarget* target) noexcept {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    if (setjmp(job->manager.jump))
        return job->manager.code;
    // CMYK is converted as djpeg converts it (libjpeg does not): the ink of each channel
    // scaled by K, for the inverted CMYK that Adobe and libjpeg write. Any other colour space
    // that libjpeg cannot turn into RGB is its own error.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    // Buffered-image mode puts every file's coefficients into a buffer of ours, where the
    // count sees them; the pixels are those of a plain decode.
    cinfo->buffered_image = TRUE;
    const bool oneScan = cinfo->comps_in_scan == cinfo->num_components && !cinfo->progressive_mode;
    const JDIMENSION rows =
        std::min<JDIMENSION>(static_cast<JDIMENSION>(target->height), cinfo->image_height);
    job->hooks.oneScan = oneScan;
    // The output reads the iMCU rows that hold the box's rows, the one after them for the
    // upsampler's context, and for block smoothing (done only where a progressive file
    // stops short of its last scans) one more: rows below only smooth that context row.
    const auto iMCUHeight = static_cast<JDIMENSION>(cinfo->max_v_samp_factor * DCTSIZE);
    job->hooks.keptIMCURows = (rows + iMCUHeight - 1) / iMCUHeight + 2;
    jpeg_start_decompress(cinfo);
    if (job->hooks.arrayCount != cinfo->num_components || !CountEveryMcu(cinfo, job->mcus))
        return JERR_NOT_COMPILED; // no coefficient buffer or decoder to count: not this libjpeg
    if (!oneScan)
        while (ConsumeStep(*job) != JPEG_REACHED_EOI) {
        }
    jpeg_start_output(cinfo, cinfo->input_scan_number);
    job->monitor.pub.progress_monitor = MonitorOutput;
    cinfo->progress = &job->monitor.pub;

    // Only the columns the box shows and those the upsampler reads beside them are made:
    // one iMCU column more, so that the box's last column is upsampled from the samples to
    // its right as in a decode of the whole width, not from a copy of its own.
    JDIMENSION xoffset = 0;
    const JDIMENSION copied =
        std::min<JDIMENSION>(static_cast<JDIMENSION>(target->width), cinfo->output_width);
    JDIMENSION columns = std::min<JDIMENSION>(
        copied + static_cast<JDIMENSION>(cinfo->max_h_samp_factor * DCTSIZE), cinfo->output_width);
    if (columns < cinfo->output_width)
        jpeg_crop_scanline(cinfo, &xoffset, &columns);
    JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
        cinfo->output_width * static_cast<JDIMENSION>(cinfo->output_components), 1);

    while (cinfo->output_scanline < rows) {
        // The rows the output needs next, one bounded step at a time.
        while (oneScan && cinfo->input_iMCU_row < cinfo->total_iMCU_rows &&
               cinfo->input_iMCU_row <= cinfo->output_iMCU_row)
            ConsumeStep(*job);
        jpeg_read_scanlines(cinfo, line, 1);
        unsigned char* out = target->pixels + target->stride * (cinfo->output_scanline - 1);
        const JSAMPLE* in = line[0];
        if (!cmyk) {
            std::copy(in, in + 3 * copied, out);
        } else {
            for (JDIMENSION x = 0; x < copied; ++x, in += 4, out += 3) {
                out[0] = Scale255(in[0], in[3]);
                out[1] = Scale255(in[1], in[3]);
                out[2] = Scale255(in[2], in[3]);
            }
        }
    }
    ChargeSteps(*cinfo, job->monitor, job->source); // what the last read decoded
    if (job->monitor.work > JpegPicture::kMaxDecodeWork)
        return kWorkLimitCode;
    return 0;
}

// Owns a DecodeJob and releases libjpeg's memory however the load ends.
class Decompressor {
public:
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    // Also aborts a decompression whose rows below the box were never read, without reading
    // (or complaining about) the rest. Safe before create, and twice.
    ~Decompressor() { jpeg_destroy_decompress(&job_.cinfo); }
    DecodeJob* job() { return &job_; }

private:
    DecodeJob job_{};
};

// --- files --------------------------------------------------------------------------------

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept
        : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }
    int get() const noexcept { return fd_; }
    void close() noexcept {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }

private:
    int fd_;
};

bool HasJpegExtension(const std::string& path) {
    const QString name = QString::fromStdString(path);
    return name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

// The file's bytes are read into one buffer kept from load to load, mapped anew only when a
// file is larger than any before: reading 4 MiB into fresh memory costs 13 ms here.
unsigned char* FileBuffer(std::size_t size) {
    struct Kept {
        unsigned char* data = nullptr;
        std::size_t size = 0;
        ~Kept() {
            if (data != nullptr)
                ::munmap(data, this->size);
        }
    };
    thread_local Kept kept;
    if (size > kept.size) {
        const std::size_t grown = (size + kChunkGranule - 1) / kChunkGranule * kChunkGranule;
        void* data = MapKept(grown);
        if (data == nullptr)
            return nullptr;
        if (kept.data != nullptr)
            ::munmap(kept.data, kept.size);
        kept.data = static_cast<unsigned char*>(data);
        kept.size = grown;
    }
    return kept.data;
}

EPictureError CannotOpen(const std::string& nameAsGiven) {
    return EPictureError("Cannot open file " + nameAsGiven);
}

// A refusal by our bounds, or by libjpeg's memory manager, is a picture that costs too much
// to open; any other code is libjpeg's own error.
EPictureError ErrorFor(int code, const std::string& nameAsGiven) {
    if (code < 0 || code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
        return CannotOpen(nameAsGiven);
    return EPictureError("JPEG error #" + std::to_string(code));
}

} // namespace

std::unique_ptr<JpegPicture> JpegPicture::LoadFromFile(const std::string& pathAsBuilt, QSize box) {
    if (!HasJpegExtension(pathAsBuilt))
        throw CannotOpen(pathAsBuilt);

    std::string path = pathAsBuilt;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Non-blocking, so that a FIFO or a device in the picture's place cannot hang the
    // window; only a regular file is read.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw CannotOpen(pathAsBuilt);
    // Refused before a byte is read: no picture for the box comes near this size, and the
    // whole file is held in memory.
    if (status.st_size > kMaxFileSize)
        throw CannotOpen(pathAsBuilt);

    unsigned char* buffer = FileBuffer(static_cast<std::size_t>(status.st_size));
    if (buffer == nullptr)
        throw CannotOpen(pathAsBuilt);
    qsizetype got = 0;
    while (got < status.st_size) {
        const ssize_t n =
            ::read(file.get(), buffer + got, static_cast<std::size_t>(status.st_size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    file.close();
    if (got < status.st_size)
        throw EPictureError("Stream read error");
    return Load(QByteArray::fromRawData(reinterpret_cast<const char*>(buffer), got), box,
                pathAsBuilt);
}

std::unique_ptr<JpegPicture> JpegPicture::LoadFromMemory(const QByteArray& bytes, QSize box) {
    return Load(bytes, box, "<picture in memory>");
}

std::unique_ptr<JpegPicture> JpegPicture::Load(const QByteArray& bytes, QSize box,
                                               const std::string& nameAsGiven) {
    std::unique_ptr<JpegPicture> picture(new JpegPicture);
    Decompressor decompressor;
    // No bytes at all go to libjpeg too, which refuses them with its own code.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (const int code =
            ReadHeader(data, static_cast<unsigned long>(bytes.size()), decompressor.job());
        code != 0)
        throw ErrorFor(code, nameAsGiven);
    const jpeg_decompress_struct& cinfo = decompressor.job()->cinfo;
    picture->width_ = static_cast<int>(cinfo.image_width);
    picture->height_ = static_cast<int>(cinfo.image_height);
    picture->grayscale_ = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    picture->progressive_ = cinfo.progressive_mode != 0;

    const QSize region(std::min(box.width(), picture->width_),
                       std::min(box.height(), picture->height_));
    if (region.isEmpty()) // nothing shows: the header is all there is to check
        return picture;
    QImage image(region, QImage::Format_RGB888);
    if (image.isNull())
        throw CannotOpen(nameAsGiven); // no memory even for the box
    const DecodeTarget target{image.bits(), image.bytesPerLine(), region.width(), region.height()};
    if (const int code = DecodeRegion(decompressor.job(), &target); code != 0)
        throw ErrorFor(code, nameAsGiven);
    picture->decodeWork_ = decompressor.job()->monitor.work;
    picture->visible_ = std::move(image);
    return picture;
}

} // namespace lunivar::platform
