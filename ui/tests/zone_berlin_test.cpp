// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A zone outside the US list (Berlin): the daylight label stays hidden, the US rules still
// give the offset, and the hidden label's place belongs to the group box.
#include "form_fixture.h"
#include "window_checks.h"

#include "platform/datetime_picker.h"
#include "platform/group_box.h"
#include "platform/label.h"
#include "platform/step_bar.h"

#include <QMessageBox>
#include <QTest>

#include <functional>

namespace lunivar::ui::testing {
namespace {

using BerlinTest = FormFixture;

TEST_F(BerlinTest, LabelStaysHiddenAndTheOffsetsStillApply) {
    showAndActivate();
    EXPECT_FALSE(form_->DSTLabel->isVisible());
    EXPECT_EQ(DisplayState.BiasDays, -60 / 1440.0);
    EXPECT_EQ(DisplayState.DaylightBiasDays, -60 / 1440.0);
    EXPECT_TRUE(InAgreement(*form_));
    const double hours =
        (form_->UTCDatePicker->dateTime() - form_->LocalDatePicker->dateTime()) * 24.0;
    EXPECT_NEAR(hours, form_->DSTLabel->text() == "Daylight Saving" ? -2.0 : -1.0, 1e-6);

    StartAt(*form_, At(2010, 1, 20, 12));
    EXPECT_EQ(Text(form_->UTCDatePicker->dateTime()), Text(At(2010, 1, 20, 11)));
    EXPECT_EQ(form_->DSTLabel->text(), "Standard Time");
    EXPECT_TRUE(InAgreement(*form_));
    form_->LocalDatePicker->userEdit(QDate(2010, 3, 20));
    EXPECT_EQ(Text(form_->UTCDatePicker->dateTime()), Text(At(2010, 3, 20, 10)));
    EXPECT_EQ(form_->DSTLabel->text(), "Daylight Saving"); // set, though not shown
    EXPECT_FALSE(form_->DSTLabel->isVisible());
    EXPECT_TRUE(InAgreement(*form_));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// East of UTC the UTC pair runs out first at the lower end and the local pair at the upper
// end: an edit or a step there changes nothing and shows one error.
TEST_F(BerlinTest, ChangesBeyondThePickersRangeChangeNothing) {
    showAndActivate();
    struct Case {
        const char* what;
        TDateTime start; // local
        std::function<void()> change;
    } const cases[] = {
        {"local time, UTC 0099-12-31 23:30", At(100, 1, 1, 12),
         [&] {
             UserEdit(form_->LocalTimePicker, At(2000, 1, 1, 0, 30));
         }},
        {"UTC time, local 10000-01-01 00:30", At(9999, 12, 31, 12),
         [&] {
             UserEdit(form_->UTCTimePicker, At(2000, 1, 1, 23, 30));
         }},
        {"a day back, UTC 0099-12-31 23:30", At(100, 1, 2, 0, 30),
         [&] {
             form_->DayScrollBar->setFocus();
             TypeKey(form_.get(), Qt::Key_Left);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAt(*form_, c.start);
        ASSERT_TRUE(InAgreement(*form_));
        const std::string shown = WhatIsShown(*form_);
        errors_.clear();
        c.change();
        EXPECT_EQ(errors_.join('|').toStdString(), "Failed to set calendar date or time.");
        EXPECT_EQ(WhatIsShown(*form_), shown);
    }
}

TEST_F(BerlinTest, DoubleClickWhereTheHiddenLabelLiesShowsTheNames) {
    showAndActivate();
    ASSERT_FALSE(form_->DSTLabel->isVisible());
    QString text;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        TypeKey(box, Qt::Key_Escape);
    });
    DoubleClickAt(form_->LocalDateTimeGroupBox, form_->DSTLabel->geometry().center());
    EXPECT_TRUE(QTest::qWaitFor([&watcher] { return watcher.seen() > 0; }, 5000));
    EXPECT_EQ(watcher.seen(), 1);
    EXPECT_EQ(text, "Time Zone Standard Name = W. Europe Standard Time\n\r"
                    "Time Zone Daylight Name = W. Europe Daylight Time");
}

} // namespace
} // namespace lunivar::ui::testing
