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

// A new QImage has undefined pixels, so both parts together must cover it. The right part takes
// what the halving leaves: a width of 5 gives 2 and 3 columns.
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
    // Per channel, on a scale of 0 to 255. Black around a picture is compared exactly instead,
    // because the box fills it and no JPEG coding touches it.
    const int slack = 24;
    if (std::abs(seen.red() - expected.red()) <= slack &&
        std::abs(seen.green() - expected.green()) <= slack &&
        std::abs(seen.blue() - expected.blue()) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "saw " << seen.name().toStdString() << ", expected " << expected.name().toStdString();
}

// The expected text is built from libjpeg's own message codes, so the tests name constants from
// jerror.h and the numbers follow the library they are compiled against.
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
        // The numbers below depend on this size: 100 rows need 13 rows of 8-pixel blocks, or 7
        // rows of 16-pixel MCUs.
        box.setFixedSize(100, 100);
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time QTemporaryDir removes it.
    void TearDown() override { QDir::setCurrent(previous); }

    // A failed ASSERT here ends this helper, not the test that called it; the test goes on,
    // already marked as failed.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // grab() sends the box through paintEvent and returns the result, so the box need not be on
    // screen.
    QImage Shown() { return box.grab().toImage(); }

    QTemporaryDir directory;
    QString previous;
    PictureBox box;
};

TEST_F(PictureTest, LoadFailuresGiveTheirMessages) {
    const QByteArray good = Encode(Plain(32, 32, Qt::red));
    Write("images/good.jpg", good);
    // A valid JPEG under a .png name: it must be refused for its name, not for its contents.
    Write("images/moonphase3.png", good);
    Write("images/text.jpg", "This is not a picture.\n");
    Write("images/soi.jpg", QByteArray("\xFF\xD8", 2));
    // Cut exactly before the first scan: the headers are complete but no image data follows.
    Write("images/cut.jpg", good.left(StartOfScan(good)));
    Write("images/lossless.jpg", WithFrameMarker(good, 0xC3));
    Write("images/empty.jpg", QByteArray());
    ASSERT_TRUE(QDir().mkdir("images/folder.jpg"));
    ASSERT_EQ(::mkfifo("images/fifo.jpg", 0600), 0); // opening it for reading must not wait

    // There are two families of message. What is refused as a file names the path exactly as it
    // was passed in, backslashes included; what libjpeg rejects gives its code. The path
    // "images.jpg\good" shows that the extension must belong to the file name and not to its
    // folder.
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
        {"images\\empty.jpg", JpegError(JERR_INPUT_EMPTY)},
        {"images\\soi.jpg", JpegError(JERR_NO_IMAGE)},
        {"images\\cut.jpg", JpegError(JERR_SOF_NO_SOS)},
        {"images\\lossless.jpg", JpegError(JERR_SOF_UNSUPPORTED)},
    };
    for (const auto& c : cases) {
        try {
            JpegPicture::LoadFromFile(c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const EPictureError& error) {
            // The whole text is compared, since callers see this message as it is.
            EXPECT_EQ(error.what(), c.message) << c.path;
        }
    }
}

TEST_F(PictureTest, AHeaderCutInsideASegmentIsAJpegError) {
    const QByteArray good = Encode(Plain(32, 32, Qt::red));
    // Length 3 keeps the two-byte start-of-image marker and one byte more; the last length stops 5
    // bytes short of the scan marker, inside the segment before it.
    for (const qsizetype length :
         {qsizetype{3}, qsizetype{11}, qsizetype{40}, StartOfScan(good) - 5}) {
        Write("images/cut.jpg", good.left(length));
        try {
            JpegPicture::LoadFromFile("images\\cut.jpg");
            ADD_FAILURE() << "cut at " << length << " loaded";
        } catch (const EPictureError& error) {
            const std::string text = error.what();
            // Must hold before the next step, which skips the prefix's 12 characters to reach the
            // number.
            ASSERT_EQ(text.rfind("JPEG error #", 0), 0u) << text;
            // atoi gives 0 when no digits follow, which the check for a positive code then
            // catches.
            const int code = std::atoi(text.c_str() + 12);
            EXPECT_GT(code, 0) << text;
            // Which code a cut gives depends on where it falls, so the test asks just for a number
            // in libjpeg's own range.
            EXPECT_LT(code, JMSG_LASTMSGCODE) << text;
        }
    }
}

