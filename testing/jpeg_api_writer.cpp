// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a JPEG through libjpeg's compression API, for the pictures that cjpeg cannot make:
// CMYK and YCCK with any sampling, CMYK progressive (jpeg_simple_progression) and files
// carrying megabytes of XMP. testing/make_pictures.sh calls it.
// Usage: jpeg_api_writer <in.ppm> <out.jpg> [--colour ycc|rgb|grey|cmyk|ycck]
//        [--sample HxV,...] [--quality Q] [--progressive] [--arithmetic] [--restart ROWS]
//        [--xmp BYTES]
// CMYK and YCCK take their four channels from the picture's red, green and blue and a
// fourth one made from all three, so that every channel has detail.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// The pixels lie row after row without padding, three bytes each in the order red, green, blue, so
// pixel p starts at rgb[3 * p].
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// A binary PPM with maxval 255 (what djpeg and ImageMagick write).
bool ReadPpm(const char* path, Picture& picture) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    int maxval = 0;
    // The fgetc takes the single whitespace byte that ends the header; left in place, it would
    // shift every sample by one byte. A header with a "#" comment does not match the format and is
    // refused.
    const bool header =
        std::fscanf(file, "P6 %d %d %d", &picture.width, &picture.height, &maxval) == 3 &&
        std::fgetc(file) != EOF && maxval == 255 && picture.width > 0 && picture.height > 0;
    bool done = false;
    if (header) {
        // The cast comes first so that the whole product is computed in size_t and not in int. A
        // file with fewer bytes than this makes the read fail.
        picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
        done = std::fread(picture.rgb.data(), 1, picture.rgb.size(), file) == picture.rgb.size();
    }
    std::fclose(file);
    return done;
}

struct Options {
    std::string colour = "ycc";
    std::string sample;
    int quality = 95;
    bool progressive = false;
    bool arithmetic = false;
    int restartRows = 0;
    long xmpBytes = 0;
};

// Sampling factors "HxV,HxV,..." onto the components, the rest 1x1.
bool SetSampling(jpeg_compress_struct& cinfo, const std::string& text) {
    int component = 0;
    const char* at = text.c_str();
    while (*at != '\0' && component < cinfo.num_components) {
        int h = 0;
        int v = 0;
        int used = 0;
        // %n stores how many characters were read and does not count towards the result, hence 2.
        // For "2x1,1x1" used is 3, which leaves the pointer on the comma.
        if (std::sscanf(at, "%dx%d%n", &h, &v, &used) != 2)
            return false;
        cinfo.comp_info[component].h_samp_factor = h;
        cinfo.comp_info[component].v_samp_factor = v;
        ++component;
        at += used;
        if (*at == ',')
            ++at;
    }
    for (; component < cinfo.num_components; ++component) {
        cinfo.comp_info[component].h_samp_factor = 1;
        cinfo.comp_info[component].v_samp_factor = 1;
    }
    return true;
}

// XMP as Adobe splits it over APP1 segments: the namespace, then the packet's bytes.
void WriteXmp(jpeg_compress_struct& cinfo, long bytes) {
    static const char kNamespace[] = "http://ns.adobe.com/xap/1.0/";
    // sizeof counts the terminating NUL, which is part of the XMP signature and has to be in the
    // file.
    const std::string head = std::string(kNamespace, sizeof kNamespace) + "<x:xmpmeta>";
    // A segment's 16-bit length counts its own two bytes, so a payload can have 65533 bytes at
    // most; this one has 65531. 100000 bytes thus become segments of 65531 and 34469.
    std::vector<unsigned char> segment(65533 - 2, ' ');
    std::memcpy(segment.data(), head.data(), head.size());
    while (bytes > 0) {
        const auto length = static_cast<unsigned>(std::min<long>(bytes, segment.size()));
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, segment.data(), length);
        bytes -= length;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <in.ppm> <out.jpg> [options]\n", argv[0]);
        return EXIT_FAILURE;
    }
    Options options;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of its branches and ends up
        // reported as unknown.
        const bool hasValue = i + 1 < argc;
        if (arg == "--colour" && hasValue)
            options.colour = argv[++i];
        else if (arg == "--sample" && hasValue)
            options.sample = argv[++i];
        else if (arg == "--quality" && hasValue)
            options.quality = std::atoi(argv[++i]);
        else if (arg == "--restart" && hasValue)
            options.restartRows = std::atoi(argv[++i]);
        else if (arg == "--xmp" && hasValue)
            options.xmpBytes = std::atol(argv[++i]);
        else if (arg == "--progressive")
            options.progressive = true;
        else if (arg == "--arithmetic")
            options.arithmetic = true;
        else {
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], arg.c_str());
            return EXIT_FAILURE;
        }
    }
    Picture picture;
    if (!ReadPpm(argv[1], picture)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return EXIT_FAILURE;
    }
    const bool fourChannels = options.colour == "cmyk" || options.colour == "ycck";
    const bool grey = options.colour == "grey";
    const int channels = fourChannels ? 4 : grey ? 1 : 3;
    // One byte for each channel, in the interleaved order that libjpeg reads.
    std::vector<unsigned char> samples(static_cast<std::size_t>(picture.width) * picture.height *
                                       channels);
    for (std::size_t p = 0; p < static_cast<std::size_t>(picture.width) * picture.height; ++p) {
        const unsigned char* in = &picture.rgb[p * 3];
        unsigned char* out = &samples[p * channels];
        if (grey) {
            // The weights add up to 256, so the shift by 8 keeps the range: white gives 255 * 256
            // >> 8 = 255. The continue matters, since a grey pixel has room for one byte only.
            out[0] = static_cast<unsigned char>((in[0] * 77 + in[1] * 150 + in[2] * 29) >> 8);
            continue;
        }
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        // The cast drops the ninth bit of the doubled blue. Red 200, green 100 and blue 50 give
        // 200 ^ 50 ^ 100 = 158.
        if (fourChannels)
            out[3] = static_cast<unsigned char>(in[0] ^ (in[1] >> 1) ^ (in[2] << 1));
    }

    // Opened only once the input has been read, because "wb" empties an existing file.
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return EXIT_FAILURE;
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors); // errors end the program with libjpeg's message
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = channels;
    // YCCK is also fed as CMYK; libjpeg converts it once the file's colour space is set below.
    // jpeg_set_defaults chooses the file's colour space from this field, so it has to be set
    // first.
    cinfo.in_color_space = fourChannels ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // The other colours need no call: the defaults turn RGB input into YCbCr and keep grey and
    // CMYK as they are.
    if (options.colour == "rgb")
        jpeg_set_colorspace(&cinfo, JCS_RGB);
    else if (options.colour == "ycck")
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (!options.sample.empty() && !SetSampling(cinfo, options.sample)) {
        std::fprintf(stderr, "%s: bad sampling %s\n", argv[0], options.sample.c_str());
        return EXIT_FAILURE;
    }
    // Optimised tables exist only for Huffman coding, so the two flags exclude each other.
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    cinfo.optimize_coding = options.arithmetic ? FALSE : TRUE;
    // Counted in rows of MCUs, not of pixels; 0 writes no restart markers.
    cinfo.restart_in_rows = options.restartRows;
    // The scan script depends on the number of components and the colour space, so this follows
    // the calls that set them.
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    WriteXmp(cinfo, options.xmpBytes);
    const auto stride = static_cast<std::size_t>(picture.width) * channels;
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &samples[cinfo.next_scanline * stride];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
