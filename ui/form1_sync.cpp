// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping the local and UTC pickers in agreement, and the daylight-saving indicator.
#include "ui/form1.h"

#include "calendar/moon.h"
#include "calendar/timezone.h"
#include "platform/datetime_picker.h"
#include "platform/label.h"
#include "platform/step_bar.h"
#include "platform/zone_record.h"
#include "ui/change_cycle.h"
#include "ui/display_state.h"

#include <QSignalBlocker>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace lunivar::ui {

void TForm1::FormActivate(QObject* Sender) {
    DisplayState.TimeZoneInfo = platform::ReadZoneRecord();
    DisplayState.IsUSTimeZone =
        IsUSZone(platform::ToLocaleEncoding(ZoneNameOf(DisplayState.TimeZoneInfo.StandardName)));
    DSTLabel->setVisible(DisplayState.IsUSTimeZone);
    DisplayState.BiasDays = MinutesToDays(DisplayState.TimeZoneInfo.Bias);
    DisplayState.DaylightBiasDays = MinutesToDays(DisplayState.TimeZoneInfo.DaylightBias);
    DisplayState.MoonEpoch = MoonEpoch;
    NowButtonClick(Sender);
}

void TForm1::NowButtonClick(QObject*) {
    DisplayState.CalendarFields = DecodeMoment(CurrentLocalTime());
    const TMomentFields& f = DisplayState.CalendarFields;
    runChangeCycle(LocalDatePicker, EncodeMoment(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second,
                                                 f.MilliSecond, regional_.separators()));
}

void TForm1::CheckDSTOffset(const ChangeOutcome& outcome) {
    const std::string_view caption = DSTCaptionOf(outcome.DaylightSaving);
    DSTLabel->setText(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
    DisplayState.DSTOffsetDays = outcome.DSTOffsetDays;
}

void TForm1::DateTimeChange(QObject* Sender) {
    auto* picker = qobject_cast<platform::DateTimePicker*>(Sender);
    if (!picker)
        return;
    try {
        runChangeCycle(picker, picker->dateTime());
    } catch (const platform::EDateTimeError&) {
        picker->revert(); // the edit that could not be carried through
        throw;
    }
}

void TForm1::runChangeCycle(platform::DateTimePicker* Sender, TDateTime value) {
    const std::pair<platform::DateTimePicker*, PickerRole> roles[] = {
        {LocalDatePicker, PickerRole::LocalDate},
        {LocalTimePicker, PickerRole::LocalTime},
        {UTCDatePicker, PickerRole::UTCDate},
        {UTCTimePicker, PickerRole::UTCTime},
    };
    const auto role = std::find_if(std::begin(roles), std::end(roles),
                                   [Sender](const auto& entry) { return entry.first == Sender; });
    if (role == std::end(roles))
        return;

    // Everything is computed before anything is assigned: a value the pickers cannot show
    // leaves the window as it was, so the two pairs never show different moments.
    ChangeOutcome outcome;
    try {
        outcome = ComputeChange(role->second, value,
                                {DisplayState.BiasDays, DisplayState.DaylightBiasDays},
                                DisplayState.DSTOffsetDays);
    } catch (const platform::EDateTimeError&) {
        restStepBars();
        throw;
    }
    LocalDatePicker->setDateTime(outcome.Local);
    LocalTimePicker->setDateTime(outcome.Local);
    CheckDSTOffset(outcome);
    UTCDatePicker->setDateTime(outcome.UTC);
    UTCTimePicker->setDateTime(outcome.UTC);
    resetStepBars();
    GetMoonPhase(Sender);
}

void TForm1::resetStepBars() {
    const bool dayMoved = DayScrollBar->value() != 0;
    const bool moonMoved = MoonScrollBar->value() != 0;
    restStepBars();
    // The bar the user has just moved (one at most) steps once more, by nothing: a second
    // whole cycle before this one goes on. Called here rather than through the bar's
    // signal, so that a failure in it leaves through our own frames only.
    if (dayMoved)
        DayScrollBarChange(DayScrollBar);
    if (moonMoved)
        MoonScrollBarChange(MoonScrollBar);
}

void TForm1::restStepBars() {
    for (platform::StepBar* bar : {DayScrollBar, MoonScrollBar}) {
        const QSignalBlocker quiet(bar);
        bar->setValue(0);
    }
}

} // namespace lunivar::ui
