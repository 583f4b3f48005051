// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The step rows and the Moon jumps in New York, driven by clicks at the arrows' pixels, keys
// on a focused bar and clicks on the buttons.
#include "form_fixture.h"
#include "window_checks.h"

#include "calendar/moon.h"
#include "calendar/timezone.h"
#include "platform/datetime_picker.h"
#include "platform/label.h"
#include "platform/panel.h"
#include "platform/picture_box.h"
#include "platform/step_bar.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace lunivar::ui::testing {
namespace {

constexpr double kMinute = 1.0 / 1440.0;

class StepTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        showAndActivate();
        opens_ = std::make_unique<FileOpens>(workDir_.filePath(QStringLiteral("images")));
    }
    void TearDown() override {
        opens_.reset();
        FormFixture::TearDown();
    }

    void start(TDateTime local) {
        StartAt(*form_, local);
        ASSERT_EQ(form_->LocalDatePicker->dateTime(), local);
        ASSERT_TRUE(InAgreement(*form_));
        opens_->take();
        errors_.clear();
    }

    // A click on an arrow where the window shows it: the point must be the bar's, not the
    // button's that covers the bar's middle.
    void clickArrow(platform::StepBar* bar, QStyle::SubControl arrow) {
        const QPoint at = ArrowCentre(bar, arrow);
        QWidget* row = bar->parentWidget();
        const QPoint inRow = bar->mapTo(row, at);
        const bool leftEnd = inRow.x() >= 4 && inRow.x() <= 22;
        const bool rightEnd = inRow.x() >= 176 && inRow.x() <= 193;
        ASSERT_TRUE(arrow == QStyle::SC_ScrollBarSubLine ? leftEnd : rightEnd) << inRow.x();
        ASSERT_EQ(row->childAt(inRow), bar);
        ClickAt(bar, at);
    }

    std::unique_ptr<FileOpens> opens_;
};

