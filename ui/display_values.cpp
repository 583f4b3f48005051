// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/display_values.h"

#include "calendar/julian_date_text.h"
#include "calendar/moon.h"

#include <array>

namespace lunivar::ui {

namespace {

// The pictures' names, made once: the command line names one for every moment.
std::string_view MoonImagePathOf(std::int32_t index) {
    static const std::array<std::string, kPhaseCount> paths = [] {
        std::array<std::string, kPhaseCount> made;
        for (std::int32_t i = 0; i < kPhaseCount; ++i)
            made[static_cast<std::size_t>(i)] = MoonImageFileName(i);
        return made;
    }();
    // An index outside the model comes only from a value no picker holds.
    if (index < 0 || index >= kPhaseCount)
        return {};
    return paths[static_cast<std::size_t>(index)];
}

} // namespace

DisplayValues ComputeDisplay(TDateTime local, TDateTime utc, TDateTime moonEpoch,
                             std::string_view decimalSeparator) {
    DisplayValues values;
    values.JulianDateValue = JulianDateOf(utc);
    values.JulianDateText = JulianDateText(values.JulianDateValue, decimalSeparator);
    // Decoded whole once, as the command line writes the local value's fields too.
    values.LocalFields = DecodeMoment(local);
    values.CalendarDate = {values.LocalFields.Year, values.LocalFields.Month,
                           values.LocalFields.Day};
    values.DayOfYearValue = DayOfYearOf(values.CalendarDate);
    const LunationPosition position = LunationFractionAt(utc, moonEpoch);
    values.DaysSinceEpoch = position.DaysSinceEpoch;
    values.LunationFraction = position.LunationFraction;
    values.PhaseIndex = PhaseIndexOf(values.LunationFraction);
    values.MoonImagePath = MoonImagePathOf(values.PhaseIndex);
    values.PhaseName = PhaseNameOf(values.PhaseIndex);
    return values;
}

} // namespace lunivar::ui
