// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture.h"

#include <QString>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

namespace lunivar::platform {

namespace {

// --- what decoding costs ------------------------------------------------------------------
// Work is counted in nanoseconds of CPU time as measured on the development machine by
// bench/picture_bench's Weight/ cases, each the costliest content we know for its kind of
// step. A weight too low lets a crafted file past the time bound; one too high refuses real
// pictures. Entropy-coded data is charged for the blocks a scan passes over and, where the
// cost follows the data, for the bytes it consumes: a block that a long end-of-band run
// covers costs little however wide its band.

constexpr long long kByteWork = 7;        // a byte of entropy-coded data read
constexpr long long kMarkerByteWork = 13; // a byte of markers read: a flood of restart markers
// The file read into memory, half a nanosecond a byte: counted for every byte of it.
constexpr long long FileWork(unsigned long size) {
    return static_cast<long long>(size / 2);
}
constexpr long long kSkipWork = 30;   // a marker segment skipped unread (APPn, COM)
constexpr long long kScanWork = 3000; // a scan started, its tables built
// A block of a whole-picture coefficient buffer: its 128 bytes zeroed, in pages that the
// kernel faults in and clears first.
constexpr long long kBufferBlockWork = 200;
constexpr long long kBlockWork = 30;      // a block passed over by a Huffman-coded scan
constexpr long long kArithBlockWork = 40; // ... by an arithmetic-coded one
// Huffman coding: beyond kByteWork, a byte of a first scan (every coefficient +-1, the most
// symbols a byte can hold) and of a refinement scan (a correction bit for every
// coefficient); a position of a refinement band, looked at in every block.
constexpr long long kHuffmanFirstByteWork = 60;
constexpr long long kHuffmanRefineByteWork = 85;
constexpr long long kHuffmanRefinePositionWork = 2;
// Arithmetic coding: a decision takes about 13 ns, and adaptive decisions that the data
// predicts well read next to nothing, so the cost follows the positions decoded. A DC
// coefficient takes up to 30 decisions; an AC position of a first scan 2 (end of band, zero),
// and a nonzero one up to 29 more, but each nonzero one also reads its sign, a decision of
// fixed probability worth at least 0.77 bit: at most 10.4 nonzero coefficients a byte. A
// refinement position takes up to 3 decisions.
constexpr long long kArithDcWork = 400;
constexpr long long kArithZeroPositionWork = 26;
constexpr long long kArithNonzeroWork = 377;
constexpr long long kArithRefinePositionWork = 39;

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

// The decoder's work, kept within JpegPicture::kMaxDecodeWork. libjpeg calls the monitor
// before each step: the input side decodes one iMCU row of one scan per step (or reads the
// markers up to the next scan), and each call that reads output lines may decode the next
// row of a single-scan file. The source hands out the file a chunk at a time, so that no
// step can read past the budget either.
struct WorkMonitor {
    jpeg_progress_mgr pub; // first, as above
    ErrorManager* manager;
    long long work;
    int scan; // where input stood at the last call
    JDIMENSION row;
    bool inputDone;        // all the input the output needs has been read
    unsigned long charged; // bytes read (not skipped) that the work includes
    long long byteWork;    // per byte read in the step under way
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

// Everything libjpeg touches in one load, in storage the caller owns.
struct DecodeJob {
    jpeg_decompress_struct cinfo;
    ErrorManager manager;
    WorkMonitor monitor;
    ChunkSource source;
};

// Bytes libjpeg has read so far, skipped ones apart.
unsigned long BytesRead(const ChunkSource& source) {
    return source.handedOut + source.padding -
           static_cast<unsigned long>(source.pub.bytes_in_buffer) - source.skipped;
}

constexpr unsigned long kChunk = 512; // small, so that a refusal comes close to the budget
const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};

void StartSource(j_decompress_ptr) {}
void EndSource(j_decompress_ptr) {}

// Gives the next chunk, once the bytes read so far and the whole of it fit the budget at the
// rate of the step under way. Past the end, an end-of-image marker, as libjpeg's own memory
// source gives.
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
    if (monitor.work + unpaid * monitor.byteWork > JpegPicture::kMaxDecodeWork)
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

// The blocks of iMCU row `row` of the scan being read: one MCU row when the scan interleaves
// components; v_samp_factor block rows of its one component when not, fewer at the bottom.
long long BlocksInRow(const jpeg_decompress_struct& cinfo, JDIMENSION row) {
    long long mcuRows = 1;
    if (cinfo.comps_in_scan == 1) {
        const jpeg_component_info& component = *cinfo.cur_comp_info[0];
        mcuRows =
            row + 1 < cinfo.total_iMCU_rows ? component.v_samp_factor : component.last_row_height;
    }
    return static_cast<long long>(cinfo.MCUs_per_row) * cinfo.blocks_in_MCU * mcuRows;
}

// The work of `blocks` blocks of the scan being read that consumed `bytes` bytes of its data.
// With bytes unknown (-1), the most they can cost; with no blocks and one byte, what a byte
// costs beyond kByteWork.
long long WorkOfBlocks(const jpeg_decompress_struct& cinfo, long long blocks, long long bytes) {
    const bool refinement = cinfo.Ah != 0;
    const long long dc = cinfo.Ss == 0 ? blocks : 0;
    const long long ac = blocks * (cinfo.Se - std::max(cinfo.Ss, 1) + 1);
    if (!cinfo.arith_code) {
        if (!refinement)
            return blocks * kBlockWork + std::max(bytes, 0LL) * kHuffmanFirstByteWork;
        return blocks * kBlockWork + (dc + ac) * kHuffmanRefinePositionWork +
               std::max(bytes, 0LL) * kHuffmanRefineByteWork;
    }
    if (refinement)
        return blocks * kArithBlockWork + (dc + ac) * kArithRefinePositionWork;
    const long long nonzero = bytes < 0 ? ac : std::min(ac, bytes * 104 / 10);
    return blocks * kArithBlockWork + dc * kArithDcWork + ac * kArithZeroPositionWork +
           nonzero * kArithNonzeroWork;
}

// Charges what input did since the last call: the rows it finished, the bytes it read and
// the scan it started. A step either decodes a row or reads up to the next scan, and a scan
// is only left once its last row is done, so rows are counted while their scan's layout is
// still the current one.
void ChargeSteps(const jpeg_decompress_struct& cinfo, WorkMonitor& monitor,
                 const ChunkSource& source) {
    const unsigned long read = BytesRead(source);
    const auto bytes = static_cast<long long>(read - monitor.charged);
    monitor.charged = read;
    long long blocks = 0;
    if (cinfo.input_scan_number == monitor.scan)
        for (JDIMENSION row = monitor.row; row < cinfo.input_iMCU_row; ++row)
            blocks += BlocksInRow(cinfo, row);
    else
        monitor.work += kScanWork;
    // A step that decoded rows read entropy-coded data; any other read markers.
    if (blocks > 0)
        monitor.work += bytes * kByteWork + WorkOfBlocks(cinfo, blocks, bytes);
    else
        monitor.work += bytes * kMarkerByteWork;
    monitor.scan = cinfo.input_scan_number;
    monitor.row = cinfo.input_iMCU_row;
}

void MonitorWork(j_common_ptr common) {
    if (!common->is_decompressor)
        return;
    const auto& cinfo = *reinterpret_cast<j_decompress_ptr>(common);
    auto& monitor = *reinterpret_cast<WorkMonitor*>(cinfo.progress);
    const auto& source = *reinterpret_cast<const ChunkSource*>(cinfo.src);
    if (cinfo.input_scan_number > JpegPicture::kMaxScans)
        StopWithCode(*monitor.manager, kScanLimitCode);
    ChargeSteps(cinfo, monitor, source);
    // Refused before a step whose blocks could go past the budget; its bytes are checked as
    // they are handed out.
    long long next = 0;
    monitor.byteWork = kMarkerByteWork;
    if (cinfo.input_iMCU_row < cinfo.total_iMCU_rows) {
        next = WorkOfBlocks(cinfo, BlocksInRow(cinfo, cinfo.input_iMCU_row), -1);
        monitor.byteWork = kByteWork + WorkOfBlocks(cinfo, 0, 1);
    } else if (!monitor.inputDone) {
        next = kScanWork;
    }
    if (monitor.work + next > JpegPicture::kMaxDecodeWork)
        StopWithCode(*monitor.manager, kWorkLimitCode);
}

// The blocks of the coefficient buffer that a file whose scans do not each hold the whole
// picture needs: every block of every component, padded to whole MCUs.
long long WholePictureBlocks(const jpeg_decompress_struct& cinfo) {
    if (cinfo.comps_in_scan == cinfo.num_components && !cinfo.progressive_mode)
        return 0; // one scan: decoded row by row, nothing held
    long long blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        const auto roundUp = [](long long n, long long m) {
            return (n + m - 1) / m * m;
        };
        blocks += roundUp(component.width_in_blocks, component.h_samp_factor) *
                  roundUp(component.height_in_blocks, component.v_samp_factor);
    }
    return blocks;
}

// Reads the header (all markers up to the first scan) of the file in memory and checks that
// its decode fits the bounds before any of it starts. Gives 0 or the code of the error.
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
    monitor.byteWork = kMarkerByteWork;
    monitor.work = FileWork(size);
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = JpegPicture::kMaxDecodeMemory;
    InstallSource(*cinfo, job->source, data, size, monitor);
    jpeg_read_header(cinfo, TRUE);

