// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The display update: Julian Date, day of year, the picture and the phase name, and what
// stays when a picture cannot be loaded.
#include "form_fixture.h"

#include "calendar/moon.h"
#include "platform/datetime_picker.h"
#include "platform/label.h"
#include "platform/picture/picture.h"
#include "platform/picture_box.h"
#include "testing/jpeg_samples.h"

#include <QFile>
#include <QImage>

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace lunivar::ui::testing {
namespace {

using DisplayTest = FormFixture;

// Gives the bytes of a whole JPEG file in one flat colour. The content doesn't matter to the tests
// below: they tell pictures apart by their size or by the address of the picture object.
QByteArray JpegOfSize(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    return platform::testing_jpeg::Encode(image);
}

TEST_F(DisplayTest, ShowsJulianDateDayOfYearPictureAndName) {
    // The two moments of a case need not agree, which shows which value feeds which label. In the
    // first they are almost a year apart: 2451545.0000 can come only from utc, and 366, the last
    // day of a leap year, only from local. In the second, 05:00 is 5/24 = 0.2083 of a day after
    // the midnight value 2451910.5, hence .7083.
    struct Case {
        TDateTime utc, local;
        const char* julianDate;
        const char* dayOfYear;
    } const cases[] = {
        {EncodeMoment(2000, 1, 1, 12, 0, 0, 0), EncodeMoment(2000, 12, 31, 7, 0, 0, 0),
         "2451545.0000", "366"},
        {EncodeMoment(2001, 1, 1, 5, 0, 0, 0), EncodeMoment(2001, 1, 1, 0, 0, 0, 0), "2451910.7083",
         "1"},
        {EncodeMoment(2001, 3, 1, 0, 0, 0, 0), EncodeMoment(2001, 3, 1, 0, 0, 0, 0), "2451969.5000",
         "60"},
    };
    for (const Case& c : cases) {
        ShowMoment(*form_, c.utc, c.local);
        EXPECT_EQ(form_->JDValueLabel->text(), c.julianDate);
        EXPECT_EQ(form_->DOYValueLabel->text(), c.dayOfYear);
        // The expected index comes from the calendar functions themselves, so this checks that the
        // window agrees with them, not that their results are right.
        const std::int32_t index =
            PhaseIndexOf(LunationFractionAt(c.utc, MoonEpoch).LunationFraction);
        EXPECT_EQ(DisplayState.PhaseIndex, index);
        EXPECT_EQ(DisplayState.MoonImagePath, MoonImageFileName(index));
        EXPECT_EQ(form_->PhaseLabel->text().toStdString(), PhaseNameOf(index));
        ASSERT_NE(form_->MoonImage->picture(), nullptr);
        EXPECT_EQ(form_->MoonImage->picture()->width(), 100);
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

TEST_F(DisplayTest, MissingImagesFolderShowsOneErrorAndKeepsPictureAndPlaceholder) {
    // Must come before the activation, whose display update is the one meant to fail.
    removeImages();
    // The picture stored with the window is a real one: an empty picture is not accepted.
    const platform::JpegPicture* initial = form_->MoonImage->picture();
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(initial->width(), 100);
    EXPECT_EQ(initial->visiblePart().size(), QSize(100, 100));
    showAndActivate();
    ASSERT_EQ(errors_.size(), 1);
    // The reported text ends with a full stop, which the exception texts in the next test don't
    // have.
    EXPECT_EQ(errors_.front().toStdString(),
              "Cannot open file " + DisplayState.MoonImagePath + ".");
    EXPECT_TRUE(errors_.front().startsWith("Cannot open file images\\moonphase"));
    // The name stays at its placeholder while the two numbers below have changed: a failed load
    // stops the update after the numbers and before the name.
    EXPECT_EQ(form_->PhaseLabel->text(), "Phase");
    EXPECT_EQ(form_->MoonImage->picture(), initial);
    EXPECT_NE(form_->JDValueLabel->text(), "JDValueLabel");
    EXPECT_NE(form_->DOYValueLabel->text(), "DOY");
}

TEST_F(DisplayTest, AFileThatIsNoPictureKeepsThePreviousPictureAndName) {
    const TDateTime utc = EncodeMoment(2001, 1, 1, 0, 0, 0, 0); // index 12
    ShowMoment(*form_, utc, utc);
    const platform::JpegPicture* shown = form_->MoonImage->picture();
    const QString name = form_->PhaseLabel->text();

    // 0.2 of a day is 4 h 48 min, which takes the Julian Date from 2451910.5 to the 2451910.7000
    // expected below.
    const TDateTime later = utc + 0.2; // same index, same file
    ASSERT_EQ(PhaseIndexOf(LunationFractionAt(later, MoonEpoch).LunationFraction), 12);
    const QString file = QStringLiteral("images/moonphase12.jpg");
    const struct {
        const char* what;
        QByteArray bytes;
        qint64 size; // the file grown to this size, sparse, when not 0
        std::string message;
    } cases[] = {
        {"text", "just some text\n", 0, "JPEG error #" + std::to_string(JERR_NO_SOI)},
        {"empty", {}, 0, "JPEG error #" + std::to_string(JERR_INPUT_EMPTY)},
        {"a gigabyte", JpegOfSize(100, 100), qint64{1} << 30,
         "Cannot open file images\\moonphase12.jpg"},
    };
    for (const auto& c : cases) {
        writeFile(file, c.bytes);
        // The grown file still starts with a valid JPEG, so its size is what gets it refused, with
        // a file error instead of a decoder's error number.
        if (c.size != 0) {
            ASSERT_TRUE(QFile::resize(file, c.size));
        }
        try {
            ShowMoment(*form_, later, later);
            // Reached only when nothing was thrown; the checks after the handler still run.
            ADD_FAILURE() << c.what << ": loaded as a picture";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        EXPECT_EQ(form_->MoonImage->picture(), shown) << c.what;
        EXPECT_EQ(form_->PhaseLabel->text(), name) << c.what;
        EXPECT_EQ(form_->JDValueLabel->text(), "2451910.7000") << c.what; // already updated
    }
}

TEST_F(DisplayTest, RereadsThePictureAtEveryUpdate) {
    const TDateTime utc = EncodeMoment(2001, 1, 1, 0, 0, 0, 0); // index 12
    ShowMoment(*form_, utc, utc);
    EXPECT_EQ(form_->MoonImage->picture()->width(), 100);
    // The moment stays the same, and so do the index and the path. Only the file's content
    // differs, so a picture kept from the first update would still be 100 wide.
    writeFile(QStringLiteral("images/moonphase12.jpg"), JpegOfSize(40, 30));
    ShowMoment(*form_, utc, utc);
    ASSERT_NE(form_->MoonImage->picture(), nullptr);
    EXPECT_EQ(form_->MoonImage->picture()->width(), 40);
    EXPECT_EQ(form_->MoonImage->picture()->height(), 30);
}

} // namespace
} // namespace lunivar::ui::testing