TEST_F(PictureTest, FewerBytesThanTheSizeIsAStreamReadError) {
    // A sysfs file claims a page and yields a few bytes: a file that shrinks under us.
    const char* shortFile = "/sys/devices/system/cpu/online";
    struct stat status {};
    // The test needs a file whose stated size exceeds what it yields, so it is skipped where the
    // path is missing or claims 16 bytes or fewer.
    if (::stat(shortFile, &status) != 0 || status.st_size <= 16)
        GTEST_SKIP() << shortFile << " is not available here";
    // The link gives the file a name with an accepted extension, so the load gets as far as
    // reading it.
    ASSERT_EQ(::symlink(shortFile, "images/short.jpg"), 0);
    try {
        JpegPicture::LoadFromFile("images\\short.jpg");
        ADD_FAILURE() << "loaded";
    } catch (const EPictureError& error) {
        EXPECT_STREQ(error.what(), "Stream read error");
    }
}

TEST_F(PictureTest, AFileLargerThanTheCapIsRefusedUnread) {
    // Sparse files: their size costs no disk. Padding after the end-of-image marker is never
    // parsed, so the file at the cap is a good picture; one byte more and it is not read (were
    // it read, its zeros would be a JPEG error, or no memory).
    const QByteArray good = Encode(Plain(32, 32, Qt::red));
    // The cap is inclusive: a file of exactly kMaxFileSize bytes loads, and one byte more does
    // not.
    const struct {
        const char* name;
        long long size;
        bool loads;
    } cases[] = {
        {"at_cap.jpg", JpegPicture::kMaxFileSize, true},
        {"over_cap.jpg", JpegPicture::kMaxFileSize + 1, false},
        {"two_gib.jpg", 2LL * 1024 * 1024 * 1024, false},
    };
    for (const auto& c : cases) {
        const QString path = QStringLiteral("images/") + c.name;
        Write(path, good);
        // Growing the file keeps the good JPEG at its start and adds zeros after it.
        ASSERT_TRUE(QFile::resize(path, c.size)) << c.name;
        const std::string asBuilt = std::string("images\\") + c.name;
        try {
            EXPECT_EQ(JpegPicture::LoadFromFile(asBuilt)->width(), 32) << c.name;
            // Reached when the load did not throw, so it fails for the rows that should have been
            // refused; the handler below checks the opposite.
            EXPECT_TRUE(c.loads) << c.name << " loaded";
        } catch (const EPictureError& error) {
            EXPECT_FALSE(c.loads) << c.name << ": " << error.what();
            EXPECT_EQ(error.what(), "Cannot open file " + asBuilt);
        }
    }
}

TEST_F(PictureTest, HeaderFactsAndAnyCaseOfTheExtension) {
    const QImage image = Plain(120, 80, Qt::red);
    Write("images/baseline.JPG", Encode(image));
    Write("images/grey.Jpeg", Encode(image, Coding::Baseline, Colour::Grey));
    Write("images/progressive.jpeg", Encode(image, Coding::Progressive));
    // The three names also cover both spellings, jpg and jpeg, in upper, mixed and lower case.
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
    // The colours meet at column 60. Squeezing 120 columns into 100 would move the border to 60 *
    // 100 / 120 = 50, and this pixel would no longer be red.
    EXPECT_TRUE(Near(shown.pixelColor(50, 70), Qt::red));
    EXPECT_TRUE(Near(shown.pixelColor(90, 10), Qt::blue)); // column 90 of 120: not squeezed
    EXPECT_TRUE(Near(shown.pixelColor(99, 79), Qt::blue));
    // The picture's rows are 0 to 79, so row 80 is the first that shows the box's own black.
    EXPECT_EQ(shown.pixelColor(10, 80), QColor(Qt::black)); // below the picture
    EXPECT_EQ(shown.pixelColor(99, 99), QColor(Qt::black));
}

TEST_F(PictureTest, ASmallPictureSitsTopLeftOnBlack) {
    Write("images/small.jpg", Encode(Plain(40, 30, Qt::green)));
    box.loadFromFile("images\\small.jpg");
    const QImage shown = Shown();
    EXPECT_TRUE(Near(shown.pixelColor(5, 5), Qt::green));
    // The picture's last pixel; the next two checks take the first column and the first row beyond
    // it. A centred picture would start at (30, 35) and fail already at (5, 5).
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
    // The shade may be off by the slack, but the three channels must agree exactly: a grey file
    // may not pick up a tint.
    EXPECT_EQ(seen.red(), seen.green());
    EXPECT_EQ(seen.green(), seen.blue());
    box.loadFromFile("images\\cmyk.jpg");
    EXPECT_TRUE(Near(Shown().pixelColor(8, 8), QColor(200, 40, 90)));
}

