// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/picture/picture.h"
#include "platform/picture_box.h"

#include "testing/jpeg_samples.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>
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

const QSize kBox(100, 100);

// The message of the EPictureError that loading the bytes throws, or "loaded".
std::string LoadError(const QByteArray& bytes, QSize box = kBox) {
    try {
        JpegPicture::LoadFromMemory(bytes, box);
    } catch (const EPictureError& error) {
        return error.what();
    }
    return "loaded";
}

// The same for the file at `path`, as the program builds it.
std::string FileLoadError(const std::string& path) {
    try {
        JpegPicture::LoadFromFile(path, kBox);
    } catch (const EPictureError& error) {
        return error.what();
    }
    return "loaded";
}

const std::string kRefusedInMemory = "Cannot open file <picture in memory>";

// Why loading the bytes was refused for its cost, or Refusal::None when it was not.
picture::Refusal RefusalOf(const QByteArray& bytes) {
    try {
        JpegPicture::LoadFromMemory(bytes, kBox);
    } catch (const EPictureError& error) {
        return error.refusal();
    }
    return picture::Refusal::None;
}

// Runs `work` in a thread of its own, where the loader keeps nothing yet.
template <typename Work>
void InFreshThread(Work work) {
    std::thread thread(work);
    thread.join();
}

// Runs a shell command in `folder`; gives whether it succeeded, with its errors in `errors`.
bool RunShell(const QString& folder, const QString& command, QString* errors,
              int timeoutMs = 120000) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("sh"), {QStringLiteral("-ec"), command});
    if (!process.waitForFinished(timeoutMs)) {
        *errors = QStringLiteral("timed out");
        return false;
    }
    *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The first pixel where the two differ, or success.
::testing::AssertionResult SamePixels(const QImage& seen, const QImage& expected) {
    if (seen.size() != expected.size())
        return ::testing::AssertionFailure()
               << "size " << seen.width() << "x" << seen.height() << ", expected "
               << expected.width() << "x" << expected.height();
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            if (seen.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is "
                       << seen.pixelColor(x, y).name().toStdString() << ", libjpeg gives "
                       << expected.pixelColor(x, y).name().toStdString();
    return ::testing::AssertionSuccess();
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

    QImage shownPicture() { return box.grab().toImage(); }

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
    Write("images/empty.jpg", QByteArray());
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
        {"images\\empty.jpg", JpegError(JERR_INPUT_EMPTY)},
        {"images\\soi.jpg", JpegError(JERR_NO_IMAGE)},
        {"images\\cut.jpg", JpegError(JERR_SOF_NO_SOS)},
    };
    // The same answers in a thread that has read no file yet (the kept buffer is a thread's)
    // and after the others.
    InFreshThread([&] {
        for (const auto& c : cases)
            EXPECT_EQ(FileLoadError(c.path), c.message) << c.path << ", first in its thread";
    });
    for (const auto& c : cases)
        EXPECT_EQ(FileLoadError(c.path), c.message) << c.path;
    for (const auto& c : cases)
        InFreshThread([&] { EXPECT_EQ(FileLoadError(c.path), c.message) << c.path << " alone"; });
}

TEST_F(PictureTest, AHeaderCutInsideASegmentIsAJpegError) {
    const QByteArray good = Encode(Plain(32, 32, Qt::red));
    for (const qsizetype length :
         {qsizetype{3}, qsizetype{11}, qsizetype{40}, StartOfScan(good) - 5}) {
        Write("images/cut.jpg", good.left(length));
        const std::string text = FileLoadError("images\\cut.jpg");
        ASSERT_EQ(text.rfind("JPEG error #", 0), 0u) << "cut at " << length << ": " << text;
        const int code = std::atoi(text.c_str() + 12);
        EXPECT_GT(code, 0) << text;
        EXPECT_LT(code, JMSG_LASTMSGCODE) << text;
    }
}

TEST_F(PictureTest, FewerBytesThanTheSizeIsAStreamReadError) {
    // A sysfs file claims a page and yields a few bytes: a file that shrinks under us.
    const char* shortFile = "/sys/devices/system/cpu/online";
    struct stat status {};
    if (::stat(shortFile, &status) != 0 || status.st_size <= 16)
        GTEST_SKIP() << shortFile << " is not available here";
    ASSERT_EQ(::symlink(shortFile, "images/short.jpg"), 0);
    EXPECT_EQ(FileLoadError("images\\short.jpg"), "Stream read error");
}

