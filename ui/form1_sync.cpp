// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping the local and UTC pickers in agreement, and the daylight-saving indicator.
#include "ui/form1.h"

#include "calendar/moon.h"
#include "calendar/timezone.h"
#include "model/change_cycle.h"
#include "model/zone_setting.h"
#include "platform/datetime_picker.h"
#include "platform/label.h"
#include "platform/step_bar.h"
#include "ui/display_state.h"

#include <QSignalBlocker>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace lunivar::ui {

void TForm1::FormActivate(QObject* Sender) {
    const model::ZoneSetting zone = model::ReadZoneSetting();
    DisplayState.TimeZoneInfo = zone.Record;
    DisplayState.IsUSTimeZone = zone.USZone;
    DSTLabel->setVisible(DisplayState.IsUSTimeZone);
    DisplayState.BiasDays = zone.Offsets.BiasDays;
    DisplayState.DaylightBiasDays = zone.Offsets.DaylightBiasDays;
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
    const std::string_view caption = model::DSTCaptionOf(outcome.DaylightSaving);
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
    const std::pair<platform::DateTimePicker*, model::PickerRole> roles[] = {
        {LocalDatePicker, model::PickerRole::LocalDate},
        {LocalTimePicker, model::PickerRole::LocalTime},
        {UTCDatePicker, model::PickerRole::UTCDate},
        {UTCTimePicker, model::PickerRole::UTCTime},
    };
    const auto role = std::find_if(std::begin(roles), std::end(roles),
                                   [Sender](const auto& entry) { return entry.first == Sender; });
    if (role == std::end(roles))
        return;

    // Everything is computed before anything is assigned: a value the pickers cannot show
    // leaves the window as it was, so the two pairs never show different moments.
    ChangeOutcome outcome;
    try {
        outcome = model::ComputeChange(role->second, value,
                                       {DisplayState.BiasDays, DisplayState.DaylightBiasDays},
                                       DisplayState.DSTOffsetDays);
    } catch (const platform::EDateTimeError&) {
        restStepBars();
        throw;
    }
    LocalDatePicker->setDateTime(outcome.Local.Value);
    LocalTimePicker->setDateTime(outcome.Local.Value);
    CheckDSTOffset(outcome);
    UTCDatePicker->setDateTime(outcome.UTC.Value);
    UTCTimePicker->setDateTime(outcome.UTC.Value);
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
