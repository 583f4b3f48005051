// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/picture.h"
#include "platform/picture_box.h"

#include "jpeg_samples.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

namespace lunivar::platform {
namespace {

using namespace testing_jpeg;

QImage TwoColours(int width, int height, QColor left, QColor right) {
    QImage image(width, height, QImage::Format_RGB888);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    painter.fillRect(width / 2, 0, width - width / 2, height, right);
    return image;
}

QImage Plain(int width, int height, QColor colour) {
    return TwoColours(width, height, colour, colour);
}

// JPEG is lossy: colours are compared with some slack.
::testing::AssertionResult Near(QColor seen, QColor expected) {
    const int slack = 24;
    if (std::abs(seen.red() - expected.red()) <= slack &&
        std::abs(seen.green() - expected.green()) <= slack &&
        std::abs(seen.blue() - expected.blue()) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "saw " << seen.name().toStdString() << ", expected " << expected.name().toStdString();
}

std::string JpegError(int code) {
    return "JPEG error #" + std::to_string(code);
}

// Each test runs in a fresh current directory with an images folder, as the program does.
class PictureTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(directory.path()));
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("images")));
        box.setFixedSize(100, 100);
    }
    void TearDown() override { QDir::setCurrent(previous); }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QImage Shown() { return box.grab().toImage(); }

    QTemporaryDir directory;
    QString previous;
    PictureBox box;
};

