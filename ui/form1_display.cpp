// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The display update: Julian Date, day of year, the Moon picture and the phase name.
#include "ui/form1.h"

#include "platform/datetime_picker.h"
#include "platform/label.h"
#include "platform/picture_box.h"
#include "ui/display_state.h"
#include "ui/display_values.h"

namespace lunivar::ui {

void TForm1::GetMoonPhase(QObject* Sender) {
    // The whole update is computed at once; the steps below assign it in their order.
    display_ = ComputeDisplay(LocalDatePicker->dateTime(), UTCDatePicker->dateTime(),
                              DisplayState.MoonEpoch, regional_.decimal);
    DisplayState.DaysSinceEpoch = display_.DaysSinceEpoch;
    DisplayState.LunationFraction = display_.LunationFraction;
    UpdateDisplay(Sender);
    DisplayState.PhaseIndex = display_.PhaseIndex;
    DisplayState.MoonImagePath = display_.MoonImagePath;
    // Loaded before the name is set: when loading fails, picture and name both stay.
    MoonImage->loadFromFile(DisplayState.MoonImagePath);
    PhaseLabel->setText(QString::fromLatin1(display_.PhaseName.data(),
                                            static_cast<qsizetype>(display_.PhaseName.size())));
}

// Shows the part of the update that GetMoonPhase has just computed.
void TForm1::UpdateDisplay(QObject*) {
    DisplayState.JulianDateValue = display_.JulianDateValue;
    JDValueLabel->setText(QString::fromStdString(display_.JulianDateText));
    DisplayState.CalendarFields.Year = display_.CalendarDate.Year;
    DisplayState.CalendarFields.Month = display_.CalendarDate.Month;
    DisplayState.CalendarFields.Day = display_.CalendarDate.Day;
    DisplayState.DayOfYearValue = display_.DayOfYearValue;
    DOYValueLabel->setText(QString::number(DisplayState.DayOfYearValue));
}

} // namespace lunivar::ui
