// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace lunivar::imagegen {
namespace {

// libjpeg reports errors through a callback that must not return. Unwinding a C++ exception
// through libjpeg's C frames is not safe, so the callback longjmps back to the one function that
// called setjmp; that function touches only objects owned by its caller.
struct ErrorTrap {
    // Must stay the first member: libjpeg only knows the address of manager, and TrapError casts
    // it back to the whole ErrorTrap.
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX]{};
};

[[noreturn]] void TrapError(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<ErrorTrap*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->message);
    // The 1 is what setjmp returns the second time, which sends RunCompress or RunDecompress into
    // its failure branch. The message is formatted before the jump, while cinfo still describes
    // the error.
    std::longjmp(trap->jump, 1);
}

// Owned by EncodeJpeg and passed by pointer, so it outlives the jump out of RunCompress and the
// caller can still clean up and read the message.
struct CompressState {
    jpeg_compress_struct cinfo{};
    ErrorTrap trap;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool RunCompress(CompressState* s, const RgbImage* image, int quality) {
    // jpeg_std_error fills in the whole manager, so error_exit is replaced after it; both come
    // before jpeg_create_compress, which can already report an error.
    s->cinfo.err = jpeg_std_error(&s->trap.manager);
    s->trap.manager.error_exit = TrapError;
    if (setjmp(s->trap.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&s->cinfo);
    // With buffer null and size 0, libjpeg allocates the output itself and enlarges it as needed;
    // EncodeJpeg frees it.
    jpeg_mem_dest(&s->cinfo, &s->buffer, &s->size);
    s->cinfo.image_width = static_cast<JDIMENSION>(image->Width);
    s->cinfo.image_height = static_cast<JDIMENSION>(image->Height);
    s->cinfo.input_components = 3;
    s->cinfo.in_color_space = JCS_RGB;
    // The defaults are JFIF 1.01, YCbCr with 2x2 luma against 1x1 chroma, integer DCT.
    jpeg_set_defaults(&s->cinfo);
    // TRUE caps the quantisation values at 255, which baseline JPEG requires.
    jpeg_set_quality(&s->cinfo, quality, TRUE);
    jpeg_start_compress(&s->cinfo, TRUE);
    const auto stride = static_cast<std::size_t>(image->Width) * 3;
    while (s->cinfo.next_scanline < s->cinfo.image_height) {
        // libjpeg's API is not const-correct; it only reads the rows.
        auto* row = const_cast<JSAMPLE*>(image->Pixels.data() + s->cinfo.next_scanline * stride);
        jpeg_write_scanlines(&s->cinfo, &row, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    return true;
}

struct DecompressState {
    jpeg_decompress_struct cinfo{};
    ErrorTrap trap;
};

bool RunDecompress(DecompressState* s, const Bytes* bytes, DecodedJpeg* out) {
    s->cinfo.err = jpeg_std_error(&s->trap.manager);
    s->trap.manager.error_exit = TrapError;
    if (setjmp(s->trap.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&s->cinfo);
    jpeg_mem_src(&s->cinfo, bytes->data(), static_cast<unsigned long>(bytes->size()));
    jpeg_read_header(&s->cinfo, TRUE);
    out->Components = s->cinfo.num_components;
    out->Progressive = s->cinfo.progressive_mode != 0;
    out->HasJfifMarker = s->cinfo.saw_JFIF_marker != 0;
    out->JfifMajor = s->cinfo.JFIF_major_version;
    out->JfifMinor = s->cinfo.JFIF_minor_version;
    for (int c = 0; c < s->cinfo.num_components; ++c) {
        out->Sampling.push_back(
            {s->cinfo.comp_info[c].h_samp_factor, s->cinfo.comp_info[c].v_samp_factor});
    }
    // Has to come after jpeg_read_header, which picks a default, and before jpeg_start_decompress,
    // which acts on it. A grey file thus also yields three bytes per pixel, as the stride below
    // expects.
    s->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&s->cinfo);
    // Valid only after jpeg_start_decompress. A 100 x 50 image gets a stride of 300 and 15000
    // bytes.
    out->Image.Width = static_cast<int>(s->cinfo.output_width);
    out->Image.Height = static_cast<int>(s->cinfo.output_height);
    const auto stride = static_cast<std::size_t>(s->cinfo.output_width) * 3;
    out->Image.Pixels.resize(stride * s->cinfo.output_height);
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        JSAMPROW row = out->Image.Pixels.data() + s->cinfo.output_scanline * stride;
        jpeg_read_scanlines(&s->cinfo, &row, 1);
    }
    jpeg_finish_decompress(&s->cinfo);
    return true;
}

} // namespace

Bytes EncodeJpeg(const RgbImage& image, int quality) {
    // RunCompress finds each row by offset without a check of its own, so the buffer must hold
    // exactly three bytes per pixel: 30000 for 100 x 100.
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != static_cast<std::size_t>(image.Width) * image.Height * 3) {
        throw JpegError("encodeJpeg: pixel buffer does not match the image size");
    }
    CompressState state;
    const bool ok = RunCompress(&state, &image, quality);
    jpeg_destroy_compress(&state.cinfo);
    Bytes result;
    if (ok) {
        result.assign(state.buffer, state.buffer + state.size);
    }
    std::free(state.buffer);
    if (!ok) {
        throw JpegError(state.trap.message);
    }
    return result;
}

DecodedJpeg DecodeJpeg(const Bytes& bytes) {
    DecompressState state;
    DecodedJpeg result;
    const bool ok = RunDecompress(&state, &bytes, &result);
    // Runs on success and failure alike, ahead of the throw; a partly filled result never reaches
    // the caller.
    jpeg_destroy_decompress(&state.cinfo);
    if (!ok) {
        throw JpegError(state.trap.message);
    }
    return result;
}

} // namespace lunivar::imagegen
