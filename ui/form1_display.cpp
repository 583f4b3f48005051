// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The display update: Julian Date, day of year, the Moon picture and the phase name.
#include "ui/form1.h"

#include "calendar/julian_date_text.h"
#include "calendar/moon.h"
#include "platform/datetime_picker.h"
#include "platform/label.h"
#include "platform/picture_box.h"
#include "ui/display_state.h"

namespace lunivar::ui {

void TForm1::GetMoonPhase(QObject* Sender) {
    const LunationPosition position =
        LunationFractionAt(UTCDatePicker->dateTime(), DisplayState.MoonEpoch);
    DisplayState.DaysSinceEpoch = position.DaysSinceEpoch;
    DisplayState.LunationFraction = position.LunationFraction;
    UpdateDisplay(Sender);
    DisplayState.PhaseIndex = PhaseIndexOf(DisplayState.LunationFraction);
    DisplayState.MoonImagePath = MoonImageFileName(DisplayState.PhaseIndex);
    // Loaded before the name is set: when loading fails, picture and name both stay.
    MoonImage->loadFromFile(DisplayState.MoonImagePath);
    const std::string_view name = PhaseNameOf(DisplayState.PhaseIndex);
    PhaseLabel->setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void TForm1::UpdateDisplay(QObject*) {
    DisplayState.JulianDateValue = JulianDateOf(UTCDatePicker->dateTime());
    JDValueLabel->setText(
        QString::fromStdString(JulianDateText(DisplayState.JulianDateValue, regional_.decimal)));

    const TDateFields date = DecodeCalendarDate(LocalDatePicker->dateTime());
    DisplayState.CalendarFields.Year = date.Year;
    DisplayState.CalendarFields.Month = date.Month;
    DisplayState.CalendarFields.Day = date.Day;
    DisplayState.DayOfYearValue = DayOfYearOf(LocalDatePicker->dateTime());
    DOYValueLabel->setText(QString::number(DisplayState.DayOfYearValue));
}

} // namespace lunivar::ui
