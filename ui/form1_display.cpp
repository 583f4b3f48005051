// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The display update: Julian Date, day of year, the Moon picture and the phase name.
#include "ui/form1.h"

#include "platform/datetime_picker.h"
#include "platform/label.h"
#include "platform/picture_box.h"
#include "ui/display_state.h"

namespace lunivar::ui {

void TForm1::GetMoonPhase(QObject* Sender) {
    // The whole update is computed at once; the steps below assign it in their order.
    displayInProgress_ =
        model::ComputeDisplay(model::MomentOf(LocalDatePicker->dateTime()),
                              UTCDatePicker->dateTime(), DisplayState.MoonEpoch, regional_.Decimal);
    DisplayState.DaysSinceEpoch = displayInProgress_.DaysSinceEpoch;
    DisplayState.LunationFraction = displayInProgress_.LunationFraction;
    UpdateDisplay(Sender);
    DisplayState.PhaseIndex = displayInProgress_.PhaseIndex;
    DisplayState.MoonImagePath = displayInProgress_.MoonImagePath;
    // Loaded before the name is set: when loading fails, picture and name both stay.
    MoonImage->loadFromFile(DisplayState.MoonImagePath);
    PhaseLabel->setText(
        QString::fromLatin1(displayInProgress_.PhaseName.data(),
                            static_cast<qsizetype>(displayInProgress_.PhaseName.size())));
}

// Shows the part of the update that GetMoonPhase has just computed.
void TForm1::UpdateDisplay(QObject*) {
    DisplayState.JulianDateValue = displayInProgress_.JulianDateValue;
    JDValueLabel->setText(QString::fromStdString(displayInProgress_.JulianDateText));
    DisplayState.CalendarFields.Year = displayInProgress_.CalendarDate.Year;
    DisplayState.CalendarFields.Month = displayInProgress_.CalendarDate.Month;
    DisplayState.CalendarFields.Day = displayInProgress_.CalendarDate.Day;
    DisplayState.DayOfYearValue = displayInProgress_.DayOfYearValue;
    DOYValueLabel->setText(QString::number(DisplayState.DayOfYearValue));
}

} // namespace lunivar::ui