TEST_F(PictureTest, AFileLargerThanTheCapIsRefusedUnread) {
    // Sparse files: their size costs no disk. Padding after the end-of-image marker is never
    // parsed, so the file at the cap is a good picture; one byte more and it is not read (were
    // it read, its zeros would be a JPEG error, or no memory).
    const QByteArray good = Encode(Plain(32, 32, Qt::red));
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
        ASSERT_TRUE(QFile::resize(path, c.size)) << c.name;
        const std::string asBuilt = std::string("images\\") + c.name;
        try {
            EXPECT_EQ(JpegPicture::LoadFromFile(asBuilt, kBox)->width(), 32) << c.name;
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
        const auto picture = JpegPicture::LoadFromFile(c.path, kBox);
        EXPECT_EQ(picture->width(), 120) << c.path;
        EXPECT_EQ(picture->height(), 80) << c.path;
        EXPECT_EQ(picture->isGrayscale(), c.grey) << c.path;
        EXPECT_EQ(picture->isProgressive(), c.progressive) << c.path;
        EXPECT_EQ(picture->visiblePart().size(), QSize(100, 80)) << c.path; // decoded at load
    }
}

TEST_F(PictureTest, DrawnAtNaturalSizeFromTheTopLeftAndCut) {
    Write("images/wide.jpg", Encode(TwoColours(120, 80, Qt::red, Qt::blue)));
    box.loadFromFile("images\\wide.jpg");
    const QImage shown = shownPicture();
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
    const QImage shown = shownPicture();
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
    QColor seen = shownPicture().pixelColor(8, 8);
    EXPECT_TRUE(Near(seen, grey));
    EXPECT_EQ(seen.red(), seen.green());
    EXPECT_EQ(seen.green(), seen.blue());
    box.loadFromFile("images\\cmyk.jpg");
    EXPECT_TRUE(Near(shownPicture().pixelColor(8, 8), QColor(200, 40, 90)));
}