TEST_F(PictureTest, LoadFailuresGiveTheirMessages) {
    const QByteArray good = Encode(Plain(32, 32, Qt::red));
    Write("images/good.jpg", good);
    Write("images/moonphase3.png", good);
    Write("images/text.jpg", "This is not a picture.\n");
    Write("images/soi.jpg", QByteArray("\xFF\xD8", 2));
    Write("images/cut.jpg", good.left(StartOfScan(good)));
    Write("images/lossless.jpg", WithFrameMarker(good, 0xC3));
    ASSERT_TRUE(QDir().mkdir("images/folder.jpg"));
    ASSERT_EQ(::mkfifo("images/fifo.jpg", 0600), 0); // opening it for reading must not wait

    const struct {
        const char* path;
        std::string message;
    } cases[] = {
        {"images\\moonphase3.jpg", "Cannot open file images\\moonphase3.jpg"},
        {"nothing\\moonphase3.jpg", "Cannot open file nothing\\moonphase3.jpg"},
        {"images\\folder.jpg", "Cannot open file images\\folder.jpg"},
        {"images\\fifo.jpg", "Cannot open file images\\fifo.jpg"},
        {"images\\moonphase3.png", "Cannot open file images\\moonphase3.png"},
        {"images\\good", "Cannot open file images\\good"},
        {"images.jpg\\good", "Cannot open file images.jpg\\good"},
        {"images\\text.jpg", JpegError(JERR_NO_SOI)},
        {"images\\soi.jpg", JpegError(JERR_NO_IMAGE)},
        {"images\\cut.jpg", JpegError(JERR_SOF_NO_SOS)},
        {"images\\lossless.jpg", JpegError(JERR_SOF_UNSUPPORTED)},
    };
    for (const auto& c : cases) {
        try {
            JpegPicture::LoadFromFile(c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const EPictureError& error) {
            EXPECT_EQ(error.what(), c.message) << c.path;
        }
    }
}

TEST_F(PictureTest, AHeaderCutInsideASegmentIsAJpegError) {
    const QByteArray good = Encode(Plain(32, 32, Qt::red));
    for (const qsizetype length :
         {qsizetype{3}, qsizetype{11}, qsizetype{40}, StartOfScan(good) - 5}) {
        Write("images/cut.jpg", good.left(length));
        try {
            JpegPicture::LoadFromFile("images\\cut.jpg");
            ADD_FAILURE() << "cut at " << length << " loaded";
        } catch (const EPictureError& error) {
            const std::string text = error.what();
            ASSERT_EQ(text.rfind("JPEG error #", 0), 0u) << text;
            const int code = std::atoi(text.c_str() + 12);
            EXPECT_GT(code, 0) << text;
            EXPECT_LT(code, JMSG_LASTMSGCODE) << text;
        }
    }
}

TEST_F(PictureTest, FewerBytesThanTheSizeIsAStreamReadError) {
    // A sysfs file claims a page and yields a few bytes: a file that shrinks under us.
    const char* shortFile = "/sys/devices/system/cpu/online";
    struct stat status {};
    if (::stat(shortFile, &status) != 0 || status.st_size <= 16)
        GTEST_SKIP() << shortFile << " is not available here";
    ASSERT_EQ(::symlink(shortFile, "images/short.jpg"), 0);
    try {
        JpegPicture::LoadFromFile("images\\short.jpg");
        ADD_FAILURE() << "loaded";
    } catch (const EPictureError& error) {
        EXPECT_STREQ(error.what(), "Stream read error");
    }
}

TEST_F(PictureTest, HeaderFactsAndAnyCaseOfTheExtension) {
    const QImage image = Plain(120, 80, Qt::red);
    Write("images/baseline.JPG", Encode(image));
    Write("images/grey.Jpeg", Encode(image, Coding::Baseline, Colour::Grey));
    Write("images/progressive.jpeg", Encode(image, Coding::Progressive));
    const struct {
        const char* path;
        bool grey;
        bool progressive;
    } cases[] = {
        {"images\\baseline.JPG", false, false},
        {"images\\grey.Jpeg", true, false},
        {"images\\progressive.jpeg", false, true},
    };
    for (const auto& c : cases) {
        const auto picture = JpegPicture::LoadFromFile(c.path);
        EXPECT_FALSE(picture->isEmpty()) << c.path;
        EXPECT_EQ(picture->width(), 120) << c.path;
        EXPECT_EQ(picture->height(), 80) << c.path;
        EXPECT_EQ(picture->isGrayscale(), c.grey) << c.path;
        EXPECT_EQ(picture->isProgressive(), c.progressive) << c.path;
        EXPECT_FALSE(picture->isDecoded()) << c.path; // pixels wait for the first paint
    }
}

TEST_F(PictureTest, DrawnAtNaturalSizeFromTheTopLeftAndCut) {
    Write("images/wide.jpg", Encode(TwoColours(120, 80, Qt::red, Qt::blue)));
    box.loadFromFile("images\\wide.jpg");
    EXPECT_FALSE(box.picture()->isDecoded());
    const QImage shown = Shown();
    EXPECT_TRUE(box.picture()->isDecoded());
    EXPECT_TRUE(Near(shown.pixelColor(10, 10), Qt::red));
    EXPECT_TRUE(Near(shown.pixelColor(50, 70), Qt::red));
    EXPECT_TRUE(Near(shown.pixelColor(90, 10), Qt::blue)); // column 90 of 120: not squeezed
    EXPECT_TRUE(Near(shown.pixelColor(99, 79), Qt::blue));
    EXPECT_EQ(shown.pixelColor(10, 80), QColor(Qt::black)); // below the picture
    EXPECT_EQ(shown.pixelColor(99, 99), QColor(Qt::black));
}

TEST_F(PictureTest, ASmallPictureSitsTopLeftOnBlack) {
    Write("images/small.jpg", Encode(Plain(40, 30, Qt::green)));
    box.loadFromFile("images\\small.jpg");
    const QImage shown = Shown();
    EXPECT_TRUE(Near(shown.pixelColor(5, 5), Qt::green));
    EXPECT_TRUE(Near(shown.pixelColor(39, 29), Qt::green));
    EXPECT_EQ(shown.pixelColor(40, 5), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(5, 30), QColor(Qt::black));
}

TEST_F(PictureTest, GreyAndCmykPicturesDrawInTheirColours) {
    const QColor grey(128, 128, 128);
    Write("images/grey.jpg", Encode(Plain(16, 16, grey), Coding::Baseline, Colour::Grey));
    Write("images/cmyk.jpg",
          Encode(Plain(16, 16, QColor(200, 40, 90)), Coding::Baseline, Colour::Cmyk));
    box.loadFromFile("images\\grey.jpg");
    QColor seen = Shown().pixelColor(8, 8);
    EXPECT_TRUE(Near(seen, grey));
    EXPECT_EQ(seen.red(), seen.green());
    EXPECT_EQ(seen.green(), seen.blue());
    box.loadFromFile("images\\cmyk.jpg");
    EXPECT_TRUE(Near(Shown().pixelColor(8, 8), QColor(200, 40, 90)));
}

TEST_F(PictureTest, AFailedLoadKeepsThePreviousPicture) {
    Write("images/good.jpg", Encode(Plain(100, 100, Qt::red)));
    Write("images/text.jpg", "text");
    box.loadFromFile("images\\good.jpg");
    const JpegPicture* before = box.picture();
    for (const char* bad : {"images\\text.jpg", "images\\missing.jpg"}) {
        EXPECT_THROW(box.loadFromFile(bad), EPictureError) << bad;
        EXPECT_EQ(box.picture(), before) << bad;
        EXPECT_TRUE(Near(Shown().pixelColor(50, 50), Qt::red)) << bad;
    }
}

TEST_F(PictureTest, AnEmptyFileReplacesThePictureWithNothing) {
    Write("images/good.jpg", Encode(Plain(100, 100, Qt::red)));
    Write("images/empty.jpg", QByteArray());
    box.loadFromFile("images\\good.jpg");
    box.loadFromFile("images\\empty.jpg");
    ASSERT_NE(box.picture(), nullptr);
    EXPECT_TRUE(box.picture()->isEmpty());
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black));
}

