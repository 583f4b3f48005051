// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping the local and UTC pickers in agreement, and the daylight-saving indicator.
#include "ui/form1.h"

#include "calendar/moon.h"
#include "calendar/timezone.h"
#include "platform/application.h"
#include "platform/datetime_picker.h"
#include "platform/label.h"
#include "platform/step_bar.h"
#include "platform/zone_record.h"
#include "ui/display_state.h"

namespace lunivar::ui {

void TForm1::FormActivate(QObject* Sender) {
    DisplayState.TimeZoneInfo = platform::ReadZoneRecord();
    DisplayState.IsUSTimeZone =
        IsUSZone(platform::ToAnsi(ZoneNameOf(DisplayState.TimeZoneInfo.StandardName)));
    DSTLabel->setVisible(DisplayState.IsUSTimeZone);
    DisplayState.BiasDays = MinutesToDays(DisplayState.TimeZoneInfo.Bias);
    DisplayState.DaylightBiasDays = MinutesToDays(DisplayState.TimeZoneInfo.DaylightBias);
    DisplayState.MoonEpoch = EncodeMoment(2001, 1, 1, 0, 0, 0, 0);
    NowButtonClick(Sender);
}

void TForm1::NowButtonClick(QObject*) {
    DisplayState.CalendarFields = DecodeMoment(CurrentLocalTime());
    const TMomentFields& f = DisplayState.CalendarFields;
    LocalDatePicker->setDateTime(EncodeMoment(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second,
                                              f.MilliSecond, regional_.separators()));
    DateTimeChange(LocalDatePicker);
}

void TForm1::CheckDSTOffset() {
    if (InDaylightSaving(LocalDatePicker->dateTime())) {
        DSTLabel->setText(QStringLiteral("Daylight Saving"));
        DisplayState.DSTOffsetDays = DisplayState.DaylightBiasDays;
    } else {
        DSTLabel->setText(QStringLiteral("Standard Time"));
        DisplayState.DSTOffsetDays = 0.0;
    }
}

void TForm1::DateTimeChange(QObject* Sender) {
    if (Sender == LocalDatePicker || Sender == LocalTimePicker) {
        if (Sender == LocalDatePicker)
            LocalTimePicker->setDateTime(LocalDatePicker->dateTime());
        else
            LocalDatePicker->setDateTime(LocalTimePicker->dateTime());
        CheckDSTOffset();
        UTCDatePicker->setDateTime(LocalToUTC(LocalDatePicker->dateTime(), DisplayState.BiasDays,
                                              DisplayState.DSTOffsetDays));
        UTCTimePicker->setDateTime(UTCDatePicker->dateTime());
    } else if (Sender == UTCDatePicker || Sender == UTCTimePicker) {
        if (Sender == UTCDatePicker)
            UTCTimePicker->setDateTime(UTCDatePicker->dateTime());
        else
            UTCDatePicker->setDateTime(UTCTimePicker->dateTime());
        // Classified on the local value that the offset in force before the edit gives.
        LocalDatePicker->setDateTime(UTCToLocal(UTCDatePicker->dateTime(), DisplayState.BiasDays,
                                                DisplayState.DSTOffsetDays));
        CheckDSTOffset();
        LocalDatePicker->setDateTime(UTCToLocal(UTCDatePicker->dateTime(), DisplayState.BiasDays,
                                                DisplayState.DSTOffsetDays));
        LocalTimePicker->setDateTime(LocalDatePicker->dateTime());
    }
    // Resetting a bar the user has just moved runs its handler once more, nested; a
    // failure there ends this cycle too.
    DayScrollBar->setValue(0);
    platform::Application::RethrowNestedFailure();
    MoonScrollBar->setValue(0);
    platform::Application::RethrowNestedFailure();
    GetMoonPhase(Sender);
}

} // namespace lunivar::ui
