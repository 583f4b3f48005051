// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A zone given as a POSIX rule (IST-5:30), which ICU does not read: the record must still
// hold the offset the clock keeps, or UTC and the Julian Date are off by five and a half hours.
#include "form_fixture.h"
#include "window_checks.h"

#include "platform/datetime_picker.h"
#include "platform/label.h"

#include <ctime>

namespace lunivar::ui::testing {
namespace {

using PosixRuleTest = FormFixture;

// The system clock's UTC as a TDateTime, to the second.
TDateTime UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return At(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

TEST_F(PosixRuleTest, NowShowsTheClocksUtc) {
    const TDateTime before = UtcNow();
    showAndActivate();
    const TDateTime after = UtcNow() + 1.0 / 86400; // the clock's milliseconds

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ASSERT_EQ(local.tm_gmtoff, 330 * 60) << "run with TZ=IST-5:30";
    const double minutes =
        (form_->LocalDatePicker->dateTime() - form_->UTCDatePicker->dateTime()) * 1440.0;
    EXPECT_NEAR(minutes, 330.0, 1e-6);
    const TDateTime utc = form_->UTCDatePicker->dateTime();
    EXPECT_GE(utc, before) << Text(utc) << " before " << Text(before);
    EXPECT_LE(utc, after) << Text(utc) << " after " << Text(after);
    EXPECT_FALSE(form_->DSTLabel->isVisible());
    EXPECT_TRUE(InAgreement(*form_));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

} // namespace
} // namespace lunivar::ui::testing