TEST_F(StepTest, DayArrowsStepOneDayAcrossTheSpringChange) {
    start(At(2010, 3, 13, 12));
    QSignalSpy positions(form_->DayScrollBar, &QScrollBar::valueChanged);

    clickArrow(form_->DayScrollBar, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(Text(form_->LocalDatePicker->dateTime()), Text(At(2010, 3, 14, 12)));
    EXPECT_EQ(Text(form_->UTCDatePicker->dateTime()), Text(At(2010, 3, 14, 16)));
    EXPECT_EQ(form_->DSTLabel->text(), "Daylight Saving");
    EXPECT_TRUE(InAgreement(*form_));
    // Off rest and back: the bar's move is its one change event; the reset to 0 is silent
    // and runs the nested zero step itself, so two cycles, two reads.
    ASSERT_EQ(positions.size(), 1);
    EXPECT_EQ(positions[0][0].toInt(), 1);
    EXPECT_EQ(form_->DayScrollBar->value(), 0);
    EXPECT_EQ(opens_->take(), 2);

    clickArrow(form_->DayScrollBar, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(form_->LocalDatePicker->dateTime(), At(2010, 3, 13, 12));
    EXPECT_EQ(form_->UTCDatePicker->dateTime(), At(2010, 3, 13, 17));
    EXPECT_EQ(form_->DSTLabel->text(), "Standard Time");
    EXPECT_TRUE(InAgreement(*form_));
    EXPECT_EQ(opens_->take(), 2);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

TEST_F(StepTest, LunationArrowsStepAndComeBackExactly) {
    const TDateTime first = At(2010, 1, 1);
    start(first);
    clickArrow(form_->MoonScrollBar, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(Text(form_->LocalDatePicker->dateTime()), "2010-01-30 12:43:12.000");
    EXPECT_TRUE(InAgreement(*form_));
    EXPECT_EQ(opens_->take(), 2);

    clickArrow(form_->MoonScrollBar, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(form_->LocalDatePicker->dateTime(), first);
    EXPECT_TRUE(InAgreement(*form_));
    EXPECT_EQ(opens_->take(), 2);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// Every key is one step, whatever position the key would give the bar: Home and End too.
TEST_F(StepTest, KeysOnAFocusedBarStepOnce) {
    struct Case {
        bool lunation;
        Qt::Key key;
        int direction;
    } const cases[] = {
        {false, Qt::Key_Right, 1}, {false, Qt::Key_Left, -1},    {false, Qt::Key_Down, 1},
        {false, Qt::Key_Up, -1},   {false, Qt::Key_PageDown, 1}, {false, Qt::Key_PageUp, -1},
        {false, Qt::Key_End, 1},   {false, Qt::Key_Home, -1},    {true, Qt::Key_End, 1},
        {true, Qt::Key_Home, -1},  {true, Qt::Key_Right, 1},     {true, Qt::Key_PageUp, -1},
    };
    start(At(2010, 6, 15, 10, 20, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.lunation ? "lunation" : "day") << " key " << c.key);
        platform::StepBar* bar = c.lunation ? form_->MoonScrollBar : form_->DayScrollBar;
        bar->setFocus();
        ASSERT_TRUE(bar->hasFocus());
        const TDateTime before = form_->LocalDatePicker->dateTime();
        TypeKey(form_.get(), c.key);
        const double days = form_->LocalDatePicker->dateTime() - before;
        EXPECT_NEAR(days, c.direction * (c.lunation ? 29.53 : 1.0), 1e-9);
        EXPECT_TRUE(InAgreement(*form_));
        EXPECT_EQ(opens_->take(), 2);
    }
    // The day steps keep the time of day.
    EXPECT_EQ(Text(form_->LocalDatePicker->dateTime()).substr(11), "10:20:30.000");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// A step beyond the pickers' range: one error, nothing moves, and the bar is back at rest
// so that the opposite arrow steps its own way at once.
TEST_F(StepTest, StepBeyondThePickersRangeFailsOnceAndLeavesTheBarsAtRest) {
    struct Case {
        TDateTime local;
        bool lunation;
        QStyle::SubControl arrow, back;
        double backDays;
    } const cases[] = {
        {At(9999, 12, 31, 12), false, QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
         -1.0},
        {At(100, 1, 1, 12), false, QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine, 1.0},
        {At(9999, 12, 10), true, QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine, -29.53},
        {At(100, 1, 20), true, QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine, 29.53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.local));
        start(c.local);
        const TDateTime utc = form_->UTCDatePicker->dateTime();
        const QString julianDate = form_->JDValueLabel->text();
        const QString label = form_->DSTLabel->text();
        platform::StepBar* bar = c.lunation ? form_->MoonScrollBar : form_->DayScrollBar;

        clickArrow(bar, c.arrow);
        EXPECT_EQ(errors_.join('|').toStdString(), "Failed to set calendar date or time.");
        EXPECT_EQ(form_->LocalDatePicker->dateTime(), c.local);
        EXPECT_EQ(form_->UTCDatePicker->dateTime(), utc);
        EXPECT_EQ(form_->JDValueLabel->text(), julianDate);
        EXPECT_EQ(form_->DSTLabel->text(), label);
        EXPECT_TRUE(InAgreement(*form_)); // both bars at 0 among the rest
        EXPECT_EQ(opens_->take(), 0);

        errors_.clear();
        clickArrow(bar, c.back);
        EXPECT_NEAR(form_->LocalDatePicker->dateTime() - c.local, c.backDays, 1e-6);
        EXPECT_TRUE(InAgreement(*form_));
        EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
    }
}

// A step whose local date-time the picker could show but whose UTC it cannot: nothing moves,
// not even the local pair, and the bars are at rest, so the opposite arrow steps back at once.
TEST_F(StepTest, StepWhoseUtcLeavesTheRangeChangesNothing) {
    const TDateTime local = At(9999, 12, 30, 20); // UTC 9999-12-31 01:00
    start(local);
    const std::string shown = WhatIsShown(*form_);
    clickArrow(form_->DayScrollBar, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(errors_.join('|').toStdString(), "Failed to set calendar date or time.");
    EXPECT_EQ(WhatIsShown(*form_), shown); // bars at 0 among the rest
    EXPECT_EQ(opens_->take(), 0);

    errors_.clear();
    clickArrow(form_->DayScrollBar, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(form_->LocalDatePicker->dateTime(), local - 1.0);
    EXPECT_TRUE(InAgreement(*form_));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// Holding the arrow down at the range's edge: the failure ends the button's hold, so the
// bar's auto-repeat does not turn one failure into a stream of them.
TEST_F(StepTest, AHeldArrowStopsRepeatingAtTheFirstError) {
    start(At(9999, 12, 31, 12));
    platform::StepBar* bar = form_->DayScrollBar;
    const QPoint arrow = ArrowCentre(bar, QStyle::SC_ScrollBarAddLine);
    QSignalSpy actions(bar, &QAbstractSlider::actionTriggered);
    PressAt(bar, arrow);
    EXPECT_EQ(errors_.join('|').toStdString(), "Failed to set calendar date or time.");
    EXPECT_EQ(actions.size(), 1);
    // A bar still held would repeat its action half a second after the press.
    EXPECT_FALSE(actions.wait(1000));
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_EQ(bar->value(), 0);
    ReleaseAt(bar, arrow);
    EXPECT_EQ(form_->LocalDatePicker->dateTime(), At(9999, 12, 31, 12));
}

// With the pictures gone after the start, the step's first cycle fails in its nested
// cycle: one error box for the action, the new moment in the pickers and the numbers, the
// old picture and phase name, both bars at rest.
TEST_F(StepTest, PictureFailureDuringAStepShowsOneErrorAndTheNewNumbers) {
    start(At(2010, 3, 13, 12));
    const platform::JpegPicture* picture = form_->MoonImage->picture();
    const QString phase = form_->PhaseLabel->text();
    opens_.reset();
    removeImages();
    struct Action {
        const char* what;
        std::function<void()> act;
        double days;
    } const actions[] = {
        {"day step", [&] { clickArrow(form_->DayScrollBar, QStyle::SC_ScrollBarAddLine); }, 1.0},
        {"lunation step", [&] { clickArrow(form_->MoonScrollBar, QStyle::SC_ScrollBarSubLine); },
         -29.53},
        {"full-moon jump",
         [&] {
             DisplayState.LunationFraction = 0.25;
             ClickAt(form_->FullMoonButton, form_->FullMoonButton->rect().center());
         },
         7.3825},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        errors_.clear();
        const TDateTime before = form_->LocalDatePicker->dateTime();
        a.act();
        ASSERT_EQ(errors_.size(), 1) << errors_.join('|').toStdString();
        EXPECT_TRUE(errors_.front().startsWith("Cannot open file images\\moonphase"))
            << errors_.front().toStdString();
        EXPECT_NEAR(form_->LocalDatePicker->dateTime() - before, a.days, 1e-6);
        EXPECT_TRUE(InAgreement(*form_)); // the numbers show the new moment
        EXPECT_EQ(form_->MoonImage->picture(), picture);
        EXPECT_EQ(form_->PhaseLabel->text(), phase);
    }
}

using JumpTest = StepTest;

// The jump is the offset of the fraction the last display update left.
TEST_F(JumpTest, ButtonsMoveByTheOffsetOfTheLastFraction) {
    struct Case {
        bool newMoon;
        double fraction, days;
    } const cases[] = {
        {true, 0.25, 22.1475},
        {true, 0.0, 29.53},
        {false, 0.75, -7.3825},
        {false, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.newMoon ? "New Moon" : "Full Moon") << " from " << c.fraction);
        start(At(2010, 5, 10, 12));
        DisplayState.LunationFraction = c.fraction;
        QPushButton* button = c.newMoon ? form_->NewMoonButton : form_->FullMoonButton;
        ClickAt(button, button->rect().center());
        EXPECT_NEAR(form_->LocalDatePicker->dateTime() - At(2010, 5, 10, 12), c.days, 1e-9);
        EXPECT_TRUE(InAgreement(*form_));
        // One cycle, also for a jump of nothing: it recomputes the fraction.
        EXPECT_EQ(opens_->take(), 1);
        EXPECT_EQ(DisplayState.LunationFraction,
                  LunationFractionAt(form_->UTCDatePicker->dateTime(), MoonEpoch).LunationFraction);
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

TEST_F(JumpTest, ASecondNewMoonClickMovesLessThanAMinute) {
    start(At(2010, 5, 10, 12));
    ClickAt(form_->NewMoonButton, form_->NewMoonButton->rect().center());
    EXPECT_EQ(DisplayState.PhaseIndex, 58);
    EXPECT_EQ(form_->PhaseLabel->text(), "New Moon");
    const TDateTime first = form_->LocalDatePicker->dateTime();
    EXPECT_GT(first - At(2010, 5, 10, 12), 1.0);

    ClickAt(form_->NewMoonButton, form_->NewMoonButton->rect().center());
    const double second = form_->LocalDatePicker->dateTime() - first;
    EXPECT_GT(second, 0.0);
    EXPECT_LT(second, kMinute);
    EXPECT_TRUE(InAgreement(*form_));
}

// Local time jumps, the phase follows UTC: across the autumn change the jump lands an hour
// past the model's new moon, and the next new moon is almost a lunation away.
TEST_F(JumpTest, NewMoonAcrossTheAutumnChangeLandsJustPastIt) {
    start(At(2010, 11, 7, 1)); // the last daylight hour
    ASSERT_EQ(form_->DSTLabel->text(), "Daylight Saving");
    ClickAt(form_->NewMoonButton, form_->NewMoonButton->rect().center());
    EXPECT_EQ(form_->DSTLabel->text(), "Standard Time");
    EXPECT_EQ(DisplayState.PhaseIndex, 0);
    EXPECT_EQ(form_->PhaseLabel->text(), "Waxing Crescent");
    EXPECT_TRUE(InAgreement(*form_));

    const TDateTime first = form_->LocalDatePicker->dateTime();
    ClickAt(form_->NewMoonButton, form_->NewMoonButton->rect().center());
    EXPECT_NEAR(form_->LocalDatePicker->dateTime() - first, 29.49, 0.005);
    EXPECT_TRUE(InAgreement(*form_));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

TEST_F(JumpTest, JumpBeyondThePickersRangeFailsOnce) {
    start(At(9999, 12, 31));
    DisplayState.LunationFraction = 0.5;
    ClickAt(form_->NewMoonButton, form_->NewMoonButton->rect().center());
    EXPECT_EQ(errors_.join('|').toStdString(), "Failed to set calendar date or time.");
    EXPECT_EQ(form_->LocalDatePicker->dateTime(), At(9999, 12, 31));
    EXPECT_TRUE(InAgreement(*form_));
    EXPECT_EQ(opens_->take(), 0);
}

} // namespace
} // namespace lunivar::ui::testing
