// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/moon.h"
#include "generate.h"
#include "jpeg_io.h"

#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <string_view>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace {

using lunivar::imagegen::Bytes;
using lunivar::imagegen::DecodedJpeg;
using lunivar::imagegen::DecodeJpeg;
using lunivar::imagegen::RgbImage;

// Checks the generated pictures in two ways. The ImageGenerator tests run GenerateAll again and
// compare the result with the committed files: decoded content under any library version, raw
// bytes only when the encoding libraries match. The other tests decode the committed files alone
// and measure what a viewer would see, such as the lit side, the lit share of the disc and the
// icon's colours. Files are read relative to this directory, and regenerated ones are written to a
// temporary directory, so the source tree is left unchanged and the tests can run in any order.
const std::filesystem::path kSourceDir{LUNIVAR_SOURCE_DIR};

// A file that cannot be opened records a failure but does not stop the test: the caller carries on
// with an empty vector. ADD_FAILURE is used because the ASSERT macros need a function returning
// void.
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    // Stream buffer iterators copy raw bytes; formatted extraction would skip those that look like
    // whitespace.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path PhasePath(int k) {
    return kSourceDir / "images" / ("moonphase" + std::to_string(k) + ".jpg");
}

DecodedJpeg DecodePhase(int k) {
    return DecodeJpeg(ReadFile(PhasePath(k)));
}

// The weights add up to 1, so the result stays within 0 to 255 and a grey pixel gives its own
// value. The coordinates are not checked. In a picture 100 wide, (1, 98) starts at byte (98 * 100
// + 1) * 3 = 29403.
double Luma(const RgbImage& image, int x, int y) {
    const auto* p = &image.Pixels[(static_cast<std::size_t>(y) * image.Width + x) * 3];
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// Column x1 is excluded, so 0 to 50 and 50 to 100 split a picture without overlap. The range must
// not be empty, as its width is a divisor.
double MeanLuma(const RgbImage& image, int x0, int x1) {
    double sum = 0;
    for (int y = 0; y < image.Height; ++y) {
        for (int x = x0; x < x1; ++x) {
            sum += Luma(image, x, y);
        }
    }
    return sum / ((x1 - x0) * image.Height);
}

// The libraries that encoded the committed pictures: libjpeg-turbo the JPEGs; Qt's PNG
// writer, libpng and zlib the icon. Other versions may choose other bytes (Huffman codes,
// deflate blocks) for the same pictures, so only with these is a byte-exact match due.
constexpr int kJpegTurboMadeWith = 2001005; // 2.1.5
constexpr std::string_view kQtMadeWith = "6.4.2";
constexpr std::string_view kPngMadeWith = "1.6.39";
constexpr std::string_view kZlibMadeWith = "1.2.13";

bool IsJpeg(const std::filesystem::path& path) {
    return path.extension() == ".jpg";
}

// Bytes that Qt cannot decode give a null image, so callers check isNull before comparing.
QImage LoadImage(const Bytes& bytes) {
    QImage image;
    image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return image;
}

TEST(ImageGenerator, RegeneratesTheCommittedPictures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root{dir.path().toStdString()};
    const auto files = lunivar::imagegen::GenerateAll();
    lunivar::imagegen::WriteAll(root, files);

    // The loop visits only what was generated, so a picture dropped from the generator would go
    // unnoticed without this count.
    ASSERT_EQ(files.size(), 61u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.RelativePath.string());
        const Bytes written = ReadFile(root / file.RelativePath);
        // Proves that WriteAll stored exactly the bytes held in memory.
        EXPECT_EQ(written, file.Contents);
        const Bytes committed = ReadFile(kSourceDir / file.RelativePath);
        if (IsJpeg(file.RelativePath)) {
            const DecodedJpeg made = DecodeJpeg(file.Contents);
            const DecodedJpeg kept = DecodeJpeg(committed);
            EXPECT_EQ(made.Image.Width, kept.Image.Width);
            EXPECT_EQ(made.Image.Height, kept.Image.Height);
            EXPECT_EQ(made.Components, kept.Components);
            EXPECT_EQ(made.Progressive, kept.Progressive);
            EXPECT_EQ(made.HasJfifMarker, kept.HasJfifMarker);
            EXPECT_EQ(made.JfifMajor, kept.JfifMajor);
            EXPECT_EQ(made.JfifMinor, kept.JfifMinor);
            // Must stop here on a mismatch, because the loop indexes both lists by the first one's
            // size.
            ASSERT_EQ(made.Sampling.size(), kept.Sampling.size());
            for (std::size_t c = 0; c < made.Sampling.size(); ++c) {
                EXPECT_EQ(made.Sampling[c].Horizontal, kept.Sampling[c].Horizontal) << c;
                EXPECT_EQ(made.Sampling[c].Vertical, kept.Sampling[c].Vertical) << c;
            }
            // The same picture up to what another encoder's rounding may change.
            ASSERT_EQ(made.Image.Pixels.size(), kept.Image.Pixels.size());
            int largest = 0;
            double sum = 0;
            for (std::size_t i = 0; i < made.Image.Pixels.size(); ++i) {
                const int d = std::abs(made.Image.Pixels[i] - kept.Image.Pixels[i]);
                largest = std::max(largest, d);
                sum += d;
            }
            // The two limits catch different faults: this one bounds a single channel value, the
            // mean below bounds a widespread drift. A shift of 1 everywhere passes here but fails
            // the mean limit of 0.5.
            EXPECT_LE(largest, 6) << "rerun tools/generate-images.sh and commit the result";
            EXPECT_LE(sum / static_cast<double>(made.Image.Pixels.size()), 0.5);
        } else {
            // A PNG is lossless: the same format, palette size and pixels exactly.
            const QImage made = LoadImage(file.Contents);
            const QImage kept = LoadImage(committed);
            // Two null images would compare equal, so both must have loaded.
            ASSERT_FALSE(made.isNull());
            ASSERT_FALSE(kept.isNull());
            // Format and palette size are compared before the conversion below, which discards
            // both.
            EXPECT_EQ(made.format(), kept.format());
            EXPECT_EQ(made.colorCount(), kept.colorCount());
            EXPECT_TRUE(made.convertToFormat(QImage::Format_RGBA8888) ==
                        kept.convertToFormat(QImage::Format_RGBA8888))
                << "rerun tools/generate-images.sh and commit the result";
        }
    }
}

