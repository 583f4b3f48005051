// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_session.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <limits>

#include <jerror.h>
#include <jpeglib.h>

namespace lunivar::platform::picture {

namespace {

// libjpeg reports errors through error_exit, which must not return: ours longjmps back to
// the worker that called setjmp. A worker's frame holds nothing that is read after the
// jump, and everything libjpeg changes lives in the session's State. No C++ exception
// crosses libjpeg's frames.
struct ErrorManager {
    jpeg_error_mgr pub; // first, so that libjpeg's pointer is also ours
    std::jmp_buf jump;
    int code;
    DecodeBudget* budget;
    bool armed; // inside a worker, where the jump leads somewhere
};

[[noreturn]] void Stop(ErrorManager& errors, int code) {
    errors.code = code;
    std::longjmp(errors.jump, 1);
}

[[noreturn]] void ExitOnError(j_common_ptr cinfo) {
    auto& errors = *reinterpret_cast<ErrorManager*>(cinfo->err);
    Stop(errors, cinfo->err->msg_code);
}

// Warnings and traces are shown nowhere (a window has no stderr); each is a point where the
// load may stop, which a flood of warnings (one a restart) makes frequent.
void OnMessage(j_common_ptr cinfo, int) {
    auto& errors = *reinterpret_cast<ErrorManager*>(cinfo->err);
    if (errors.armed && !errors.budget->between())
        Stop(errors, kRefusedCode);
}

void DiscardOutput(j_common_ptr) {}

constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();
const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};

// The file, handed to libjpeg a chunk at a time so that no step reads more than a chunk
// between two asks of the budget; the frame header's height from `patch` instead of the
// file's.
struct Source {
    jpeg_source_mgr pub; // first, as above
    const unsigned char* data;
    std::size_t size;
    std::size_t next;     // the file offset handed out next
    std::size_t bufferAt; // the file offset pub's buffer starts at, or kNowhere
    std::size_t patchAt;  // the offset of the height's two bytes, or kNowhere
    JOCTET patch[2];
    ErrorManager* errors;
};

void StartSource(j_decompress_ptr) {}
void EndSource(j_decompress_ptr) {}

void Hand(Source& source, const JOCTET* bytes, std::size_t count, std::size_t at) {
    source.pub.next_input_byte = bytes;
    source.pub.bytes_in_buffer = count;
    source.bufferAt = at;
}

boolean FillChunk(j_decompress_ptr cinfo) {
    auto& source = *reinterpret_cast<Source*>(cinfo->src);
    if (!source.errors->budget->between())
        Stop(*source.errors, kRefusedCode);
    if (source.next == source.patchAt) {
        Hand(source, source.patch, sizeof source.patch, kNowhere);
        source.next += sizeof source.patch;
        return TRUE;
    }
    if (source.next >= source.size) {
        // Past the end, an end-of-image marker, as libjpeg's own sources give.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        Hand(source, kEndOfImage, sizeof kEndOfImage, kNowhere);
        return TRUE;
    }
    std::size_t end = std::min(source.size, source.next + kChunkBytes);
    if (source.patchAt > source.next && source.patchAt < end)
        end = source.patchAt;
    Hand(source, source.data + source.next, end - source.next, source.next);
    source.next = end;
    return TRUE;
}

// Marker segments libjpeg does not keep (APPn, COM) are passed over unread.
void SkipBytes(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    auto& source = *reinterpret_cast<Source*>(cinfo->src);
    auto wanted = static_cast<std::size_t>(count);
    const std::size_t inBuffer = std::min(wanted, source.pub.bytes_in_buffer);
    source.pub.next_input_byte += inBuffer;
    source.pub.bytes_in_buffer -= inBuffer;
    wanted -= inBuffer;
    source.next += std::min(wanted, source.size - std::min(source.next, source.size));
}

// The file offset libjpeg reads next, or kNowhere while it reads bytes not the file's.
std::size_t ReadingAt(const Source& source) {
    if (source.pub.bytes_in_buffer == 0)
        return source.next;
    if (source.bufferAt == kNowhere)
        return kNowhere;
    return static_cast<std::size_t>(source.pub.next_input_byte - source.data);
}

// After a scan cut short at the frame's last row: on to the marker that ends its data, which
// libjpeg would otherwise reach a byte at a time, and past what a decode of the whole scan
// passes over on the way (see NextMarkerAfterScanData).
void SkipPastScanData(Source& source) {
    const std::size_t at = ReadingAt(source);
    if (at == kNowhere)
        return;
    source.next = NextMarkerAfterScanData({source.data, source.size}, at);
    Hand(source, nullptr, 0, kNowhere);
}

// Whether what libjpeg reads next after a scan may still be that scan's data: nothing read
// ahead, or only a restart marker, which libjpeg passes over. Any other marker it read
// ahead ends the data.
bool DataMayFollow(const jpeg_decompress_struct& cinfo) {
    constexpr int kFirstRestart = 0xD0;
    constexpr int kLastRestart = 0xD7;
    return cinfo.unread_marker == 0 ||
           (cinfo.unread_marker >= kFirstRestart && cinfo.unread_marker <= kLastRestart);
}

// libjpeg's RGB output of CMYK is not djpeg's: this is djpeg's conversion of the inverted
// CMYK that Adobe and libjpeg write, the ink of each channel scaled by K.
unsigned char Scale255(int value, int k) {
    return static_cast<unsigned char>((value * k + 127) / 255);
}

} // namespace

