// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/display_values.h"

#include "calendar/julian_date_text.h"
#include "calendar/moon.h"

#include <array>
#include <cstddef>

namespace lunivar::model {

namespace {

// A picture's path, "images" + separator + "moonphase" + index + ".jpg".
struct PathText {
    // The longest path takes 6 + 1 + 9 + 2 + 4 = 22 characters, so 24 hold it. Size marks the end,
    // not a terminating zero.
    std::array<char, 24> Chars{};
    std::size_t Size = 0;

    constexpr std::string_view view() const noexcept { return {Chars.data(), Size}; }
};

// The 59 paths with the given folder separator, made by the compiler: the command line
// names one for every moment.
template <char Separator>
constexpr std::array<PathText, kPhaseCount> MakePaths() {
    constexpr std::string_view kFolder = "images";
    constexpr std::string_view kStem = "moonphase";
    constexpr std::string_view kExtension = ".jpg";
    std::array<PathText, kPhaseCount> paths{};
    for (std::int32_t index = 0; index < kPhaseCount; ++index) {
        PathText& path = paths[static_cast<std::size_t>(index)];
        const auto put = [&path](std::string_view text) {
            for (const char c : text)
                path.Chars[path.Size++] = c;
        };
        put(kFolder);
        path.Chars[path.Size++] = Separator;
        put(kStem);
        // One-digit indexes get no leading zero: 7 gives moonphase7.jpg, while 48 writes '4' and
        // then '8'.
        if (index >= 10)
            path.Chars[path.Size++] = static_cast<char>('0' + index / 10);
        path.Chars[path.Size++] = static_cast<char>('0' + index % 10);
        put(kExtension);
    }
    return paths;
}

// Static storage keeps the views that PathOf returns valid for the whole run, so their text need
// not be copied.
constexpr auto kWindowPaths = MakePaths<'\\'>();
constexpr auto kOpenedPaths = MakePaths<'/'>();
static_assert(kOpenedPaths[48].view() == "images/moonphase48.jpg");

// An index outside the model comes only from a value no picker holds: it has no path.
std::string_view PathOf(const std::array<PathText, kPhaseCount>& paths, std::int32_t index) {
    // Tested while still signed: a negative index cast to size_t would become a huge subscript.
    // The caller gets an empty view instead.
    if (index < 0 || index >= kPhaseCount)
        return {};
    return paths[static_cast<std::size_t>(index)].view();
}

} // namespace

// The Julian Date and the Moon's phase follow the UTC value, but the calendar date and day of the
// year follow the local one. At 22:00 on 15 January in New York, UTC is already on the 16th, while
// CalendarDate stays on the 15th.
DisplayValues ComputeDisplay(const Moment& local, TDateTime utc, TDateTime moonEpoch,
                             std::string_view decimalSeparator) {
    const double julianDate = JulianDateOf(utc);
    const LunationPosition position = LunationFractionAt(utc, moonEpoch);
    const std::int32_t phaseIndex = PhaseIndexOf(position.LunationFraction);
    const TDateFields date{local.Fields.Year, local.Fields.Month, local.Fields.Day};
    return {.JulianDateValue = julianDate,
            .JulianDateText = JulianDateText(julianDate, decimalSeparator),
            .CalendarDate = date,
            .DayOfYearValue = DayOfYearOf(date),
            .DaysSinceEpoch = position.DaysSinceEpoch,
            .LunationFraction = position.LunationFraction,
            .PhaseIndex = phaseIndex,
            .MoonImagePath = PathOf(kWindowPaths, phaseIndex),
            .PhaseName = PhaseNameOf(phaseIndex)};
}

std::string_view PicturePathAsOpened(const DisplayValues& values) {
    // Looks the path up again by PhaseIndex instead of changing separators in MoonImagePath; an
    // index out of range gives an empty view here too.
    return PathOf(kOpenedPaths, values.PhaseIndex);
}

} // namespace lunivar::model