// Byte for byte, where the libraries are those the committed files were made with.
void ExpectSameBytes(bool (*select)(const std::filesystem::path&)) {
    for (const auto& file : lunivar::imagegen::GenerateAll()) {
        // The filter limits only the comparison; the whole set is generated on each call.
        if (!select(file.RelativePath))
            continue;
        EXPECT_EQ(file.Contents, ReadFile(kSourceDir / file.RelativePath))
            << file.RelativePath << ": rerun tools/generate-images.sh and commit the result";
    }
}

TEST(ImageGenerator, EncodesTheCommittedJpegsByteForByteWithTheirLibjpeg) {
    // This macro comes from the header, so it gives the version compiled against. It packs the
    // parts as major * 1000000 + minor * 1000 + patch.
    if (LIBJPEG_TURBO_VERSION_NUMBER != kJpegTurboMadeWith)
        GTEST_SKIP() << "the committed JPEGs were made with libjpeg-turbo 2.1.5, this is "
                     << LIBJPEG_TURBO_VERSION_NUMBER << "; their pixels are compared instead";
    ExpectSameBytes(IsJpeg);
}

TEST(ImageGenerator, EncodesTheCommittedIconByteForByteWithItsLibraries) {
    // These calls report the libraries loaded at run time. Holding the results as string_view
    // makes the comparisons below go by text, not by pointer.
    const std::string_view qt = qVersion(), png = png_get_libpng_ver(nullptr), zlib = zlibVersion();
    if (qt != kQtMadeWith || png != kPngMadeWith || zlib != kZlibMadeWith)
        GTEST_SKIP() << "the committed icon was made with Qt " << kQtMadeWith << ", libpng "
                     << kPngMadeWith << " and zlib " << kZlibMadeWith << ", this is Qt " << qt
                     << ", libpng " << png << ", zlib " << zlib
                     << "; its pixels are compared instead";
    // The exact complement of IsJpeg, so the two byte tests together cover every generated file.
    ExpectSameBytes([](const std::filesystem::path& path) { return !IsJpeg(path); });
}

TEST(MoonPhasePictures, AreBaselineColourJpegsOfOneHundredPixels) {
    for (int k = 0; k < lunivar::kPhaseCount; ++k) {
        SCOPED_TRACE(k);
        const DecodedJpeg jpeg = DecodePhase(k);
        EXPECT_EQ(jpeg.Image.Width, 100);
        EXPECT_EQ(jpeg.Image.Height, 100);
        EXPECT_EQ(jpeg.Components, 3);
        EXPECT_FALSE(jpeg.Progressive);
    }
    // Numbering starts at 0, so a file 59 would be a leftover past the last phase.
    EXPECT_FALSE(std::filesystem::exists(kSourceDir / "images" / "moonphase59.jpg"));
}

TEST(MoonPhasePictures, FullMoonOutshinesNewMoonWhichStillShowsEarthshine) {
    const RgbImage newMoon = DecodePhase(0).Image;
    const RgbImage fullMoon = DecodePhase(29).Image;
    EXPECT_GT(MeanLuma(fullMoon, 0, 100), 4 * MeanLuma(newMoon, 0, 100));
    // Faint but not black at the centre of the disc; the sky stays black.
    EXPECT_GT(Luma(newMoon, 50, 50), 8);
    // With albedo 0.5 at the centre, the earthlight in MoonRenderer::render gives roughly 255 *
    // sqrt(0.82 * 0.5 * 0.005), about 11 after the tint.
    EXPECT_LT(Luma(newMoon, 50, 50), 60);
    EXPECT_LT(Luma(newMoon, 1, 1), 3);
    // Picture 58 completes the cycle that 0 begins, so both show the same new moon.
    EXPECT_EQ(DecodePhase(58).Image.Pixels, newMoon.Pixels);
}

