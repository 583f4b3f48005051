// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs with TZ=America/New_York, whose clocks skip 2010-03-14 02:00..03:00.
#include "platform/datetime_picker.h"
#include "testing/moments.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lunivar::platform {
namespace {

using Kind = DateTimePicker::Kind;

// A TDateTime counts days, so 24 * 60 * 60 * 1000 = 86,400,000 milliseconds make 1.0. The tests
// scale this by 0.4 and 0.6 to land on either side of the half millisecond where the shown value
// rounds over.
constexpr double kMillisecond = 1.0 / 86400000.0;

// The picker must hand back exactly what it was given, bit for bit.
using test_support::SameBits;

// A value with a sub-millisecond tail that no calendar field can hold.
const TDateTime kSpringGap = EncodeMoment(2010, 3, 14, 2, 30, 15, 250) + 0.3 * kMillisecond;

// Holds one picker of each kind, since most rules here must hold for both. gtest builds a fresh
// fixture for each test, but the cases of one test share the two pickers, so a case starts by
// assigning its own value.
class PickerTest : public testing::Test {
protected:
    void SetUp() override {
        for (DateTimePicker* picker : {&date, &time}) {
            picker->setGeometry(200, 200, 120, 24);
            picker->show();
            // The tests below send keys and clicks, which need a window that is really on screen.
            // A failed wait ends SetUp, and gtest then skips the test body.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
        }
    }

