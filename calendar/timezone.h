// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The operating system's zone record, the US daylight-saving rules, local <-> UTC.
#pragma once

#include "datetime.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace lunivar {

struct TSystemTime {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

inline constexpr int kZoneNameLength = 32;

// The zone record, its fields in the operating system's order. Names are UTF-16 code
// units, ended by the first NUL or by filling all 32.
struct TimeZoneRecord {
    std::int32_t Bias = 0; // minutes; UTC = local standard time + Bias
    char16_t StandardName[kZoneNameLength] = {};
    TSystemTime StandardDate;
    std::int32_t StandardBias = 0;
    char16_t DaylightName[kZoneNameLength] = {};
    TSystemTime DaylightDate;
    std::int32_t DaylightBias = 0; // minutes added to Bias in daylight time
};

// The code units of a record name before its first NUL, at most 32.
constexpr std::u16string_view ZoneNameOf(const char16_t (&name)[kZoneNameLength]) noexcept {
    std::size_t n = 0;
    while (n < kZoneNameLength && name[n] != u'\0')
        ++n;
    return {name, n};
}

// Searched whole, never split into names: the blanks after two commas are part of it.
inline constexpr std::string_view USTimeZoneNames =
    "Hawaiian Standard Time,Alaskan Standard Time,Pacific Standard Time, Mountain Standard "
    "Time, Central Standard Time,Eastern Standard Time";
static_assert(USTimeZoneNames.size() == 135);

// True when the 8-bit standard name is not empty and occurs, case-sensitively, anywhere
// in USTimeZoneNames.
constexpr bool IsUSZone(std::string_view standardName) noexcept {
    return !standardName.empty() && USTimeZoneNames.find(standardName) != std::string_view::npos;
}

// Signed minutes to days: minutes / 1440.0 at extended precision, stored as a double.
double MinutesToDays(std::int32_t minutes) noexcept;

// The US daylight-saving window of a year in local clock time: [start, end).
struct DSTPeriod {
    TDateTime Start = 0.0;
    TDateTime End = 0.0;
};

// Before 2007 the first Sunday of April to the last of October, from 2007 the second
// Sunday of March to the first of November, both at 02:00. Throws EConvertError only for
// years outside 1..9999.
DSTPeriod DSTWindow(std::uint16_t year);

// Whether a local date-time lies in the window of its own (millisecond-rounded) year.
bool InDaylightSaving(TDateTime local);

// The same for a caller that has decoded that year: DecodeCalendarDate(local).Year.
bool InDaylightSaving(TDateTime local, std::uint16_t year);

// local + biasDays + offset, added in that order at extended precision, rounded once.
TDateTime LocalToUTC(TDateTime local, double biasDays, double offset) noexcept;

// utc - biasDays - offset, subtracted in that order at extended precision, rounded once.
TDateTime UTCToLocal(TDateTime utc, double biasDays, double offset) noexcept;

} // namespace lunivar