TEST(MoonPhasePictures, WaxingIsLitOnTheRightAndWaningOnTheLeft) {
    struct Case {
        int k;
        bool rightBrighter;
    };
    // Full moon is 29, so smaller numbers wax and larger ones wane. Pictures 22 and 36 are the
    // tightest cases: both are gibbous, with about 73% of the dimmer half already lit.
    for (const Case c : {Case{3, true}, Case{10, true}, Case{22, true}, Case{36, false},
                         Case{48, false}, Case{55, false}}) {
        SCOPED_TRACE(c.k);
        const RgbImage image = DecodePhase(c.k).Image;
        const double left = MeanLuma(image, 0, 50);
        const double right = MeanLuma(image, 50, 100);
        EXPECT_GT(c.rightBrighter ? right : left, 1.5 * (c.rightBrighter ? left : right));
    }
}

// The lit share of the disc follows (1 - cos(2 pi k / 58)) / 2, as for a sphere lit from the
// Sun's direction; a straight or circular terminator would miss it at the crescents and
// gibbous phases.
TEST(MoonPhasePictures, LitShareOfTheDiscFollowsTheSphereGeometry) {
    // The disc's area is counted on the full moon with the same threshold as the lit area, so edge
    // pixels are treated alike in both. The threshold must stay above the earthshine, or the dark
    // part would count as lit.
    const RgbImage full = DecodePhase(29).Image;
    int disc = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            disc += Luma(full, x, y) > 40 ? 1 : 0;
        }
    }
    for (int k : {5, 10, 15, 22, 36, 44, 51}) {
        SCOPED_TRACE(k);
        const RgbImage image = DecodePhase(k).Image;
        int lit = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                lit += Luma(image, x, y) > 40 ? 1 : 0;
            }
        }
        // For k = 10 the angle is about 62 degrees, its cosine 0.47 and the share 0.27.
        const double expected = (1 - std::cos(2 * std::numbers::pi * k / 58)) / 2;
        EXPECT_NEAR(static_cast<double>(lit) / disc, expected, 0.03);
    }
}

TEST(InitialMoonPicture, IsAJfif101BaselineJpegWithHalvedChroma) {
    const Bytes bytes = ReadFile(kSourceDir / "ui" / "resources" / "initial_moon.jpg");
    EXPECT_NEAR(static_cast<double>(bytes.size()), 3419.0, 100.0);
    const DecodedJpeg jpeg = DecodeJpeg(bytes);
    EXPECT_TRUE(jpeg.HasJfifMarker);
    EXPECT_EQ(jpeg.JfifMajor, 1);
    EXPECT_EQ(jpeg.JfifMinor, 1);
    EXPECT_FALSE(jpeg.Progressive);
    EXPECT_EQ(jpeg.Image.Width, 100);
    EXPECT_EQ(jpeg.Image.Height, 100);
    ASSERT_EQ(jpeg.Components, 3);
    ASSERT_EQ(jpeg.Sampling.size(), 3u);
    // Factors are relative: 2 by 2 against 1 by 1 means each chroma plane has half the width and
    // height, 50 by 50 for this picture.
    EXPECT_EQ(jpeg.Sampling[0].Horizontal, 2);
    EXPECT_EQ(jpeg.Sampling[0].Vertical, 2);
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(jpeg.Sampling[c].Horizontal, 1);
        EXPECT_EQ(jpeg.Sampling[c].Vertical, 1);
    }
    // A full moon: bright on both sides of the centre, black in the corners.
    EXPECT_GT(Luma(jpeg.Image, 30, 50), 120);
    EXPECT_GT(Luma(jpeg.Image, 70, 50), 120);
    EXPECT_LT(Luma(jpeg.Image, 1, 98), 3);
}

TEST(ProgramIcon, IsA16ColourFuchsiaIconWithBlackAndWhiteDrawing) {
    const QImage icon(
        QString::fromStdString((kSourceDir / "ui" / "resources" / "lunivar.png").string()));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.format(), QImage::Format_Indexed8);
    EXPECT_LE(icon.colorCount(), 16);

    const QRgb fuchsia = qRgb(255, 0, 255);
    // Collects the colours that pixels really use, since a palette may also hold unused entries.
    QSet<QRgb> used;
    int white = 0;
    int whiteInBottomLine = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb c = icon.pixel(x, y);
            used.insert(c);
            if (c == qRgb(255, 255, 255)) {
                ++white;
                // Counts the last eight rows, 24 to 31.
                whiteInBottomLine += y >= 24 ? 1 : 0;
            }
        }
    }
    EXPECT_LE(used.size(), 16);
    EXPECT_TRUE(used.contains(qRgb(0, 0, 0)));
    EXPECT_GT(white, 40);
    EXPECT_GT(whiteInBottomLine, 20);
    // The comparison includes alpha, and qRgb sets it to 255, so a transparent corner would fail
    // too.
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)}) {
        EXPECT_EQ(icon.pixel(corner), fuchsia) << corner.x() << "," << corner.y();
    }
}

} // namespace