    DateTimePicker date{Kind::Date};
    DateTimePicker time{Kind::Time};
};

TEST_F(PickerTest, EditsAreSetUpForTheirKind) {
    for (DateTimePicker* picker : {&date, &time}) {
        QDateTimeEdit* edit = picker->edit();
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
        // The edit works in UTC so that no hour is missing: in New York time 02:30 on 2010-03-14
        // does not exist. Both branches check the same rule, through timeZone() from Qt 6.7 on and
        // timeSpec() before it.
        EXPECT_EQ(edit->timeZone(), QTimeZone::utc());
#else
        EXPECT_EQ(edit->timeSpec(), Qt::UTC);
#endif
        // Without wrapping a field stops at its end. AnEditBeyondTheRangeIsNotPossible relies on
        // this: Up on the last day must not go round to the first.
        EXPECT_FALSE(edit->wrapping());
    }
    EXPECT_TRUE(date.edit()->calendarPopup());
    EXPECT_EQ(date.edit()->minimumDate(), QDate(100, 1, 1));
    EXPECT_EQ(date.edit()->maximumDate(), QDate(9999, 12, 31));
    EXPECT_EQ(time.edit()->displayFormat(), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(time.edit()->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    EXPECT_EQ(time.edit()->minimumTime(), QTime(0, 0));
    // The display stops at seconds, yet the maximum must reach the last millisecond, or
    // 23:59:59.999 would fall outside the edit's range.
    EXPECT_EQ(time.edit()->maximumTime(), QTime(23, 59, 59, 999));
}

// The user's short date format with four-digit years, in the locales the test is run in.
TEST_F(PickerTest, DateKindShowsTheUsersShortDateWithFourDigitYears) {
    const struct {
        const char* locale;
        const char* format; // the locale's own short format has "yy"
        const char* text;
    } cases[] = {
        {"en_US", "M/d/yyyy", "3/14/2010"},
        {"de_DE", "dd.MM.yyyy", "14.03.2010"},
    };
    // name() gives language and territory, such as "de_DE", the form used in the table.
    const QString locale = QLocale::system().name();
    date.setDateTime(kSpringGap);
    // Rows for other locales are skipped, so in an unlisted locale the loop would check nothing
    // and the test would pass. This flag makes it fail there until a row is added.
    bool known = false;
    for (const auto& c : cases) {
        if (locale != QLatin1String(c.locale))
            continue;
        known = true;
        EXPECT_EQ(date.edit()->displayFormat(), QString::fromLatin1(c.format));
        EXPECT_EQ(date.edit()->text(), QString::fromLatin1(c.text));
    }
    EXPECT_TRUE(known) << "no expectation for the locale " << locale.toStdString();
}

// Needs no picker, so it is a plain TEST. One or two y's grow to four and a field of four stays,
// while quoted text is literal and must be left alone: in "'yy' yy" just the second group widens.
TEST(FourDigitYearFormat, WidensEveryYearField) {
    const struct {
        const char* format;
        const char* widened;
    } cases[] = {
        {"M/d/yy", "M/d/yyyy"}, {"dd.MM.yy", "dd.MM.yyyy"}, {"yyyy-MM-dd", "yyyy-MM-dd"},
        {"d/M/y", "d/M/yyyy"},  {"yy'y'MM", "yyyy'y'MM"},   {"'yy' yy", "'yy' yyyy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTimePicker::FourDigitYearFormat(QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.widened))
            << c.format;
}

TEST_F(PickerTest, AssignmentFromCodeStoresWholeShowsAndRaisesNothing) {
    for (DateTimePicker* picker : {&date, &time}) {
        QSignalSpy changes(picker, &DateTimePicker::changed);
        picker->setDateTime(kSpringGap);
        // The edit can hold whole milliseconds at most, so the 0.3 ms tail survives only if the
        // picker keeps the value itself and does not read it back from the edit.
        EXPECT_TRUE(SameBits(picker->dateTime(), kSpringGap));
        EXPECT_EQ(changes.size(), 0);
    }
    // A wall-clock time that New York skips is shown as it is.
    EXPECT_EQ(date.edit()->date(), QDate(2010, 3, 14));
    EXPECT_EQ(time.edit()->text(), QStringLiteral("02:30:15"));
}

TEST_F(PickerTest, ShowsTheValueRoundedToTheMillisecond) {
    // 0.4 ms before midnight shows as the next day, 00:00:00; 0.6 ms before does not.
    const TDateTime v = EncodeMoment(2020, 3, 1, 0, 0, 0, 0) - 0.4 * kMillisecond;
    // Both kinds get the same value because they must round alike. If just one of them rounded,
    // the pair would show February 29 with 00:00:00, a whole day off.
    date.setDateTime(v);
    time.setDateTime(v);
    EXPECT_EQ(date.edit()->date(), QDate(2020, 3, 1));
    EXPECT_EQ(time.edit()->text(), QStringLiteral("00:00:00"));
    // Now 0.4 + 0.2 = 0.6 ms before midnight. The nearest whole millisecond is 23:59:59.999 of the
    // day before, which is February 29 as 2020 is a leap year.
    date.setDateTime(v - 0.2 * kMillisecond);
    time.setDateTime(v - 0.2 * kMillisecond);
    EXPECT_EQ(date.edit()->date(), QDate(2020, 2, 29));
    EXPECT_EQ(time.edit()->text(), QStringLiteral("23:59:59"));
}

TEST_F(PickerTest, ValuesItCannotShowFailAndKeepTheOldValue) {
    // The two ends match the date edit's minimum and maximum. Near year 9999 neighbouring doubles
    // lie about 0.04 ms apart, so offsets of 0.4 and 0.6 ms are still told apart.
    const double lastShown = EncodeMoment(9999, 12, 31, 23, 59, 59, 999);
    const double firstShown = EncodeMoment(100, 1, 1, 0, 0, 0, 0);
    // The range applies to the rounded value: 0.6 ms past the last millisecond becomes year 10000
    // and fails, while TheWholeShownRangeIsAccepted lets 0.4 ms pass. NaN needs its own row
    // because every ordered comparison with it is false.
    const struct {
        const char* what;
        double value;
    } cases[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"+inf", std::numeric_limits<double>::infinity()},
        {"-inf", -std::numeric_limits<double>::infinity()},
        {"last millisecond of 0099", firstShown - kMillisecond},
        {"year 1", EncodeMoment(1, 1, 1, 0, 0, 0, 0)},
        {"rounds up to year 10000", lastShown + 0.6 * kMillisecond},
        {"a day after the end", lastShown + 1.0},
        // Years past 9999 wrap round in the 16-bit field: 65536 + 2000 must not pass.
        {"year 67536", EncodeMoment(2000, 1, 1, 0, 0, 0, 0) + 65536 * 365.2425},
        {"huge", 1e300},
    };
    for (DateTimePicker* picker : {&date, &time}) {
        picker->setDateTime(kSpringGap);
        const QString shown = picker->edit()->text();
        // Created after the assignment above, so it counts signals from the refused values alone.
        QSignalSpy changes(picker, &DateTimePicker::changed);
        for (const auto& c : cases) {
            try {
                picker->setDateTime(c.value);
                // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets
                // the remaining cases run.
                ADD_FAILURE() << c.what << " was accepted";
            } catch (const EDateTimeError& error) {
                EXPECT_STREQ(error.what(), "Failed to set calendar date or time") << c.what;
            }
            // A refused value must leave both the stored value and the shown text as they were, so
            // the check has to come before either is changed.
            EXPECT_TRUE(SameBits(picker->dateTime(), kSpringGap)) << c.what;
            EXPECT_EQ(picker->edit()->text(), shown) << c.what;
        }
        EXPECT_EQ(changes.size(), 0);
    }
}

TEST_F(PickerTest, TheWholeShownRangeIsAccepted) {
    const double lastShown = EncodeMoment(9999, 12, 31, 23, 59, 59, 999);
    const double firstShown = EncodeMoment(100, 1, 1, 0, 0, 0, 0);
    // The value -0.75 lies three quarters of a day before 1899-12-30 00:00, which is 06:00 on the
    // 29th. Taking .75 as the time of day would give 18:00 instead.
    const struct {
        double value;
        QDate date;
        const char* time;
    } cases[] = {
        {firstShown, QDate(100, 1, 1), "00:00:00"},
        {firstShown - 0.4 * kMillisecond, QDate(100, 1, 1), "00:00:00"},
        {lastShown, QDate(9999, 12, 31), "23:59:59"},
        {lastShown + 0.4 * kMillisecond, QDate(9999, 12, 31), "23:59:59"},
        {-0.75, QDate(1899, 12, 29), "06:00:00"}, // linear below zero
    };
    for (const auto& c : cases) {
        date.setDateTime(c.value);
        time.setDateTime(c.value);
        // Rounding affects the display alone: a value 0.4 ms outside an end is shown as that end
        // but handed back unchanged.
        EXPECT_TRUE(SameBits(date.dateTime(), c.value));
        EXPECT_EQ(date.edit()->date(), c.date);
        EXPECT_EQ(time.edit()->text(), QString::fromLatin1(c.time));
    }
}

// The picked day with the time of day as shown, to the millisecond, encoded again.
TEST_F(PickerTest, DateEditReplacesTheDateAndKeepsTheTimeOfDay) {
    // The expected values have no 0.3 ms tail, since an edit encodes the shown fields afresh. Two
    // rows cross zero in opposite directions, where adding a time fraction to a negative day with
    // the wrong sign would spoil the time of day.
    const struct {
        TDateTime old;
        QDate picked;
        TDateTime expected;
    } cases[] = {
        {kSpringGap, QDate(2011, 7, 4), EncodeMoment(2011, 7, 4, 2, 30, 15, 250)},
        {kSpringGap, QDate(1850, 6, 1), EncodeMoment(1850, 6, 1, 2, 30, 15, 250)}, // below 0
        {EncodeMoment(1850, 6, 1, 18, 0, 0, 0), QDate(1900, 1, 1),
         EncodeMoment(1900, 1, 1, 18, 0, 0, 0)},
        {EncodeMoment(2000, 1, 1, 0, 0, 0, 0), QDate(100, 1, 1),
         EncodeMoment(100, 1, 1, 0, 0, 0, 0)},
        // Shown as 2020-03-01 00:00:00.000, held just below midnight: the day picked is the
        // day kept (the held time part added to it would give the next day).
        {EncodeMoment(2020, 3, 1, 0, 0, 0, 0) - 0.4 * kMillisecond, QDate(2020, 3, 20),
         EncodeMoment(2020, 3, 20, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked.toString(Qt::ISODate).toStdString());
        date.setDateTime(c.old);
        // NaN equals no expected value, so the check on it below also proves that the handler ran.
        double seen = std::numeric_limits<double>::quiet_NaN();
        QObject::connect(&date, &DateTimePicker::changed, &date,
                         [&] { seen = date.dateTime(); }); // stored before the event
        QSignalSpy changes(&date, &DateTimePicker::changed);
        date.userEdit(c.picked);
        EXPECT_TRUE(SameBits(date.dateTime(), c.expected)) << date.dateTime();
        EXPECT_EQ(changes.size(), 1);
        EXPECT_TRUE(SameBits(seen, c.expected));
        EXPECT_EQ(date.edit()->date(), c.picked);
        // The handler refers to this round's `seen`. Left connected, it would write to a dead
        // variable in the next round.
        QObject::disconnect(&date, &DateTimePicker::changed, &date, nullptr);
    }
}

// A change that cannot be carried through puts back what the picker held before.
TEST_F(PickerTest, RevertPutsBackTheValueBeforeTheLastStoreAndRaisesNothing) {
    const TDateTime before = EncodeMoment(9999, 12, 31, 12, 0, 0, 0);
    date.setDateTime(before);
    date.userEdit(QDate(9999, 12, 30));
    // Created after the user edit, whose own signal must not be counted against revert().
    QSignalSpy changes(&date, &DateTimePicker::changed);
    date.revert();
    EXPECT_TRUE(SameBits(date.dateTime(), before));
    EXPECT_EQ(date.edit()->date(), QDate(9999, 12, 31));
    EXPECT_EQ(changes.size(), 0);

    time.setDateTime(before);
    // A store from code counts as well as a user edit: revert() returns to the value held just
    // before it, here noon on 9999-12-31.
    time.setDateTime(kSpringGap);
    time.revert();
    EXPECT_TRUE(SameBits(time.dateTime(), before));
    EXPECT_EQ(time.edit()->time(), QTime(12, 0, 0));
}

TEST_F(PickerTest, TimeEditReplacesTheTimeAndKeepsTheDateAndMilliseconds) {
    // The edit picks whole seconds, so the milliseconds come from the old value as shown: 250
    // stays and the 0.3 ms tail goes. In the last row the old value rounds to March 1 with 0 ms,
    // so 00:00:01 lands on March 1 and not on February 29.
    const struct {
        TDateTime old;
        QTime picked;
        TDateTime expected;
    } cases[] = {
        {kSpringGap, QTime(23, 59, 58), EncodeMoment(2010, 3, 14, 23, 59, 58, 250)},
        {kSpringGap, QTime(0, 0, 0), EncodeMoment(2010, 3, 14, 0, 0, 0, 250)},
        {EncodeMoment(1850, 6, 1, 18, 0, 0, 999), QTime(6, 7, 8),
         EncodeMoment(1850, 6, 1, 6, 7, 8, 999)},
        // Shown as 2020-03-01 00:00:00.000, held just below midnight: the date that was
        // shown is the date kept.
        {EncodeMoment(2020, 3, 1, 0, 0, 0, 0) - 0.4 * kMillisecond, QTime(0, 0, 1),
         EncodeMoment(2020, 3, 1, 0, 0, 1, 0)},
    };
    for (const auto& c : cases) {
        time.setDateTime(c.old);
        QSignalSpy changes(&time, &DateTimePicker::changed);
        time.userEdit(c.picked);
        EXPECT_TRUE(SameBits(time.dateTime(), c.expected))
            << c.picked.toString().toStdString() << ": " << time.dateTime();
        EXPECT_EQ(changes.size(), 1);
        EXPECT_EQ(time.edit()->time(), c.picked);
    }
}

TEST_F(PickerTest, AKeystrokeInTheDayFieldIsOneUserEdit) {
    date.setDateTime(kSpringGap);
    // SetUp shows the time picker last, so the date window is made active before its edit asks for
    // the keyboard focus.
    date.activateWindow();
    date.edit()->setFocus();
    // Up steps the current section, so the day is selected explicitly.
    date.edit()->setCurrentSection(QDateTimeEdit::DaySection);
    QSignalSpy changes(&date, &DateTimePicker::changed);
    QTest::keyClick(date.edit(), Qt::Key_Up);
    // Exactly one signal: updating the edit after the store must not count as another user edit.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(SameBits(date.dateTime(), EncodeMoment(2010, 3, 15, 2, 30, 15, 250)));
    EXPECT_EQ(date.edit()->date(), QDate(2010, 3, 15));
}

TEST_F(PickerTest, AKeystrokeInTheSecondFieldIsOneUserEdit) {
    time.setDateTime(kSpringGap);
    time.edit()->setFocus();
    time.edit()->setCurrentSection(QDateTimeEdit::SecondSection);
    QSignalSpy changes(&time, &DateTimePicker::changed);
    QTest::keyClick(time.edit(), Qt::Key_Up);
    ASSERT_EQ(changes.size(), 1);
    // The second goes from 15 to 16 and the 250 ms, which the edit does not display, are kept.
    EXPECT_TRUE(SameBits(time.dateTime(), EncodeMoment(2010, 3, 14, 2, 30, 16, 250)));
    EXPECT_EQ(time.edit()->text(), QStringLiteral("02:30:16"));
}

TEST_F(PickerTest, AnEditBeyondTheRangeIsNotPossible) {
    const TDateTime last = EncodeMoment(9999, 12, 31, 12, 0, 0, 0);
    date.setDateTime(last);
    date.edit()->setFocus();
    date.edit()->setCurrentSection(QDateTimeEdit::DaySection);
    QSignalSpy changes(&date, &DateTimePicker::changed);
    // The 31st is both the end of the month and the edit's maximum date, and wrapping is off, so
    // the key has nowhere to go.
    QTest::keyClick(date.edit(), Qt::Key_Up);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_TRUE(SameBits(date.dateTime(), last));
}

TEST_F(PickerTest, EachDayPickedInTheCalendarIsStoredAndClosingChangesNothing) {
    date.setDateTime(kSpringGap);
    date.edit()->setFocus();
    QSignalSpy changes(&date, &DateTimePicker::changed);
    // A click on the drop-down arrow at the edit's right end.
    QTest::mouseClick(date.edit(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(date.edit()->width() - 6, date.edit()->height() / 2));
    QCalendarWidget* calendar = date.edit()->calendarWidget();
    // The popup opens through the event loop, so wait for it, for 5 seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([calendar] { return calendar->isVisible(); }, 5000));
    // The popup opens under the edit's left edge (Qt adds a small inset), not its right.
    const int popupLeft = calendar->window()->geometry().left();
    // The popup is a window of its own, so the positions are compared in screen coordinates.
    const int editLeft = date.edit()->mapToGlobal(QPoint(0, 0)).x();
    EXPECT_LE(std::abs(popupLeft - editLeft), 4) << popupLeft << " vs " << editLeft;
    // The calendar is wider than the 120-pixel edit. Opened from the left edge it must stick out
    // on the right; aligned to the right edge it would not.
    EXPECT_GT(calendar->window()->geometry().right(),
              date.edit()->mapToGlobal(QPoint(date.edit()->width(), 0)).x());
    // QCalendarWidget shows its days in an inner table view, which is what takes the arrow keys.
    auto* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);

    // Each step selects a day and is stored at once, while the popup is still open: 14 to 15 to
    // 16, two signals.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Right);
    EXPECT_EQ(changes.size(), 2);
    EXPECT_TRUE(SameBits(date.dateTime(), EncodeMoment(2010, 3, 16, 2, 30, 15, 250)));

    QTest::keyClick(days, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([calendar] { return !calendar->isVisible(); }, 5000));
    // Escape closes the popup but does not undo the days already stored, and closing raises no
    // third signal.
    EXPECT_EQ(changes.size(), 2);
    EXPECT_TRUE(SameBits(date.dateTime(), EncodeMoment(2010, 3, 16, 2, 30, 15, 250)));
    EXPECT_EQ(date.edit()->date(), QDate(2010, 3, 16));
}

} // namespace
} // namespace lunivar::platform