TEST_F(PictureTest, AHeaderClaiming65000SquareDecodesOnlyTheBox) {
    // A 48 x 48 red picture whose frame header claims 65,000 x 65,000: the data runs out
    // after the first MCUs, and libjpeg fills the rest with mid-grey.
    const QByteArray huge = WithClaimedSize(Encode(Plain(48, 48, Qt::red)), 65000, 65000);
    Write("images/huge.jpg", huge);
    box.loadFromFile("images\\huge.jpg");
    EXPECT_EQ(box.picture()->width(), 65000);
    EXPECT_EQ(box.picture()->height(), 65000);
    const QImage shown = Shown();
    EXPECT_FALSE(box.picture()->decodeFailed());
    EXPECT_TRUE(Near(shown.pixelColor(2, 2), Qt::red));
    EXPECT_TRUE(Near(shown.pixelColor(90, 90), QColor(128, 128, 128))); // decoded, not black
    EXPECT_EQ(box.picture()->visiblePart(QSize(100, 100)).size(), QSize(100, 100));
}

TEST_F(PictureTest, AProgressiveHeaderClaiming65000SquareIsRefusedAndDrawsBlack) {
    Write("images/huge.jpg",
          WithClaimedSize(Encode(Plain(48, 48, Qt::red), Coding::Progressive), 65000, 65000));
    box.loadFromFile("images\\huge.jpg");
    EXPECT_TRUE(box.picture()->isProgressive());
    const QImage shown = Shown();
    EXPECT_TRUE(box.picture()->decodeFailed());
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(90, 90), QColor(Qt::black));
}

TEST_F(PictureTest, ScansBeyondTheBoundStopTheDecode) {
    const QByteArray progressive = Encode(Plain(16, 16, Qt::red), Coding::Progressive);
    const struct {
        int copies;
        bool fails;
    } cases[] = {{500, false}, {1100, true}};
    for (const auto& c : cases) {
        box.setPicture(JpegPicture::LoadFromMemory(WithLastScanRepeated(progressive, c.copies)));
        const QImage shown = Shown();
        EXPECT_EQ(box.picture()->decodeFailed(), c.fails) << c.copies << " extra scans";
        if (c.fails)
            EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::black));
        else
            EXPECT_TRUE(Near(shown.pixelColor(8, 8), Qt::red)) << c.copies << " extra scans";
    }
}

TEST_F(PictureTest, DamagedDataDrawsWhatDecodedAndNeverThrows) {
    const QByteArray good = Encode(TwoColours(64, 64, Qt::red, Qt::blue));
    // Keep the header and a few bytes of the scan: the top-left corner still decodes.
    box.setPicture(JpegPicture::LoadFromMemory(good.left(StartOfScan(good) + 40)));
    const QImage shown = Shown();
    EXPECT_TRUE(Near(shown.pixelColor(1, 1), Qt::red));
    EXPECT_EQ(shown.pixelColor(80, 80), QColor(Qt::black)); // outside the 64 x 64 picture
}

TEST_F(PictureTest, LoadFromMemoryChecksTheHeaderToo) {
    EXPECT_TRUE(JpegPicture::LoadFromMemory(QByteArray())->isEmpty());
    try {
        JpegPicture::LoadFromMemory("GIF89a");
        ADD_FAILURE() << "loaded";
    } catch (const EPictureError& error) {
        EXPECT_EQ(error.what(), JpegError(JERR_NO_SOI));
    }
}

} // namespace
} // namespace lunivar::platform
