// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The step rows and the two Moon jumps: an amount of days added to the local date-time.
#include "ui/form1.h"

#include "calendar/moon.h"
#include "platform/datetime_picker.h"
#include "platform/step_bar.h"
#include "ui/display_state.h"

namespace lunivar::ui {

void TForm1::stepLocalDateTime(long double amount) {
    const TDateTime stepped =
        static_cast<double>(static_cast<long double>(LocalDatePicker->dateTime()) + amount);
    runChangeCycle(LocalDatePicker, stepped);
}

void TForm1::DayScrollBarChange(QObject*) {
    stepLocalDateTime(SignOf(DayScrollBar->value()));
}

void TForm1::MoonScrollBarChange(QObject*) {
    stepLocalDateTime(SignOf(MoonScrollBar->value()) * SynodicStep);
}

void TForm1::NewMoonButtonClick(QObject*) {
    stepLocalDateTime(NewMoonOffset(DisplayState.LunationFraction));
}

void TForm1::FullMoonButtonClick(QObject*) {
    stepLocalDateTime(FullMoonOffset(DisplayState.LunationFraction));
}

} // namespace lunivar::ui
