// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the display shows for a moment, computed without a window: the window's display
// update assigns these values, and the command line prints them.
#pragma once

#include "calendar/datetime.h"
#include "model/moment.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lunivar::model {

// Everything one display update shows or keeps, each named as the window keeps it.
struct DisplayValues {
    double JulianDateValue = 0.0;
    std::string JulianDateText; // with the user's decimal separator
    TDateFields CalendarDate;   // of the local value
    std::int32_t DayOfYearValue = 0;
    double DaysSinceEpoch = 0.0;
    double LunationFraction = 0.0;
    std::int32_t PhaseIndex = 0;
    std::string_view MoonImagePath; // as the window builds it, with its backslash
    std::string_view PhaseName;
};

// Takes the local and UTC values that the pickers hold, the Moon model's epoch and the
// user's decimal separator; gives the display's values: the Julian Date and the lunation
// from UTC, the calendar date and day of year from local time. Throws EConvertError only
// where DayOfYearOf does (a local value in year 1, which no picker holds). The picture's
// path is empty for a UTC value that is not finite, which no picker holds either.
DisplayValues ComputeDisplay(const Moment& local, TDateTime utc, TDateTime moonEpoch,
                             std::string_view decimalSeparator);

// The picture's path as the program opens it: the picture loader reads the window's
// backslash as the folder separator. Empty where MoonImagePath is.
std::string_view PicturePathAsOpened(const DisplayValues& values);

} // namespace lunivar::model