TEST_F(PictureTest, AFailedLoadKeepsThePreviousPicture) {
    Write("images/good.jpg", Encode(Plain(100, 100, Qt::red)));
    Write("images/text.jpg", "text");
    Write("images/empty.jpg", QByteArray());
    box.loadFromFile("images\\good.jpg");
    // Kept to compare identity: after a failure the box must hold the very same object, not an
    // equal one. It does because LoadFromFile throws before setPicture is called.
    const JpegPicture* before = box.picture();
    // One file that is no JPEG, one that is empty and one that does not exist, so failures from
    // libjpeg and from opening are both covered.
    for (const char* bad : {"images\\text.jpg", "images\\empty.jpg", "images\\missing.jpg"}) {
        EXPECT_THROW(box.loadFromFile(bad), EPictureError) << bad;
        EXPECT_EQ(box.picture(), before) << bad;
        EXPECT_TRUE(Near(Shown().pixelColor(50, 50), Qt::red)) << bad;
    }
}

TEST_F(PictureTest, AHeaderClaimingALargerSizeDecodesOnlyTheBox) {
    // A 48 x 48 red picture whose frame header claims 2,000 x 2,000: the data runs out
    // after the first MCUs, and libjpeg fills the rest with mid-grey. Only the rows the box
    // shows are decoded.
    const QByteArray large = WithClaimedSize(Encode(Plain(48, 48, Qt::red)), 2000, 2000);
    Write("images/large.jpg", large);
    box.loadFromFile("images\\large.jpg");
    EXPECT_EQ(box.picture()->width(), 2000);
    EXPECT_EQ(box.picture()->height(), 2000);
    const QImage shown = Shown();
    EXPECT_FALSE(box.picture()->decodeFailed());
    // An MCU covers 16 x 16 pixels and holds 4 luma and 2 chroma blocks. A row is 2000 / 16 = 125
    // MCUs and is charged at full width though the box shows 100 columns. That makes 5,250 blocks,
    // against 125 * 125 * 6 = 93,750 for the whole claimed picture.
    EXPECT_EQ(box.picture()->decodeWork(), 7 * 125 * 6); // 7 MCU rows of 125 MCUs
    EXPECT_TRUE(Near(shown.pixelColor(2, 2), Qt::red));
    EXPECT_TRUE(Near(shown.pixelColor(90, 90), QColor(128, 128, 128))); // decoded, not black
    EXPECT_EQ(box.picture()->visiblePart(QSize(100, 100)).size(), QSize(100, 100));
}

TEST_F(PictureTest, AProgressiveHeaderClaiming65000SquareIsRefusedAndDrawsBlack) {
    Write("images/huge.jpg",
          WithClaimedSize(Encode(Plain(48, 48, Qt::red), Coding::Progressive), 65000, 65000));
    // Loading succeeds because 65,000 is within libjpeg's limit of 65,500 a side. The refusal
    // comes at the decode: 65,000 / 16 rounds up to 4,063 MCUs each way, about 99 million blocks,
    // and a progressive picture cannot be limited to the rows on view.
    box.loadFromFile("images\\huge.jpg");
    EXPECT_TRUE(box.picture()->isProgressive());
    const QImage shown = Shown();
    EXPECT_TRUE(box.picture()->decodeFailed());
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(90, 90), QColor(Qt::black));
}

TEST_F(PictureTest, ScansBeyondTheBoundStopTheDecode) {
    const QByteArray progressive = Encode(Plain(16, 16, Qt::red), Coding::Progressive);
    // This bound is on the number of scans, not on the work. A 16 x 16 picture is one MCU of 6
    // blocks, so even 1,100 extra scans add at most 6,600 blocks, less than the 8,192 that the
    // budget test below still draws.
    const struct {
        int copies;
        bool fails;
    } cases[] = {{500, false}, {1100, true}};
    for (const auto& c : cases) {
        box.setPicture(JpegPicture::LoadFromMemory(
            WithScanRepeated(progressive, ScanCount(progressive) - 1, c.copies)));
        const QImage shown = Shown();
        EXPECT_EQ(box.picture()->decodeFailed(), c.fails) << c.copies << " extra scans";
        if (c.fails)
            EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::black));
        else
            EXPECT_TRUE(Near(shown.pixelColor(8, 8), Qt::red)) << c.copies << " extra scans";
    }
}

