// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/display_values.h"

#include "calendar/julian_date_text.h"
#include "calendar/moon.h"

#include <algorithm>

namespace lunivar::ui {

DisplayValues ComputeDisplay(TDateTime local, TDateTime utc, TDateTime moonEpoch,
                             std::string_view decimalSeparator) {
    DisplayValues values;
    values.JulianDateValue = JulianDateOf(utc);
    values.JulianDateText = JulianDateText(values.JulianDateValue, decimalSeparator);
    values.CalendarDate = DecodeCalendarDate(local);
    values.DayOfYearValue = DayOfYearOf(local);
    const LunationPosition position = LunationFractionAt(utc, moonEpoch);
    values.DaysSinceEpoch = position.DaysSinceEpoch;
    values.LunationFraction = position.LunationFraction;
    values.PhaseIndex = PhaseIndexOf(values.LunationFraction);
    values.MoonImagePath = MoonImageFileName(values.PhaseIndex);
    values.PhaseName = PhaseNameOf(values.PhaseIndex);
    return values;
}

std::string PicturePathAsOpened(std::string_view moonImagePath) {
    std::string path(moonImagePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace lunivar::ui
