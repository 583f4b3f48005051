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

// --- libjpeg, behind setjmp ---------------------------------------------------------------
// libjpeg reports errors through error_exit, which must not return. Ours longjmps back to
// the function that called setjmp; that function's frame holds only C structs and plain
// values, and it returns a code for its caller to throw. No C++ exception ever crosses
// libjpeg's frames.

// Codes of our own, beside libjpeg's message codes, for bounds we enforce.
constexpr int kScanLimitCode = -1;
constexpr int kWorkLimitCode = -2;
constexpr int kColourSpaceCode = -3;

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

void InstallErrorManager(jpeg_decompress_struct& cinfo, ErrorManager& manager) {
    cinfo.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = ExitOnError;
    manager.pub.output_message = DiscardMessage;
    manager.code = 0;
}

// The decoder's work, kept within JpegPicture::kMaxDecodeWork. libjpeg calls the monitor
// before each step: the input side decodes one iMCU row of one scan per step (or reads the
// markers up to the next scan), and each call that reads output lines may decode the next
// row of a single-scan file. A file may hold a thousand scans, each a pass over every block
// of the picture, however few bytes it spends on them.
struct WorkMonitor {
    jpeg_progress_mgr pub; // first, as above
    ErrorManager* manager;
    long long* work; // in the rows finished so far; outside the frame that longjmp returns to
    int scan;        // where input stood at the last call
    JDIMENSION row;
};

// The work of iMCU row `row` of the scan being read. Its blocks: one MCU row when the scan
// interleaves components; v_samp_factor block rows of its one component when not, fewer at
// the bottom.
long long WorkInRow(const jpeg_decompress_struct& cinfo, JDIMENSION row) {
    long long mcuRows = 1;
    if (cinfo.comps_in_scan == 1) {
        const jpeg_component_info& component = *cinfo.cur_comp_info[0];
        mcuRows =
            row + 1 < cinfo.total_iMCU_rows ? component.v_samp_factor : component.last_row_height;
    }
    const long long blocks =
        static_cast<long long>(cinfo.MCUs_per_row) * cinfo.blocks_in_MCU * mcuRows;
    return cinfo.arith_code ? blocks * JpegPicture::kArithmeticBlockWork : blocks;
}

// Adds the rows that input finished since the last call. A step either decodes a row or
// starts the next scan, and a scan is only left once its last row is done, so rows are
// counted while their scan's layout is still the current one.
void CountFinishedRows(const jpeg_decompress_struct& cinfo, WorkMonitor& monitor) {
    if (cinfo.input_scan_number == monitor.scan)
        for (JDIMENSION row = monitor.row; row < cinfo.input_iMCU_row; ++row)
            *monitor.work += WorkInRow(cinfo, row);
    monitor.scan = cinfo.input_scan_number;
    monitor.row = cinfo.input_iMCU_row;
}

void MonitorWork(j_common_ptr common) {
    if (!common->is_decompressor)
        return;
    const auto& cinfo = *reinterpret_cast<j_decompress_ptr>(common);
    auto& monitor = *reinterpret_cast<WorkMonitor*>(cinfo.progress);
    if (cinfo.input_scan_number > JpegPicture::kMaxScans)
        StopWithCode(*monitor.manager, kScanLimitCode);
    CountFinishedRows(cinfo, monitor);
    if (cinfo.input_iMCU_row >= cinfo.total_iMCU_rows)
        return; // between scans, or all input read
    // Stop before a row that would go past the budget, so the count never does.
    if (*monitor.work + WorkInRow(cinfo, cinfo.input_iMCU_row) > JpegPicture::kMaxDecodeWork)
        StopWithCode(*monitor.manager, kWorkLimitCode);
}

struct HeaderInfo {
    bool failed;
    int code;
    int width;
    int height;
    bool grayscale;
    bool progressive;
};

// Takes the bytes of a JPEG file; gives its header's facts, or failed and libjpeg's code.
void ReadHeader(const unsigned char* data, unsigned long size, HeaderInfo* info) noexcept {
    jpeg_decompress_struct cinfo{};
    ErrorManager manager;
    InstallErrorManager(cinfo, manager);
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&cinfo);
        info->failed = true;
        info->code = manager.code;
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    info->failed = false;
    info->code = 0;
    info->width = static_cast<int>(cinfo.image_width);
    info->height = static_cast<int>(cinfo.image_height);
    info->grayscale = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    info->progressive = cinfo.progressive_mode != 0;
    jpeg_destroy_decompress(&cinfo);
}

struct DecodeTarget {
    unsigned char* pixels; // RGB888 rows, already black
    std::ptrdiff_t stride;
    int width;  // columns wanted, from 0
    int height; // rows wanted, from 0
};

struct DecodeOutcome {
    bool failed;
    int code;
    int rows;       // rows written
    long long work; // as WorkMonitor counts it
};

