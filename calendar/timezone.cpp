// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/timezone.h"

namespace lunivar {
namespace {

constexpr std::uint16_t Sunday = 7;
constexpr std::uint16_t FirstYearOfCurrentRule = 2007;

// The boundary's day at 02:00:00.000 local clock time: EncodeMoment of the day's fields
// with 2, 0, 0, 0. A whole day number decodes to exactly its own date, so the fields need
// not be taken apart again; the sum is formed as EncodeMoment forms it.
TDateTime AtTwoInTheMorning(TDateTime day) noexcept {
    constexpr double twoHours = static_cast<double>(7200000.0L / MillisecondsPerDay);
    return static_cast<double>(static_cast<long double>(day) + twoHours);
}

} // namespace

double MinutesToDays(std::int32_t minutes) noexcept {
    return static_cast<double>(static_cast<long double>(minutes) / 1440.0L);
}

DSTPeriod DSTWindow(std::uint16_t year) {
    TDateTime start;
    TDateTime end;
    if (year < FirstYearOfCurrentRule) {
        start = NthWeekdayOfMonth(year, 4, 1, Sunday);
        end = NthWeekdayOfMonth(year, 11, 1, Sunday) - 7; // the last Sunday of October
    } else {
        start = NthWeekdayOfMonth(year, 3, 2, Sunday);
        end = NthWeekdayOfMonth(year, 11, 1, Sunday);
    }
    return {AtTwoInTheMorning(start), AtTwoInTheMorning(end)};
}

bool InDaylightSaving(TDateTime local) {
    const DSTPeriod window = DSTWindow(DecodeCalendarDate(local).Year);
    return window.Start <= local && local < window.End;
}

TDateTime LocalToUTC(TDateTime local, double biasDays, double offset) noexcept {
    return static_cast<double>(static_cast<long double>(local) + biasDays + offset);
}

TDateTime UTCToLocal(TDateTime utc, double biasDays, double offset) noexcept {
    return static_cast<double>(static_cast<long double>(utc) - biasDays - offset);
}

} // namespace lunivar