// A refusal, for any reason, leaves the picture shown before, and says so.
TEST_F(PictureTest, AFailedLoadKeepsThePreviousPicture) {
    Write("images/good.jpg", Encode(Plain(100, 100, Qt::red)));
    Write("images/text.jpg", "text");
    Write("images/empty.jpg", QByteArray());
    Write("images/flood.jpg", RefinementFlood({2896, 2896}, 999));
    box.loadFromFile("images\\good.jpg");
    const JpegPicture* before = box.picture();
    const struct {
        const char* path;
        std::string message;
    } cases[] = {
        {"images\\text.jpg", JpegError(JERR_NO_SOI)},
        {"images\\empty.jpg", JpegError(JERR_INPUT_EMPTY)},
        {"images\\missing.jpg", "Cannot open file images\\missing.jpg"},
        {"images\\flood.jpg", "Cannot open file images\\flood.jpg"},
    };
    for (const auto& c : cases) {
        try {
            box.loadFromFile(c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const EPictureError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(box.picture(), before) << c.path;
        EXPECT_TRUE(Near(shownPicture().pixelColor(50, 50), Qt::red)) << c.path;
    }
}

// The top-left `box` of the bytes as libjpeg decodes the whole picture, with libjpeg's own
// memory source and no cut: the reference for the loader's box.
QImage WholeDecodeCorner(const QByteArray& bytes, QSize box = kBox) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    errors.output_message = [](j_common_ptr) {
    };
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_RGB;
    jpeg_start_decompress(&cinfo);
    QImage whole(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                 QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = whole.scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return whole.copy(0, 0, std::min(box.width(), whole.width()),
                      std::min(box.height(), whole.height()));
}

// A picture taller than the box is decoded only down to the rows the box's output reads,
// with the context rows of the upsampler and of block smoothing: libjpeg reads a frame
// header cut to those rows. The box is the whole decode's, and the picture keeps its own
// height.
TEST_F(PictureTest, ATallPictureIsDecodedOnlyToTheRowsTheBoxNeeds) {
    const QImage tall = TwoColours(64, 400, Qt::red, Qt::blue);
    const QByteArray colour = Encode(tall, Coding::Progressive); // 4:2:0
    const QByteArray grey = Encode(tall, Coding::Progressive, Colour::Grey);
    // A header that claims more rows than the data holds: libjpeg makes up the rest.
    const QByteArray claimed = WithClaimedSize(Encode(Plain(48, 48, Qt::red)), 2000, 2000);
    // Metadata before the frame header that holds a frame header of its own: the one cut
    // must be the one libjpeg reads.
    QByteArray decoy =
        QByteArray("\xFF\xC0\x00\x11\x08\x13\x88\x00\x40\x03", 10) + QByteArray(20, '\x11');
    decoy = QByteArray("\xFF\xE1", 2) + char(0) + char(decoy.size() + 2) + decoy;
    const QByteArray withDecoy = colour.left(2) + decoy + QByteArray("\xFF\xFF", 2) + colour.mid(2);
    const struct {
        const char* what;
        QByteArray jpeg;
        QSize box;
        int height;
        int decoded;
    } cases[] = {
        // Rows 0 to 99, the upsampler's row 100, two block rows more for smoothing: through
        // iMCU row 14 of 8 rows, or for 4:2:0 (chroma row 50, block row 8) row 8 of 16.
        {"grey", grey, kBox, 400, 120},
        {"4:2:0", colour, kBox, 400, 144},
        {"4:2:0, a box 200 rows high", colour, QSize(100, 200), 400, 240},
        {"claimed 2,000 rows", claimed, kBox, 2000, 144},
        {"a frame header in the metadata", withDecoy, kBox, 400, 144},
        {"no taller than the rows needed", Encode(Plain(64, 144, Qt::red)), kBox, 144, 144},
    };
    for (const auto& c : cases) {
        const auto picture = JpegPicture::LoadFromMemory(c.jpeg, c.box);
        EXPECT_EQ(picture->height(), c.height) << c.what;
        EXPECT_EQ(picture->decodedHeight(), c.decoded) << c.what;
        EXPECT_TRUE(SamePixels(picture->visiblePart(), WholeDecodeCorner(c.jpeg, c.box))) << c.what;
    }
}

// Heights libjpeg refuses are not cut, so that its answer stays its own.
TEST_F(PictureTest, AHeightLibjpegRefusesGivesItsErrorUncut) {
    for (const Coding coding : {Coding::Baseline, Coding::Progressive}) {
        const QByteArray good = Encode(Plain(48, 48, Qt::red), coding);
        EXPECT_EQ(LoadError(WithClaimedSize(good, 48, 0)), JpegError(JERR_EMPTY_IMAGE));
        EXPECT_EQ(LoadError(WithClaimedSize(good, 48, 65501)), JpegError(JERR_IMAGE_TOO_BIG));
        EXPECT_EQ(LoadError(WithClaimedSize(good, 48, 65535)), JpegError(JERR_IMAGE_TOO_BIG));
        const auto tallest = JpegPicture::LoadFromMemory(WithClaimedSize(good, 48, 65500), kBox);
        EXPECT_EQ(tallest->height(), 65500);
        EXPECT_EQ(tallest->decodedHeight(), 144);
    }
}

// Below the cut, libjpeg goes on at the marker that ends each scan's data. A stray marker
// code in the data there, which a decode of the whole picture passes over at the next
// restart, stays data: the picture draws as the whole decode draws it.
TEST_F(PictureTest, AStrayMarkerBelowTheCutLeavesThePictureAsTheWholeDecodeDraws) {
    const QByteArray good =
        EncodeScans(Noise({64, 400}), Colour::Grey, {Scan{{0}, 0, 0, 0, 0}, Scan{{0}, 1, 63, 0, 0}},
                    95, Entropy::Huffman, 8); // a restart every row of blocks
    // Into the AC scan's data at nine tenths of its length, far below the cut, where no FF
    // stands before it.
    const qsizetype acScan = good.indexOf(QByteArray("\xFF\xDA", 2), StartOfScan(good) + 2);
    const qsizetype end = good.lastIndexOf(QByteArray("\xFF\xD9", 2));
    qsizetype at = acScan + (end - acScan) * 9 / 10;
    while (good[at - 1] == '\xFF' || good[at] == '\xFF')
        ++at;
    const QByteArray stray = good.left(at) + QByteArray("\xFF\x05", 2) + good.mid(at);
    const auto picture = JpegPicture::LoadFromMemory(stray, kBox);
    EXPECT_EQ(picture->decodedHeight(), 120);
    EXPECT_TRUE(SamePixels(picture->visiblePart(), WholeDecodeCorner(stray)));
    EXPECT_TRUE(SamePixels(picture->visiblePart(), WholeDecodeCorner(good)));
}

// Refusals for cost name the file, as for a file that cannot be opened, and invent no
// libjpeg code. Each flood is sized so that even the rows the box needs cost many times
// what an update may spend.
TEST_F(PictureTest, APictureOverItsBoundsIsRefusedWithItsName) {
    using picture::Refusal;
    const QByteArray corner = Encode(Plain(48, 48, Qt::red), Coding::Progressive);
    const QByteArray progressive = Encode(Plain(16, 16, Qt::red), Coding::Progressive);
    const int scansToTheCap = static_cast<int>(
        (JpegPicture::kMaxFileSize - progressive.size()) /
        (WithScanRepeated(progressive, ScanCount(progressive) - 1, 1).size() - progressive.size()));
    const struct {
        const char* what;
        QByteArray jpeg;
        Refusal why;
    } cases[] = {
        {"2896 square grey, DC and 999 refinement scans", RefinementFlood({2896, 2896}, 999),
         Refusal::Time},
        {"progressive header claiming 65,000 square: the coefficient buffer",
         WithClaimedSize(corner, 65000, 65000), Refusal::Memory},
        {"16 square, scans to the size cap",
         WithScanRepeated(progressive, ScanCount(progressive) - 1, scansToTheCap - 1),
         Refusal::Time},
        {"8192 x 512 grey, DC and 997 end-of-band scans over every block",
         EndOfBandFlood({8192, 512}, 997), Refusal::Time},
        {"largest coefficients, arithmetic, rows 4,000 blocks wide",
         MaximalBlocks({32000, 104}, Entropy::Arithmetic), Refusal::Step},
    };
    for (const auto& c : cases) {
        Write("images/costly.jpg", c.jpeg);
        EXPECT_EQ(FileLoadError("images\\costly.jpg"), "Cannot open file images\\costly.jpg")
            << c.what;
        EXPECT_EQ(RefusalOf(c.jpeg), c.why) << c.what;
    }
    EXPECT_EQ(LoadError(cases[0].jpeg), kRefusedInMemory);
}

// libjpeg's errors past the header are its own, with their codes.
TEST_F(PictureTest, AnErrorInALaterScanIsAJpegError) {
    const QByteArray progressive = Encode(Plain(64, 64, Qt::red), Coding::Progressive);
    const struct {
        const char* what;
        QByteArray jpeg;
        int code;
    } cases[] = {
        {"a band running backwards", WithScanBand(progressive, 2, 5, 2), JERR_BAD_PROGRESSION},
        {"a Huffman table never defined", WithScanTables(progressive, 3, 3), JERR_NO_HUFF_TABLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadError(c.jpeg), JpegError(c.code)) << c.what;
}

// A sequential scan codes every coefficient whatever band its header gives; libjpeg only
// warns about the band, and the picture draws as with a right one.
TEST_F(PictureTest, ASequentialScanWithABandInItsHeaderDrawsAsAnyOther) {
    const QByteArray good = Encode(TwoColours(64, 64, Qt::red, Qt::blue));
    for (const auto& [ss, se] : {std::pair{0, 255}, std::pair{5, 2}, std::pair{63, 63}}) {
        const QByteArray odd = WithScanBand(good, 0, ss, se);
        EXPECT_EQ(JpegPicture::LoadFromMemory(odd, kBox)->visiblePart(),
                  JpegPicture::LoadFromMemory(good, kBox)->visiblePart())
            << ss << "-" << se;
    }
}

// A sequential picture may code each component in a scan of its own: it draws as the
// one-scan file.
TEST_F(PictureTest, ASequentialScanForEachComponentDrawsAsOneScanForAll) {
    const QImage image = TwoColours(200, 120, Qt::red, Qt::blue);
    for (const Entropy entropy : {Entropy::Huffman, Entropy::Arithmetic}) {
        const QByteArray interleaved =
            EncodeScans(image, Colour::Rgb, {Scan{{0, 1, 2}}}, 95, entropy);
        const QByteArray separate =
            EncodeScans(image, Colour::Rgb, {Scan{{0}}, Scan{{1}}, Scan{{2}}}, 95, entropy);
        ASSERT_EQ(ScanCount(separate), 3);
        EXPECT_EQ(JpegPicture::LoadFromMemory(separate, kBox)->visiblePart(),
                  JpegPicture::LoadFromMemory(interleaved, kBox)->visiblePart());
    }
}

// At the edge of what a step may cost, a picture is decided by its geometry alone: the same
// in a thread that has loaded nothing and after other pictures.
TEST_F(PictureTest, AtTheStepLimitAPictureIsDecidedTheSameEveryTime) {
    for (const Entropy entropy : {Entropy::Huffman, Entropy::Arithmetic}) {
        // The widest one-row grey picture whose row the limit admits, found from the bound's
        // own rule, and one MCU wider.
        picture::ScanShape shape;
        shape.arithmetic = entropy == Entropy::Arithmetic;
        shape.blocksPerMcu = 1;
        int blocks = 1;
        for (;; ++blocks) {
            shape.mcusPerRow = shape.blocksPerRow = blocks + 1;
            if (picture::WorstRowCost(shape) > picture::kMaxStepNs)
                break;
        }
        if (blocks * 8 > 65500)
            continue; // no width reaches the limit for this coding
        const QByteArray inside =
            EncodeScans(Plain(blocks * 8, 8, Qt::gray), Colour::Grey, {Scan{{0}}}, 95, entropy);
        const QByteArray outside =
            EncodeScans(Plain(blocks * 8 + 8, 8, Qt::gray), Colour::Grey, {Scan{{0}}}, 95, entropy);
        for (int round = 0; round < 2; ++round) {
            const auto decide = [&] {
                EXPECT_EQ(RefusalOf(inside), picture::Refusal::None) << blocks;
                EXPECT_EQ(RefusalOf(outside), picture::Refusal::Step) << blocks;
            };
            if (round == 0)
                InFreshThread(decide);
            else
                decide();
        }
    }
}

TEST_F(PictureTest, DamagedDataDrawsWhatDecodedAndNeverThrows) {
    const QByteArray good = Encode(TwoColours(64, 64, Qt::red, Qt::blue));
    // Keep the header and a few bytes of the scan: the top-left corner still decodes.
    box.setPicture(JpegPicture::LoadFromMemory(good.left(StartOfScan(good) + 40), kBox));
    const QImage shown = shownPicture();
    EXPECT_TRUE(Near(shown.pixelColor(1, 1), Qt::red));
    EXPECT_EQ(shown.pixelColor(80, 80), QColor(Qt::black)); // outside the 64 x 64 picture
}

TEST_F(PictureTest, LoadFromMemoryChecksTheHeaderToo) {
    const struct {
        QByteArray bytes;
        int code;
    } cases[] = {{QByteArray(), JERR_INPUT_EMPTY}, {"GIF89a", JERR_NO_SOI}};
    for (const auto& c : cases)
        EXPECT_EQ(LoadError(c.bytes), JpegError(c.code));
}

// --- every picture libjpeg's tools make, drawn as libjpeg decodes it -----------------------

// What the README's rule on pictures looks at, as libjpeg reads the header.
struct HeaderFacts {
    bool arithmetic = false;
    bool severalScans = false; // progressive, or a component in a scan of its own
    unsigned restartInterval = 0;
    int width = 0;
    int components = 0;
};

HeaderFacts ReadHeaderFacts(const QByteArray& bytes) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const HeaderFacts facts{
        cinfo.arith_code != 0, cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components,
        cinfo.restart_interval, static_cast<int>(cinfo.image_width), cinfo.num_components};
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

// The picture at `path` (as the program builds it) draws its box as `expected`, or is
// refused where the README's rule on pictures allows it: for its geometry, an
// arithmetic-coded picture wider than 240 pixels, a Huffman-coded one with restarts wider
// than 8,000, one of several scans whose width times its components passes 10,900; for its
// time, where the machine is loaded, one that costs more than kSameAnswerNs unbounded.
::testing::AssertionResult DrawsAsExpected(const std::string& path, const QImage& expected) {
    try {
        const auto picture = JpegPicture::LoadFromFile(path, kBox);
        return SamePixels(picture->visiblePart().convertToFormat(QImage::Format_RGB32),
                          expected.convertToFormat(QImage::Format_RGB32));
    } catch (const EPictureError& error) {
        QString file = QString::fromStdString(path);
        file.replace('\\', '/');
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return ::testing::AssertionFailure() << error.what();
        const QByteArray bytes = in.readAll();
        const HeaderFacts facts = ReadHeaderFacts(bytes);
        switch (error.refusal()) {
        case picture::Refusal::Step:
            if ((facts.arithmetic && facts.width > 240) ||
                (!facts.arithmetic && facts.restartInterval > 0 && facts.width > 8000))
                return ::testing::AssertionSuccess();
            break;
        case picture::Refusal::Memory:
            if (facts.severalScans && facts.width * facts.components > 10900)
                return ::testing::AssertionSuccess();
            break;
        case picture::Refusal::Time: {
            const long long cost =
                JpegPicture::LoadFromMemory(bytes, kBox, JpegPicture::Bound::Unbounded)
                    ->loadCpuNs();
            if (cost > picture::kSameAnswerNs)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                   << error.what() << " for its time, though it costs " << cost << " ns";
        }
        case picture::Refusal::None:
            break;
        }
        return ::testing::AssertionFailure()
               << error.what() << ", refused as the rule on pictures does not say";
    }
}

// A scan script for cjpeg -scans: for each component, its DC coefficient first at half
// precision and then its last bit, then each of `bands` AC bands at a quarter precision and
// its two last bits: one scan per band and bit.
QString ScanScript(const std::vector<std::pair<int, int>>& componentsAndBands) {
    QString script;
    for (const auto& [component, bands] : componentsAndBands) {
        const QString c = QString::number(component);
        script += c + ": 0-0, 0, 1;\n" + c + ": 0-0, 1, 0;\n";
        for (int b = 0; b < bands; ++b) {
            const int ss = 1 + b * 63 / bands;
            const int se = (b + 1) * 63 / bands;
            const QString band = c + ": " + QString::number(ss) + "-" + QString::number(se);
            script += band + ", 0, 2;\n" + band + ", 2, 1;\n" + band + ", 1, 0;\n";
        }
    }
    return script;
}

TEST_F(PictureTest, EveryPictureTheToolsMakeDrawsAsLibjpegDecodesIt) {
    for (const char* tool : {"cjpeg", "djpeg", "jpegtran", "convert"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing: scripts/setup.sh test installs it";
    const QString folder = QDir::current().filePath(QStringLiteral("images"));
    QString errors;
    // The project's own picture, and larger copies of it.
    ASSERT_TRUE(RunShell(folder,
                         "djpeg -ppm '" LUNIVAR_SOURCE_DIR "/images/moonphase29.jpg' > m.ppm\n"
                         "convert m.ppm -resize 200x200 m200.ppm\n"
                         "convert m.ppm -resize 400x400 m400.ppm\n"
                         "convert m.ppm -resize 3000x3000 m3000.ppm\n"
                         "convert m.ppm -colorspace CMYK -quality 95 cmyk_source.jpg",
                         &errors))
        << errors.toStdString();
    Write("images/manycolour.txt", ScanScript({{0, 11}, {1, 10}, {2, 10}}).toLatin1()); // 99 scans
    Write("images/manygrey.txt", ScanScript({{0, 20}}).toLatin1());                     // 62 scans

    std::vector<std::pair<QString, QString>> cases = {
        {"moon_arith_progressive",
         "jpegtran -arithmetic -progressive '" LUNIVAR_SOURCE_DIR "/images/moonphase29.jpg'"},
        {"baseline", "cjpeg -quality 95 m.ppm"},
        {"optimised", "cjpeg -quality 95 -optimize m.ppm"},
        {"restart_every_mcu", "cjpeg -quality 95 -restart 1B m.ppm"},
        {"scans99_444", "cjpeg -quality 95 -sample 1x1 -scans manycolour.txt m.ppm"},
        {"scans99_420", "cjpeg -quality 95 -sample 2x2 -scans manycolour.txt m.ppm"},
        {"scans62_grey", "cjpeg -quality 95 -grayscale -scans manygrey.txt m.ppm"},
        {"scans99_444_arith",
         "cjpeg -quality 95 -sample 1x1 -arithmetic -scans manycolour.txt m.ppm"},
        {"scans99_420_arith",
         "cjpeg -quality 95 -sample 2x2 -arithmetic -scans manycolour.txt m.ppm"},
        {"scans62_grey_arith",
         "cjpeg -quality 95 -grayscale -arithmetic -scans manygrey.txt m.ppm"},
        {"progressive_200_444", "cjpeg -quality 95 -sample 1x1 -progressive m200.ppm"},
        {"progressive_400_420", "cjpeg -quality 95 -sample 2x2 -progressive m400.ppm"},
        {"sequential_3000_444", "cjpeg -quality 95 -sample 1x1 m3000.ppm"},
    };
    // Every sampling and colour model, each coded four ways.
    const std::pair<QString, QString> sources[] = {
        {"444", "cjpeg -quality 95 -sample 1x1 m.ppm"},
        {"422", "cjpeg -quality 95 -sample 2x1 m.ppm"},
        {"420", "cjpeg -quality 95 -sample 2x2 m.ppm"},
        {"440", "cjpeg -quality 95 -sample 1x2 m.ppm"},
        {"411", "cjpeg -quality 95 -sample 4x1 m.ppm"},
        {"grey", "cjpeg -quality 95 -grayscale m.ppm"},
        {"rgb", "cjpeg -quality 95 -rgb m.ppm"},
        {"cmyk", "cat cmyk_source.jpg"},
    };
    for (const auto& [name, command] : sources) {
        cases.emplace_back(name, command);
        cases.emplace_back(name + "_progressive", command + " | jpegtran -progressive");
        cases.emplace_back(name + "_arith", command + " | jpegtran -arithmetic");
        cases.emplace_back(name + "_arith_progressive",
                           command + " | jpegtran -arithmetic -progressive");
    }
    for (const auto& [name, command] : cases)
        ASSERT_TRUE(RunShell(folder, command + " > " + name + ".jpg", &errors))
            << name.toStdString() << ": " << errors.toStdString();
    // Metadata up to just under the size cap: Exif-sized APP1 segments and comments.
    QFile baseline(QStringLiteral("images/baseline.jpg"));
    ASSERT_TRUE(baseline.open(QIODevice::ReadOnly));
    const QByteArray plain = baseline.readAll();
    const int fill = static_cast<int>((JpegPicture::kMaxFileSize - plain.size()) / 65535) - 1;
    Write("images/metadata_app1.jpg", WithSegments(plain, 0xE1, 65531, fill));
    Write("images/metadata_comments.jpg", WithSegments(plain, 0xFE, 65531, fill));
    cases.emplace_back("metadata_app1", QString());
    cases.emplace_back("metadata_comments", QString());

    for (const auto& [name, command] : cases) {
        const std::string what = name.toStdString();
        ASSERT_TRUE(RunShell(folder, "djpeg -ppm " + name + ".jpg > " + name + ".ppm", &errors))
            << what << ": " << errors.toStdString();
        QImage expected(QStringLiteral("images/") + name + ".ppm");
        ASSERT_FALSE(expected.isNull()) << what;
        expected =
            expected.copy(0, 0, std::min(expected.width(), 100), std::min(expected.height(), 100));
        EXPECT_TRUE(DrawsAsExpected("images\\" + what + ".jpg", expected)) << what;
    }
}

// The top-left `box` of a binary PPM or, for greyscale, PGM as djpeg writes them (maxval
// 255), in RGB. Qt's own reader refuses the widest strips.
QImage PpmCorner(const QString& path, QSize box) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    char kind = 0;
    int width = 0;
    int height = 0;
    int maxval = 0;
    int headerLength = 0;
    if (std::sscanf(bytes.constData(), "P%c %d %d %d%n", &kind, &width, &height, &maxval,
                    &headerLength) != 4 ||
        (kind != '5' && kind != '6') || maxval != 255 || width <= 0 || height <= 0)
        return {};
    const int channels = kind == '6' ? 3 : 1;
    const qsizetype start = headerLength + 1; // one whitespace byte ends the header
    if (bytes.size() - start < static_cast<qsizetype>(channels) * width * height)
        return {};
    QImage corner(std::min(width, box.width()), std::min(height, box.height()),
                  QImage::Format_RGB888);
    for (int y = 0; y < corner.height(); ++y) {
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData()) + start +
                         static_cast<qsizetype>(channels) * width * y;
        unsigned char* out = corner.scanLine(y);
        for (int x = 0; x < corner.width() * 3; ++x)
            out[x] = in[channels == 3 ? x : x / 3];
    }
    return corner;
}

// Every picture testing/make_pictures.sh makes (every sampling and colour model, noise and
// stripes up to the box's edges at quality 95 and 100, every coding, progressive files cut
// short, heights around the rows the loader decodes, long strips, large metadata) draws
// exactly as djpeg decodes the whole picture, cut to the box, unless the rule on pictures
// refuses it (DrawsAsExpected).
TEST_F(PictureTest, EveryGeneratedPictureDrawsAsDjpegDecodesTheWholePicture) {
    for (const char* tool : {"cjpeg", "djpeg", "jpegtran", "convert", "python3"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing: scripts/setup.sh test installs it";
    const QString folder = QDir::current().filePath(QStringLiteral("images"));
    QString errors;
    ASSERT_TRUE(RunShell(folder,
                         "'" LUNIVAR_SOURCE_DIR "/testing/make_pictures.sh' . "
                         "'" LUNIVAR_JPEG_API_WRITER "' >/dev/null\n"
                         "for f in *.jpg; do djpeg -ppm \"$f\" >\"${f%.jpg}.ppm\"; done",
                         &errors, 480000))
        << errors.toStdString();
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const std::string what = name.toStdString();
        const QImage expected = PpmCorner(folder + "/" + name.chopped(4) + ".ppm", kBox);
        ASSERT_FALSE(expected.isNull()) << what;
        EXPECT_TRUE(DrawsAsExpected("images\\" + what, expected)) << what;
    }
}

// Arithmetic-coded progressive pictures of the Moon, 4:4:4: at 400 x 400 a row of MCUs of
// the scan that codes all three components holds 150 blocks and the picture draws; at 1,400
// x 1,400 it holds 525, which at the most an arithmetic-coded block can cost is more than a
// step may take, and the picture is refused before its first row.
TEST_F(PictureTest, AnArithmeticProgressivePictureDrawsUpToItsCost) {
    const QString folder = QDir::current().filePath(QStringLiteral("images"));
    for (const int side : {400, 1400}) {
        const QString size = QString::number(side);
        QString errors;
        ASSERT_TRUE(RunShell(folder,
                             "djpeg -ppm '" LUNIVAR_SOURCE_DIR "/images/moonphase29.jpg' |"
                             " convert - -resize " +
                                 size + "x" + size +
                                 " ppm:- | cjpeg -quality 95 -sample 1x1 |"
                                 " jpegtran -arithmetic -progressive > large.jpg",
                             &errors))
            << errors.toStdString();
        EXPECT_EQ(FileLoadError("images\\large.jpg"),
                  side == 400 ? "loaded" : "Cannot open file images\\large.jpg")
            << side;
        if (side == 1400) {
            QFile large(QStringLiteral("images/large.jpg"));
            ASSERT_TRUE(large.open(QIODevice::ReadOnly));
            EXPECT_EQ(RefusalOf(large.readAll()), picture::Refusal::Step);
        }
    }
}

// Lossless JPEG is libjpeg's to answer: libjpeg-turbo 3 decodes it, 2.1 refuses it.
TEST_F(PictureTest, ALosslessPictureGetsLibjpegsOwnAnswer) {
#if LIBJPEG_TURBO_VERSION_NUMBER >= 3000000
    const QString folder = QDir::current().filePath(QStringLiteral("images"));
    QString errors;
    ASSERT_TRUE(RunShell(folder,
                         "djpeg -ppm '" LUNIVAR_SOURCE_DIR "/images/moonphase29.jpg' > m.ppm\n"
                         "cjpeg -lossless 1 m.ppm > lossless.jpg\n"
                         "djpeg -ppm lossless.jpg > lossless.ppm",
                         &errors))
        << errors.toStdString();
    const auto picture = JpegPicture::LoadFromFile("images\\lossless.jpg", kBox);
    EXPECT_TRUE(SamePixels(picture->visiblePart().convertToFormat(QImage::Format_RGB32),
                           QImage("images/lossless.ppm").convertToFormat(QImage::Format_RGB32)));
#else
    const QByteArray good = Encode(Plain(32, 32, Qt::red));
    EXPECT_EQ(LoadError(WithFrameMarker(good, 0xC3)), JpegError(JERR_SOF_UNSUPPORTED));
#endif
}

} // namespace
} // namespace lunivar::platform