std::uint8_t Scale255(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// Decodes the top-left target.width x target.height pixels and stops: columns beyond are
// cropped away (their entropy data is still parsed, but not transformed), rows below are
// never read. Whatever was written before a failure stays.
void DecodeRegion(const unsigned char* data, unsigned long size, const DecodeTarget* target,
                  DecodeOutcome* outcome) noexcept {
    jpeg_decompress_struct cinfo{};
    ErrorManager manager;
    WorkMonitor monitor{};
    InstallErrorManager(cinfo, manager);
    outcome->failed = false;
    outcome->code = 0;
    outcome->rows = 0;
    outcome->work = 0;
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&cinfo);
        outcome->failed = true;
        outcome->code = manager.code;
        return;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = JpegPicture::kMaxDecodeMemory;
    monitor.pub.progress_monitor = MonitorWork;
    monitor.manager = &manager;
    monitor.work = &outcome->work;
    cinfo.progress = &monitor.pub;
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);

    bool cmyk = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_EXT_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK; // converted below; libjpeg does not
        cmyk = true;
        break;
    default:
        StopWithCode(manager, kColourSpaceCode);
    }
    const bool invertedCmyk = cinfo.saw_Adobe_marker != 0; // Adobe writes CMYK inverted

    jpeg_start_decompress(&cinfo);
    JDIMENSION xoffset = 0;
    JDIMENSION columns =
        std::min<JDIMENSION>(static_cast<JDIMENSION>(target->width), cinfo.output_width);
    if (columns < cinfo.output_width)
        jpeg_crop_scanline(&cinfo, &xoffset, &columns); // may widen to an iMCU boundary
    const JDIMENSION rows =
        std::min<JDIMENSION>(static_cast<JDIMENSION>(target->height), cinfo.output_height);
    const JDIMENSION copied =
        std::min<JDIMENSION>(static_cast<JDIMENSION>(target->width), cinfo.output_width);
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
        cinfo.output_width * static_cast<JDIMENSION>(cinfo.output_components), 1);

    while (cinfo.output_scanline < rows) {
        jpeg_read_scanlines(&cinfo, line, 1);
        unsigned char* out = target->pixels + target->stride * (cinfo.output_scanline - 1);
        const JSAMPLE* in = line[0];
        if (!cmyk) {
            std::copy(in, in + 3 * copied, out);
        } else {
            for (JDIMENSION x = 0; x < copied; ++x, in += 4, out += 3) {
                const unsigned c = invertedCmyk ? in[0] : 255u - in[0];
                const unsigned m = invertedCmyk ? in[1] : 255u - in[1];
                const unsigned y = invertedCmyk ? in[2] : 255u - in[2];
                const unsigned k = invertedCmyk ? in[3] : 255u - in[3];
                out[0] = Scale255(c, k);
                out[1] = Scale255(m, k);
                out[2] = Scale255(y, k);
            }
        }
        outcome->rows = static_cast<int>(cinfo.output_scanline);
    }
    CountFinishedRows(cinfo, monitor); // the rows the last read decoded
    // The rows below are not wanted: destroying aborts the decompression without reading
    // (or complaining about) the rest.
    jpeg_destroy_decompress(&cinfo);
}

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

} // namespace

std::unique_ptr<JpegPicture> JpegPicture::LoadFromFile(const std::string& pathAsBuilt) {
    const auto cannotOpen = [&pathAsBuilt] {
        return EPictureError("Cannot open file " + pathAsBuilt);
    };
    if (!HasJpegExtension(pathAsBuilt))
        throw cannotOpen();

    std::string path = pathAsBuilt;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Non-blocking, so that a FIFO or a device in the picture's place cannot hang the
    // window; only a regular file is read.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw cannotOpen();
    // Refused before a byte is read: no picture for the box comes near this size, and the
    // whole file is held in memory.
    if (status.st_size > kMaxFileSize)
        throw cannotOpen();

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
    return LoadFromMemory(bytes);
}

std::unique_ptr<JpegPicture> JpegPicture::LoadFromMemory(const QByteArray& bytes) {
    std::unique_ptr<JpegPicture> picture(new JpegPicture);
    // No bytes at all go to libjpeg too, which refuses them with its own code.
    HeaderInfo info{};
    ReadHeader(reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()), &info);
    if (info.failed)
        throw EPictureError("JPEG error #" + std::to_string(info.code));
    picture->bytes_ = bytes;
    picture->width_ = info.width;
    picture->height_ = info.height;
    picture->grayscale_ = info.grayscale;
    picture->progressive_ = info.progressive;
    return picture;
}

QImage JpegPicture::visiblePart(QSize box) const {
    const QSize region(std::min(box.width(), width_), std::min(box.height(), height_));
    if (region.isEmpty())
        return {};
    if (visible_.isNull() || decodedRegion_ != region)
        decode(region);
    return visible_;
}

void JpegPicture::decode(QSize region) const {
    decodedRegion_ = region;
    QImage image(region, QImage::Format_RGB888);
    if (image.isNull()) { // no memory even for the box: draw nothing
        visible_ = QImage();
        decodeFailed_ = true;
        return;
    }
    image.fill(Qt::black);
    const DecodeTarget target{image.bits(), image.bytesPerLine(), region.width(), region.height()};
    DecodeOutcome outcome{};
    DecodeRegion(reinterpret_cast<const unsigned char*>(bytes_.constData()),
                 static_cast<unsigned long>(bytes_.size()), &target, &outcome);
    decodeFailed_ = outcome.failed;
    decodeWork_ = outcome.work;
    // A picture that needs more than the budget is not drawn at all: whatever rows a
    // single-scan file gave before the stop would show a picture cut at a place that depends
    // on its coding, and a multi-scan file has given none.
    if (outcome.code == kWorkLimitCode)
        image.fill(Qt::black);
    visible_ = std::move(image);
}

} // namespace lunivar::platform
