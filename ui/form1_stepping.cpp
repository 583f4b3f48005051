// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The step rows and the two Moon jumps: an amount of days added to the local date-time.
#include "ui/form1.h"

#include "calendar/moon.h"
#include "platform/datetime_picker.h"
#include "platform/step_bar.h"
#include "ui/display_state.h"

namespace lunivar::ui {

void TForm1::StepLocalDateTime(long double amount) {
    const TDateTime stepped =
        static_cast<double>(static_cast<long double>(LocalDatePicker->dateTime()) + amount);
    RunChangeCycle(LocalDatePicker, stepped);
}

void TForm1::DayScrollBarChange(QObject*) {
    StepLocalDateTime(SignOf(DayScrollBar->value()));
}

void TForm1::MoonScrollBarChange(QObject*) {
    StepLocalDateTime(SignOf(MoonScrollBar->value()) * SynodicStep);
}

void TForm1::NewMoonButtonClick(QObject*) {
    StepLocalDateTime(NewMoonOffset(DisplayState.LunationFraction));
}

void TForm1::FullMoonButtonClick(QObject*) {
    StepLocalDateTime(FullMoonOffset(DisplayState.LunationFraction));
}

} // namespace lunivar::ui
