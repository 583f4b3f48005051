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

namespace {

// The update in progress: GetMoonPhase computes it whole, and it and UpdateDisplay assign
// it step by step. Module-level, as DisplayState: there is one window and one thread.
DisplayValues DisplayInProgress;

} // namespace

void TForm1::GetMoonPhase(QObject* Sender) {
    // The whole update is computed at once; the steps below assign it in their order.
    DisplayInProgress = ComputeDisplay(LocalDatePicker->dateTime(), UTCDatePicker->dateTime(),
                                       DisplayState.MoonEpoch, regional_.Decimal);
    DisplayState.DaysSinceEpoch = DisplayInProgress.DaysSinceEpoch;
    DisplayState.LunationFraction = DisplayInProgress.LunationFraction;
    UpdateDisplay(Sender);
    DisplayState.PhaseIndex = DisplayInProgress.PhaseIndex;
    DisplayState.MoonImagePath = DisplayInProgress.MoonImagePath;
    // Loaded before the name is set: when loading fails, picture and name both stay.
    MoonImage->loadFromFile(DisplayState.MoonImagePath);
    PhaseLabel->setText(
        QString::fromLatin1(DisplayInProgress.PhaseName.data(),
                            static_cast<qsizetype>(DisplayInProgress.PhaseName.size())));
}

// Shows the part of the update that GetMoonPhase has just computed.
void TForm1::UpdateDisplay(QObject*) {
    DisplayState.JulianDateValue = DisplayInProgress.JulianDateValue;
    JDValueLabel->setText(QString::fromStdString(DisplayInProgress.JulianDateText));
    DisplayState.CalendarFields.Year = DisplayInProgress.LocalFields.Year;
    DisplayState.CalendarFields.Month = DisplayInProgress.LocalFields.Month;
    DisplayState.CalendarFields.Day = DisplayInProgress.LocalFields.Day;
    DisplayState.DayOfYearValue = DisplayInProgress.DayOfYearValue;
    DOYValueLabel->setText(QString::number(DisplayState.DayOfYearValue));
}

} // namespace lunivar::ui
