// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The four pickers in agreement, in New York: the first activation, edits of each picker
// around the changes of the clocks, "Today / Now", and activations that must not start over.
#include "form_fixture.h"
#include "window_checks.h"

#include "calendar/moon.h"
#include "calendar/timezone.h"
#include "platform/application.h"
#include "platform/datetime_picker.h"
#include "platform/group_box.h"
#include "platform/label.h"
#include "platform/step_bar.h"

#include <QDateTimeEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace lunivar::ui::testing {
namespace {

using SyncTest = FormFixture;

constexpr double kHour = 1.0 / 24.0;
constexpr double kSecond = 1.0 / 86400.0;

TEST_F(SyncTest, FirstActivationShowsTheCurrentLocalTimeAndItsUTC) {
    EXPECT_EQ(form_->DSTLabel->text(), "DST"); // its text before the first cycle
    const TDateTime before = CurrentLocalTime();
    showAndActivate();
    const TDateTime after = CurrentLocalTime();
    const TDateTime local = form_->LocalDatePicker->dateTime();
    EXPECT_GE(local, before);
    EXPECT_LE(local, after);
    EXPECT_TRUE(InAgreement(*form_));
    const bool daylight = form_->DSTLabel->text() == "Daylight Saving";
    EXPECT_NEAR(form_->UTCDatePicker->dateTime() - local, (daylight ? 4 : 5) * kHour, kSecond);
    EXPECT_TRUE(form_->DSTLabel->isVisible());
    EXPECT_EQ(DisplayState.BiasDays, 300 / 1440.0);
    EXPECT_EQ(DisplayState.DaylightBiasDays, -60 / 1440.0);
    EXPECT_EQ(DisplayState.MoonEpoch, MoonEpoch);
    EXPECT_NE(form_->PhaseLabel->text(), "Phase");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// Each case starts from a local choice, so that the offset in force before the edit is
// known; the edit is one user edit of one picker.
TEST_F(SyncTest, EachPickerEditBringsTheOthersIntoLine) {
    showAndActivate();
    FileOpens opens(workDir_.filePath(QStringLiteral("images")));
    enum class Edited { LocalDate, LocalTime, UtcDate, UtcTime };
    struct Case {
        const char* what;
        TDateTime start; // local
        Edited picker;
        TDateTime edit; // its date or its time of day counts
        TDateTime local, utc;
        const char* label;
    } const cases[] = {
        {"local date into daylight time", At(2010, 3, 13, 12), Edited::LocalDate, At(2010, 3, 15),
         At(2010, 3, 15, 12), At(2010, 3, 15, 16), "Daylight Saving"},
        {"UTC date from winter into summer", At(2010, 1, 15, 12), Edited::UtcDate, At(2010, 7, 15),
         At(2010, 7, 15, 13), At(2010, 7, 15, 17), "Daylight Saving"},
        {"UTC into the spring gap, daylight before", At(2010, 7, 14, 2, 30), Edited::UtcDate,
         At(2010, 3, 14), At(2010, 3, 14, 2, 30), At(2010, 3, 14, 6, 30), "Daylight Saving"},
        {"UTC into the spring gap, standard before", At(2010, 1, 14, 1, 30), Edited::UtcDate,
         At(2010, 3, 14), At(2010, 3, 14, 1, 30), At(2010, 3, 14, 6, 30), "Standard Time"},
        {"UTC into the autumn overlap, daylight before", At(2010, 7, 7, 2, 30), Edited::UtcDate,
         At(2010, 11, 7), At(2010, 11, 7, 1, 30), At(2010, 11, 7, 6, 30), "Standard Time"},
        {"UTC into the autumn overlap, standard before", At(2010, 1, 7, 1, 30), Edited::UtcDate,
         At(2010, 11, 7), At(2010, 11, 7, 2, 30), At(2010, 11, 7, 6, 30), "Daylight Saving"},
        {"local year into the 2007 rules", At(2006, 3, 20, 12), Edited::LocalDate, At(2007, 3, 20),
         At(2007, 3, 20, 12), At(2007, 3, 20, 16), "Daylight Saving"},
        {"local time past the autumn change", At(2010, 11, 7, 0, 30), Edited::LocalTime,
         At(2010, 1, 1, 3), At(2010, 11, 7, 3), At(2010, 11, 7, 8), "Standard Time"},
        {"UTC time past the spring change", At(2010, 3, 14, 0, 30), Edited::UtcTime,
         At(2010, 1, 1, 7, 30), At(2010, 3, 14, 3, 30), At(2010, 3, 14, 7, 30), "Daylight Saving"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAt(*form_, c.start);
        ASSERT_EQ(form_->LocalDatePicker->dateTime(), c.start);
        ASSERT_TRUE(InAgreement(*form_));
        opens.take();

        const TMomentFields f = DecodeMoment(c.edit);
        const QDate date(f.Year, f.Month, f.Day);
        const QTime time(f.Hour, f.Minute, f.Second);
        switch (c.picker) {
        case Edited::LocalDate:
            form_->LocalDatePicker->userEdit(date);
            break;
        case Edited::LocalTime:
            form_->LocalTimePicker->userEdit(time);
            break;
        case Edited::UtcDate:
            form_->UTCDatePicker->userEdit(date);
            break;
        case Edited::UtcTime:
            form_->UTCTimePicker->userEdit(time);
            break;
        }
        const bool fromUtc = c.picker == Edited::UtcDate || c.picker == Edited::UtcTime;
        EXPECT_EQ(Text(form_->LocalDatePicker->dateTime()), Text(c.local));
        EXPECT_EQ(Text(form_->UTCDatePicker->dateTime()), Text(c.utc));
        EXPECT_EQ(form_->DSTLabel->text(), c.label);
        EXPECT_TRUE(InAgreement(*form_, fromUtc ? Source::Utc : Source::Local));
        // One edit, one cycle: the picture is read once.
        EXPECT_EQ(opens.take(), 1);
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// Keys typed into the focused field of a picker: the year of the date, the hour of the time.
TEST_F(SyncTest, KeysInAPickersFieldRunOneCycle) {
    showAndActivate();
    FileOpens opens(workDir_.filePath(QStringLiteral("images")));
    struct Case {
        platform::DateTimePicker* picker;
        QDateTimeEdit::Section section;
        Qt::Key key;
        TDateTime start, local, utc;
    } const cases[] = {
        {form_->LocalDatePicker, QDateTimeEdit::YearSection, Qt::Key_Up, At(2006, 3, 20, 12),
         At(2007, 3, 20, 12), At(2007, 3, 20, 16)},
        {form_->LocalTimePicker, QDateTimeEdit::HourSection, Qt::Key_Down, At(2010, 3, 14, 3, 15),
         At(2010, 3, 14, 2, 15), At(2010, 3, 14, 6, 15)},
        {form_->UTCTimePicker, QDateTimeEdit::MinuteSection, Qt::Key_Up, At(2010, 5, 1, 9, 30),
         At(2010, 5, 1, 9, 31), At(2010, 5, 1, 13, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.start));
        StartAt(*form_, c.start);
        opens.take();
        c.picker->setFocus();
        ASSERT_TRUE(c.picker->edit()->hasFocus());
        c.picker->edit()->setCurrentSection(c.section);
        TypeKey(form_.get(), c.key);
        EXPECT_EQ(Text(form_->LocalDatePicker->dateTime()), Text(c.local));
        EXPECT_EQ(Text(form_->UTCDatePicker->dateTime()), Text(c.utc));
        const bool fromUtc = c.picker == form_->UTCTimePicker;
        EXPECT_TRUE(InAgreement(*form_, fromUtc ? Source::Utc : Source::Local));
        EXPECT_EQ(opens.take(), 1);
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

TEST_F(SyncTest, TodayNowReturnsToTheCurrentTime) {
    showAndActivate();
    StartAt(*form_, At(2010, 7, 4, 9));
    FileOpens opens(workDir_.filePath(QStringLiteral("images")));
    const TDateTime before = CurrentLocalTime();
    ClickAt(form_->NowButton, form_->NowButton->rect().center());
    const TDateTime local = form_->LocalDatePicker->dateTime();
    EXPECT_GE(local, before);
    EXPECT_LE(local, CurrentLocalTime());
    EXPECT_TRUE(InAgreement(*form_));
    EXPECT_EQ(opens.take(), 1);
}

// An edit whose moment the other pair cannot show: one error, the edited picker goes back
// to what it held, and nothing else the window shows changes (west of UTC, the local pair
// runs out first at the lower end, the UTC pair at the upper end).
TEST_F(SyncTest, AnEditBeyondThePickersRangeChangesNothing) {
    showAndActivate();
    FileOpens opens(workDir_.filePath(QStringLiteral("images")));
    struct Case {
        const char* what;
        TDateTime start; // local
        platform::DateTimePicker* picker;
        TDateTime edit; // its date or its time of day counts
    } const cases[] = {
        {"local time, UTC 10000-01-01 03:00", At(9999, 12, 31, 12), form_->LocalTimePicker,
         At(2000, 1, 1, 22)},
        {"local date, UTC 10000-01-01 03:00", At(9999, 12, 30, 22), form_->LocalDatePicker,
         At(9999, 12, 31)},
        {"UTC date, local 0099-12-31 21:00", At(100, 1, 1, 21), form_->UTCDatePicker,
         At(100, 1, 1)},
        {"UTC time, local 0099-12-31 22:00", At(100, 1, 1, 12), form_->UTCTimePicker,
         At(2000, 1, 1, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAt(*form_, c.start);
        ASSERT_TRUE(InAgreement(*form_));
        const std::string shown = WhatIsShown(*form_);
        opens.take();
        errors_.clear();

        UserEdit(c.picker, c.edit);
        EXPECT_EQ(errors_.join('|').toStdString(), "Failed to set calendar date or time.");
        EXPECT_EQ(WhatIsShown(*form_), shown);
        EXPECT_EQ(opens.take(), 0);
    }
}

// The activation handler runs once per run: coming back from the about box, the names
// message, the error box or another window leaves the chosen moment alone.
TEST_F(SyncTest, ReturningToTheWindowDoesNotRunTheActivationAgain) {
    showAndActivate();
    StartAt(*form_, At(2010, 3, 13, 12));
    const TDateTime local = form_->LocalDatePicker->dateTime();
    const TDateTime utc = form_->UTCDatePicker->dateTime();
    // The offscreen platform gives the activation back to no one when a modal window
    // closes; a window manager would give it to the main window, as here.
    const auto unchanged = [&](const char* after) {
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get())) << after;
        EXPECT_EQ(form_->LocalDatePicker->dateTime(), local) << after;
        EXPECT_EQ(form_->UTCDatePicker->dateTime(), utc) << after;
        EXPECT_EQ(form_->DSTLabel->text(), "Standard Time") << after;
        EXPECT_TRUE(InAgreement(*form_)) << after;
    };

    bool mainWindowActiveMeanwhile = true;
    ModalWatcher closer([&](QWidget* modal) {
        mainWindowActiveMeanwhile = mainWindowActiveMeanwhile && form_->isActiveWindow();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Ok)->click();
        else if (modal == AboutBox)
            AboutBox->OKButton->click();
    });

    ClickAt(form_->AboutLabel, form_->AboutLabel->rect().center());
    unchanged("the about box");
    DoubleClickAt(form_->LocalDateTimeGroupBox, {30, 4});
    unchanged("the names message");

    platform::Application::SetErrorPresenter({}); // the real error box
    removeImages();
    form_->LocalDatePicker->userEdit(QDate(2010, 3, 13)); // the same day again
    unchanged("the error box");
    EXPECT_EQ(closer.seen(), 3);
    EXPECT_FALSE(mainWindowActiveMeanwhile);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(form_->isActiveWindow());
    unchanged("another window");
}

} // namespace
} // namespace lunivar::ui::testing
