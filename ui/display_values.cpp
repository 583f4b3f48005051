// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/display_values.h"

#include "calendar/julian_date_text.h"
#include "calendar/moon.h"

#include <algorithm>
#include <array>

namespace lunivar::ui {

namespace {

// The pictures' paths, made once, as the command line names one for every moment: as the
// window builds them, with its backslash, and as the program opens them.
struct PicturePaths {
    std::array<std::string, kPhaseCount> Window;
    std::array<std::string, kPhaseCount> Opened;
};

PicturePaths MakePaths() {
    PicturePaths made;
    for (std::size_t i = 0; i < kPhaseCount; ++i) {
        made.Window[i] = MoonImageFileName(static_cast<std::int32_t>(i));
        made.Opened[i] = made.Window[i];
        std::replace(made.Opened[i].begin(), made.Opened[i].end(), '\\', '/');
    }
    return made;
}

// Made when the program starts, so that reading one costs no check that it is made. Nothing
// reads them before main().
const PicturePaths kPaths = MakePaths();

// An index outside the model comes only from a value no picker holds: it has no path.
std::string_view PathOf(const std::array<std::string, kPhaseCount>& paths, std::int32_t index) {
    if (index < 0 || index >= kPhaseCount)
        return {};
    return paths[static_cast<std::size_t>(index)];
}

} // namespace

DisplayValues ComputeDisplay(TDateTime local, TDateTime utc, TDateTime moonEpoch,
                             std::string_view decimalSeparator) {
    // Decoded whole once, as the command line writes the local value's fields too.
    return ComputeDisplay(DecodeMoment(local), utc, moonEpoch, decimalSeparator);
}

DisplayValues ComputeDisplay(const TMomentFields& localFields, TDateTime utc, TDateTime moonEpoch,
                             std::string_view decimalSeparator) {
    const double julianDate = JulianDateOf(utc);
    const LunationPosition position = LunationFractionAt(utc, moonEpoch);
    const std::int32_t phaseIndex = PhaseIndexOf(position.LunationFraction);
    // Made in place, text and all: the command line makes one for every moment.
    return {.JulianDateValue = julianDate,
            .JulianDateText = JulianDateText(julianDate, decimalSeparator),
            .LocalFields = localFields,
            .DayOfYearValue =
                DayOfYearOf(TDateFields{localFields.Year, localFields.Month, localFields.Day}),
            .DaysSinceEpoch = position.DaysSinceEpoch,
            .LunationFraction = position.LunationFraction,
            .PhaseIndex = phaseIndex,
            .MoonImagePath = PathOf(kPaths.Window, phaseIndex),
            .PhaseName = PhaseNameOf(phaseIndex)};
}

std::string_view PicturePathAsOpened(const DisplayValues& values) {
    return PathOf(kPaths.Opened, values.PhaseIndex);
}

} // namespace lunivar::ui
