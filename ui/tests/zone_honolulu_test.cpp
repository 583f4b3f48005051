// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A US zone without daylight saving (Honolulu): the label is shown and classifies by the
// US rules, but the daylight offset is zero, so UTC is always local + 10 hours.
#include "form_fixture.h"
#include "window_checks.h"

#include "platform/datetime_picker.h"
#include "platform/label.h"

namespace lunivar::ui::testing {
namespace {

using HonoluluTest = FormFixture;

TEST_F(HonoluluTest, LabelShownAndUtcTenHoursAhead) {
    showAndActivate();
    EXPECT_TRUE(form_->DSTLabel->isVisible());
    EXPECT_EQ(DisplayState.BiasDays, 600 / 1440.0);
    EXPECT_EQ(DisplayState.DaylightBiasDays, 0.0);
    EXPECT_TRUE(InAgreement(*form_));
    struct Case {
        TDateTime local, utc;
        const char* label;
    } const cases[] = {
        {At(2010, 1, 15, 12), At(2010, 1, 15, 22), "Standard Time"},
        {At(2010, 7, 15, 20), At(2010, 7, 16, 6), "Daylight Saving"},
    };
    for (const Case& c : cases) {
        StartAt(*form_, c.local);
        EXPECT_EQ(Text(form_->UTCDatePicker->dateTime()), Text(c.utc));
        EXPECT_EQ(form_->DSTLabel->text(), c.label);
        EXPECT_TRUE(InAgreement(*form_));
    }
    // A UTC edit comes back to the same local time: no offset to disagree about.
    form_->UTCDatePicker->userEdit(QDate(2010, 3, 14));
    EXPECT_EQ(Text(form_->LocalDatePicker->dateTime()), Text(At(2010, 3, 13, 20)));
    EXPECT_TRUE(InAgreement(*form_, Source::Utc));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

} // namespace
} // namespace lunivar::ui::testing