// The work a decode is charged: every block of every scan, an arithmetic-coded block several
// times over, and of a single-scan file only the rows the box shows.
TEST_F(PictureTest, DecodeWorkCountsEveryBlockOfEveryScan) {
    const QImage red = Plain(100, 100, Qt::red);
    // Partial blocks count as whole: 100 / 16 gives 7 MCUs and 100 / 8 gives 13 blocks.
    // Progressive DC scans interleave the components and cover whole MCUs, 7 * 7 * 6 = 294. An AC
    // scan holds one component and stops at its own edge: 13 * 13 = 169 for luma, not 196, and 7 *
    // 7 = 49 for chroma at half size. The 400-row grey file would cost 50 * 13 = 650 if it were
    // decoded to the end.
    const struct {
        const char* what;
        QByteArray jpeg;
        long long work;
    } cases[] = {
        {"colour, 7 x 7 MCUs of 6 blocks", Encode(red), 294},
        {"grey, 13 x 13 blocks", Encode(red, Coding::Baseline, Colour::Grey), 169},
        {"colour progressive: 2 DC scans of 294 blocks, 4 luma AC scans of 169, 4 chroma of 49",
         Encode(red, Coding::Progressive), 2 * 294 + 4 * 169 + 4 * 49},
        {"grey 100 x 400, of which the box shows 13 block rows",
         Encode(Plain(100, 400, Qt::red), Coding::Baseline, Colour::Grey), 169},
        {"arithmetic-coded colour",
         EncodeScans(red, Colour::Rgb, {Scan{{0, 1, 2}}}, 95, Entropy::Arithmetic),
         294 * JpegPicture::kArithmeticBlockWork},
        {"refinement flood: 12 scans of 256 blocks", RefinementFlood({128, 128}, 10), 12 * 256},
        {"scan flood: 10 luma scans of 256 blocks, 2 chroma of 64", ScanFlood({128, 128}, 9),
         10 * 256 + 2 * 64},
    };
    for (const auto& c : cases) {
        box.setPicture(JpegPicture::LoadFromMemory(c.jpeg));
        Shown();
        EXPECT_FALSE(box.picture()->decodeFailed()) << c.what;
        EXPECT_EQ(box.picture()->decodeWork(), c.work) << c.what;
    }
}

// Up to the budget a picture draws; a scan or a block row more and it draws nothing at all,
// not even the rows that a single-scan file had already given.
TEST_F(PictureTest, APictureOverTheWorkBudgetDrawsBlack) {
    const QColor light(200, 200, 200);
    // A height of 104 is exactly 13 block rows, and the 100-pixel box needs all of them. Each 8
    // pixels of width therefore add 13 blocks.
    const auto greyRows = [&light](int width, Entropy entropy) { // 13 block rows
        return EncodeScans(Plain(width, 104, light), Colour::Grey, {Scan{{0}}}, 95, entropy);
    };
    // The pairs close in on the budget from both sides: 32 * 256 = 8,192 blocks draw and 13 * 631
    // = 8,203 do not. Arithmetic-coded blocks weigh kArithmeticBlockWork each, so their limit
    // comes at a much smaller width.
    const struct {
        const char* what;
        QByteArray jpeg;
        bool draws;
    } cases[] = {
        {"32 scans of 256 blocks", RefinementFlood({128, 128}, 30), true},
        {"33 scans of 256 blocks", RefinementFlood({128, 128}, 31), false},
        {"13 rows of 630 blocks", greyRows(5040, Entropy::Huffman), true},
        {"13 rows of 631 blocks", greyRows(5048, Entropy::Huffman), false},
        {"13 rows of 78 arithmetic-coded blocks", greyRows(624, Entropy::Arithmetic), true},
        {"13 rows of 79 arithmetic-coded blocks", greyRows(632, Entropy::Arithmetic), false},
    };
    for (const auto& c : cases) {
        box.setPicture(JpegPicture::LoadFromMemory(c.jpeg));
        const QImage shown = Shown();
        // Holds for failed decodes as well: the work that would pass the budget is not charged.
        EXPECT_LE(box.picture()->decodeWork(), JpegPicture::kMaxDecodeWork) << c.what;
        EXPECT_EQ(box.picture()->decodeFailed(), !c.draws) << c.what;
        if (c.draws) {
            EXPECT_NE(shown.pixelColor(5, 5), QColor(Qt::black)) << c.what;
        } else {
            // With 631 blocks a row, 12 rows cost 7,572 and still fit, so it is the 13th that goes
            // over. Both points lie in earlier rows and must be black all the same.
            EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::black)) << c.what;
            EXPECT_EQ(shown.pixelColor(60, 60), QColor(Qt::black)) << c.what;
        }
    }
}

