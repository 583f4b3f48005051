// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The printed report of a moment against the real window given the same moment, in the zone
// the environment names.
#include "form_fixture.h"
#include "window_checks.h"

#include "cli/moment_report.h"
#include "cli/moment_text.h"
#include "platform/datetime_picker.h"
#include "platform/label.h"

#include <QPushButton>

namespace lunivar::ui::testing {
namespace {

using test_support::SameBits;

using ReportTest = FormFixture;

// Each moment is typed right after "Today / Now", as --print assumes of a fresh start.
TEST_F(ReportTest, AgreesWithTheWindowToTheBit) {
    // The window has to be on screen before the comparisons, because isVisible is false for a
    // label whose window is hidden.
    showAndActivate();
    struct Case {
        bool utc;
        const char* text;
    } const cases[] = {
        {false, "2010-03-13 12:00"},        {false, "2010-03-14 02:30:00"},
        {false, "2010-11-07 01:30:00.500"}, {true, "2010-03-14 06:30"},
        {true, "2010-11-07 06:30:15.250"},  {true, "2000-01-01 12:00"},
        {false, "2000-12-31 23:59:59.999"}, {false, "0100-01-02 00:00"},
        {true, "9999-12-30T12:00:00.001"},  {false, "1582-10-04 23:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A request fills one of its two texts, and that choice tells the report which clock was
        // typed.
        cli::MomentRequest request;
        (c.utc ? request.UTC : request.Local) = c.text;
        const cli::MomentReport report = cli::ReadStartUpAndReport(request);

        // The click puts the form back to the present moment, so the daylight offset left by the
        // previous case does not enter the next UTC conversion.
        form_->NowButtonClick(form_->NowButton);
        platform::DateTimePicker* picker = c.utc ? form_->UTCDatePicker : form_->LocalDatePicker;
        // The value is set and the change handler is then called directly, with the picker as its
        // sender, since the sender decides which clock is the source.
        picker->setDateTime(cli::ParseMomentText(c.text).Value);
        form_->DateTimeChange(picker);
        ASSERT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();

        const TDateTime local = report.Change.Local.Value, utc = report.Change.UTC.Value;
        // The doubles are compared bit for bit, so a difference too small to show in the printed
        // text still fails.
        EXPECT_TRUE(SameBits(local, form_->LocalDatePicker->dateTime())) << Text(local);
        EXPECT_TRUE(SameBits(utc, form_->UTCDatePicker->dateTime())) << Text(utc);
        EXPECT_EQ(report.DSTShown, form_->DSTLabel->isVisible());
        // The caption is compared even where the label is hidden, so the form must keep its text
        // up to date in each zone.
        EXPECT_EQ(model::DSTCaptionOf(report.Change.DaylightSaving),
                  form_->DSTLabel->text().toStdString());
        EXPECT_EQ(report.Display.JulianDateText, form_->JDValueLabel->text().toStdString());
        EXPECT_TRUE(SameBits(report.Display.JulianDateValue, DisplayState.JulianDateValue));
        EXPECT_EQ(QString::number(report.Display.DayOfYearValue), form_->DOYValueLabel->text());
        EXPECT_EQ(report.Display.PhaseIndex, DisplayState.PhaseIndex);
        EXPECT_EQ(report.Display.MoonImagePath, DisplayState.MoonImagePath);
        EXPECT_EQ(report.Display.PhaseName, form_->PhaseLabel->text().toStdString());
    }
}

} // namespace
} // namespace lunivar::ui::testing
