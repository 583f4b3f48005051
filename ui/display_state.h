// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The values that the main window's handlers share: one record per process, zero-filled
// at start, touched only on the user-interface thread.
#pragma once

#include "calendar/datetime.h"
#include "calendar/timezone.h"

#include <cstdint>
#include <string>

namespace lunivar::ui {

struct TDisplayState {
    bool IsUSTimeZone = false;
    double JulianDateValue = 0.0;
    std::int32_t DayOfYearValue = 0;
    std::int32_t PhaseIndex = 0;
    TimeZoneRecord TimeZoneInfo;
    double BiasDays = 0.0;
    TDateTime MoonEpoch = 0.0;
    TMomentFields CalendarFields; // Year, Month, Day, Hour, Minute, Second, MilliSecond
    double DaysSinceEpoch = 0.0;
    double LunationFraction = 0.0;
    std::string MoonImagePath;
    double DaylightBiasDays = 0.0;
    double DSTOffsetDays = 0.0;
};

extern TDisplayState DisplayState;

} // namespace lunivar::ui