// Files made to cost as much decoding as their headers allow, each small: the decode stops
// within the budget, whatever the header claims or the scans repeat.
TEST_F(PictureTest, CraftedFilesStayWithinTheWorkBudget) {
    // Some rows go over in a single step: a scan of the 2896 square is 362 * 362 = 131,044 blocks,
    // and one MCU row 65,000 pixels wide is 4,063 * 6 = 24,378. Others go over by repetition, such
    // as 1,000 scans of 256 blocks. The pictures 5,120 wide pass the limit narrowly, with 640 * 13
    // = 8,320 blocks.
    const struct {
        const char* what;
        QByteArray jpeg;
    } cases[] = {
        {"2896 square grey, DC and 999 refinement scans of end-of-band runs",
         RefinementFlood({2896, 2896}, 999)},
        {"128 square noise, 1000 scans", RefinementFlood({128, 128}, 998, true)},
        {"sequential, 998 luma scans", ScanFlood({128, 128}, 997)},
        {"header claiming 65,000 square",
         WithClaimedSize(Encode(Plain(48, 48, Qt::red)), 65000, 65000)},
        {"largest coefficients, Huffman", MaximalBlocks({5120, 104}, Entropy::Huffman)},
        {"largest coefficients, 16-bit codes",
         MaximalBlocks({5120, 104}, Entropy::LongHuffmanCodes)},
        {"largest coefficients, arithmetic", MaximalBlocks({640, 104}, Entropy::Arithmetic)},
    };
    for (const auto& c : cases) {
        box.setPicture(JpegPicture::LoadFromMemory(c.jpeg));
        // Painting comes first, so the two checks below read the state that it leaves behind.
        EXPECT_EQ(Shown().pixelColor(5, 5), QColor(Qt::black)) << c.what;
        EXPECT_TRUE(box.picture()->decodeFailed()) << c.what;
        EXPECT_LE(box.picture()->decodeWork(), JpegPicture::kMaxDecodeWork) << c.what;
    }
}

TEST_F(PictureTest, DamagedDataDrawsWhatDecodedAndNeverThrows) {
    // Two colours at 64 x 64, so the corner's red can come only from data that was decoded. Of the
    // 40 bytes kept from the scan marker on, 14 are the scan header for three components, which
    // leaves 26 bytes of coded data.
    const QByteArray good = Encode(TwoColours(64, 64, Qt::red, Qt::blue));
    // Keep the header and a few bytes of the scan: the top-left corner still decodes.
    box.setPicture(JpegPicture::LoadFromMemory(good.left(StartOfScan(good) + 40)));
    const QImage shown = Shown();
    // Lies in the first MCU. The test says nothing about the rest of the picture, which depends on
    // how far the 26 bytes reach.
    EXPECT_TRUE(Near(shown.pixelColor(1, 1), Qt::red));
    EXPECT_EQ(shown.pixelColor(80, 80), QColor(Qt::black)); // outside the 64 x 64 picture
}

TEST_F(PictureTest, LoadFromMemoryChecksTheHeaderToo) {
    // There is no path to name here, so both failures give a JPEG code: no bytes at all, and bytes
    // that do not begin with the start-of-image marker.
    const struct {
        QByteArray bytes;
        int code;
    } cases[] = {{QByteArray(), JERR_INPUT_EMPTY}, {"GIF89a", JERR_NO_SOI}};
    for (const auto& c : cases) {
        try {
            JpegPicture::LoadFromMemory(c.bytes);
            ADD_FAILURE() << c.code << ": loaded";
        } catch (const EPictureError& error) {
            EXPECT_EQ(error.what(), JpegError(c.code));
        }
    }
}

} // namespace
} // namespace lunivar::platform