struct JpegSession::State {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    Source source;
    DecodeBudget* budget;
    std::optional<int> cut;
    bool lossless;
};

namespace {

// The one iMCU row of the scan now starting, as its cost goes.
ScanShape ShapeOfScan(const jpeg_decompress_struct& cinfo, bool intoBuffer) {
    ScanShape shape;
    shape.arithmetic = cinfo.arith_code != 0;
    shape.restartInterval = cinfo.restart_interval;
    shape.intoBuffer = intoBuffer;
    // A sequential scan codes all 64 coefficients whatever band its header names.
    if (cinfo.progressive_mode) {
        shape.band = std::clamp(cinfo.Se - cinfo.Ss + 1, 1, DCTSIZE2);
        shape.refinement = cinfo.Ss > 0 && cinfo.Ah > 0;
    }
    if (cinfo.comps_in_scan == 1) {
        // A scan of one component: an MCU is a block, an iMCU row its v block rows (fewer in
        // a picture not as tall).
        const jpeg_component_info& c = *cinfo.cur_comp_info[0];
        const auto rows =
            std::min<JDIMENSION>(static_cast<JDIMENSION>(c.v_samp_factor), c.height_in_blocks);
        shape.mcusPerRow = static_cast<long long>(c.width_in_blocks) * rows;
        shape.blocksPerMcu = 1;
    } else {
        const long long mcuWidth = static_cast<long long>(cinfo.max_h_samp_factor) * DCTSIZE;
        shape.mcusPerRow = (cinfo.image_width + mcuWidth - 1) / mcuWidth;
        shape.blocksPerMcu = 0;
        for (int i = 0; i < cinfo.comps_in_scan; ++i)
            shape.blocksPerMcu +=
                cinfo.cur_comp_info[i]->h_samp_factor * cinfo.cur_comp_info[i]->v_samp_factor;
    }
    shape.blocksPerRow = shape.mcusPerRow * shape.blocksPerMcu;
    return shape;
}

// The coefficient buffer libjpeg makes for a file of several scans: every block of the
// frame, rows and columns rounded up to whole MCUs.
std::size_t CoefficientBytes(const jpeg_decompress_struct& cinfo) {
    std::size_t bytes = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        const auto round = [](std::size_t n, int m) {
            return (n + static_cast<std::size_t>(m) - 1) / static_cast<std::size_t>(m) *
                   static_cast<std::size_t>(m);
        };
        bytes += round(c.width_in_blocks, c.h_samp_factor) *
                 round(c.height_in_blocks, c.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

int ReadHeaderJumps(JpegSession::State* state) noexcept {
    jpeg_decompress_struct* cinfo = &state->cinfo;
    if (setjmp(state->errors.jump))
        return state->errors.code;
    jpeg_create_decompress(cinfo);
    // As libjpeg's own memory source says it.
    if (state->source.size == 0)
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    cinfo->src = &state->source.pub;
    jpeg_read_header(cinfo, TRUE);
    if (state->cut && cinfo->image_height != static_cast<JDIMENSION>(*state->cut))
        return kOtherFrameCode;
    return 0;
}

int DecodeBoxJumps(JpegSession::State* state, const BoxTarget* target) noexcept {
    jpeg_decompress_struct* cinfo = &state->cinfo;
    DecodeBudget* budget = state->budget;
    if (setjmp(state->errors.jump))
        return state->errors.code;
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    cinfo->mem->max_memory_to_use = kMaxDecoderBytes;
    // A file of several scans is read whole into a coefficient buffer before any row comes
    // out: in buffered-image mode the loader drives that input a step at a time. A file of
    // one scan is decoded an iMCU row at a time as the rows are read, with no such buffer.
    const bool severalScans =
        cinfo->progressive_mode || cinfo->comps_in_scan < cinfo->num_components;
    if (severalScans) {
        if (!budget->admitCoefficients(CoefficientBytes(*cinfo)))
            return kRefusedCode;
        cinfo->buffered_image = TRUE;
    }
    if (!budget->admitScan(ShapeOfScan(*cinfo, severalScans)))
        return kRefusedCode;
    jpeg_start_decompress(cinfo);
    if (severalScans) {
        for (;;) {
            const int step = jpeg_consume_input(cinfo);
            if (!budget->between())
                return kRefusedCode;
            if (step == JPEG_REACHED_EOI)
                break;
            if (step == JPEG_REACHED_SOS && !budget->admitScan(ShapeOfScan(*cinfo, true)))
                return kRefusedCode;
            if (step == JPEG_SCAN_COMPLETED && state->cut && DataMayFollow(*cinfo))
                SkipPastScanData(state->source);
        }
        jpeg_start_output(cinfo, cinfo->input_scan_number);
    }

    // Only the columns the box shows and those the upsampler reads beside them are made:
    // one iMCU column more, so that the box's last column is upsampled from the samples to
    // its right as in a decode of the whole width. libjpeg does not crop lossless files.
    const JDIMENSION copied =
        std::min<JDIMENSION>(static_cast<JDIMENSION>(target->width), cinfo->output_width);
    JDIMENSION xoffset = 0;
    JDIMENSION columns = std::min<JDIMENSION>(
        copied + static_cast<JDIMENSION>(cinfo->max_h_samp_factor * DCTSIZE), cinfo->output_width);
    if (columns < cinfo->output_width && !state->lossless)
        jpeg_crop_scanline(cinfo, &xoffset, &columns);
    JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
        cinfo->output_width * static_cast<JDIMENSION>(cinfo->output_components), 1);
    const JDIMENSION rows =
        std::min<JDIMENSION>(static_cast<JDIMENSION>(target->height), cinfo->output_height);
    while (cinfo->output_scanline < rows) {
        jpeg_read_scanlines(cinfo, line, 1);
        if (!budget->between())
            return kRefusedCode;
        unsigned char* out = target->pixels + target->stride * (cinfo->output_scanline - 1);
        const JSAMPLE* in = line[0];
        if (!cmyk) {
            std::copy(in, in + 3 * copied, out);
            continue;
        }
        for (JDIMENSION x = 0; x < copied; ++x, in += 4, out += 3) {
            out[0] = Scale255(in[0], in[3]);
            out[1] = Scale255(in[1], in[3]);
            out[2] = Scale255(in[2], in[3]);
        }
    }
    return 0;
}

} // namespace

JpegSession::JpegSession(std::span<const unsigned char> file,
                         const std::optional<FrameHeader>& frame, std::optional<int> cut,
                         DecodeBudget& budget)
    : state_(new State{}) {
    State& s = *state_;
    s.budget = &budget;
    s.cut = cut;
    // Lossless frames (SOF3, 7, 11, 15), which libjpeg-turbo 3 decodes.
    s.lossless = frame && (frame->marker & 3) == 3;
    s.cinfo.err = jpeg_std_error(&s.errors.pub);
    s.errors.pub.error_exit = ExitOnError;
    s.errors.pub.emit_message = OnMessage;
    s.errors.pub.output_message = DiscardOutput;
    s.errors.budget = &budget;
    Source& source = s.source;
    source.pub.init_source = StartSource;
    source.pub.fill_input_buffer = FillChunk;
    source.pub.skip_input_data = SkipBytes;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = EndSource;
    source.data = file.data();
    source.size = file.size();
    source.bufferAt = kNowhere;
    source.patchAt = kNowhere;
    source.errors = &s.errors;
    if (frame && cut) {
        source.patchAt = frame->heightAt;
        source.patch[0] = static_cast<JOCTET>(*cut >> 8);
        source.patch[1] = static_cast<JOCTET>(*cut & 0xFF);
    }
}

// Also aborts a decompression whose rows below the box were never read, without reading (or
// complaining about) the rest.
// Safe on a decompressor never created: the state starts zeroed.
JpegSession::~JpegSession() {
    jpeg_destroy_decompress(&state_->cinfo);
}

// A stop may jump back only while a worker runs.
int JpegSession::readHeader() {
    state_->errors.armed = true;
    const int code = ReadHeaderJumps(state_.get());
    state_->errors.armed = false;
    return code;
}

int JpegSession::decodeBox(const BoxTarget& target) {
    state_->errors.armed = true;
    const int code = DecodeBoxJumps(state_.get(), &target);
    state_->errors.armed = false;
    return code;
}

const jpeg_decompress_struct& JpegSession::info() const {
    return state_->cinfo;
}

} // namespace lunivar::platform::picture