    monitor.pub.progress_monitor = MonitorWork;
    monitor.charged = BytesRead(job->source);
    monitor.scan = cinfo->input_scan_number;
    monitor.row = 0;
    const long long buffered = WholePictureBlocks(*cinfo);
    if (buffered * DCTSIZE2 * static_cast<long long>(sizeof(JCOEF)) > JpegPicture::kMaxDecodeMemory)
        StopWithCode(job->manager, kMemoryLimitCode);
    monitor.work += static_cast<long long>(monitor.charged) * kMarkerByteWork + kScanWork +
                    buffered * kBufferBlockWork;
    if (monitor.work > JpegPicture::kMaxDecodeWork)
        StopWithCode(job->manager, kWorkLimitCode);
    cinfo->progress = &monitor.pub;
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
// ReadHeader read, and stops: columns beyond are cropped away (their entropy data is still
// parsed, but not transformed), rows below are never read. Gives 0 or the code of the error.
int DecodeRegion(DecodeJob* job, const DecodeTarget* target) noexcept {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    if (setjmp(job->manager.jump))
        return job->manager.code;
    // CMYK is converted as djpeg converts it (libjpeg does not): the ink of each channel
    // scaled by K, for the inverted CMYK that Adobe and libjpeg write. Any other colour space
    // that libjpeg cannot turn into RGB is its own error.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;

    jpeg_start_decompress(cinfo);
    job->monitor.inputDone = cinfo->comps_in_scan != cinfo->num_components ||
                             cinfo->progressive_mode; // all scans read, the buffer full
    JDIMENSION xoffset = 0;
    JDIMENSION columns =
        std::min<JDIMENSION>(static_cast<JDIMENSION>(target->width), cinfo->output_width);
    const JDIMENSION copied = columns;
    if (columns < cinfo->output_width)
        jpeg_crop_scanline(cinfo, &xoffset, &columns); // may widen to an iMCU boundary
    const JDIMENSION rows =
        std::min<JDIMENSION>(static_cast<JDIMENSION>(target->height), cinfo->output_height);
    JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
        cinfo->output_width * static_cast<JDIMENSION>(cinfo->output_components), 1);

    while (cinfo->output_scanline < rows) {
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

    QByteArray bytes(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            ::read(file.get(), bytes.data() + got, static_cast<std::size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    file.close();
    if (got < bytes.size())
        throw EPictureError("Stream read error");
    return Load(bytes, box, pathAsBuilt);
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
