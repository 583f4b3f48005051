// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/timezone.h"

namespace lunivar {
namespace {

constexpr std::uint16_t kFirstYearOfCurrentRule = 2007;

// The boundary's day at 02:00:00.000 local clock time: EncodeMoment of the day's fields
// with 2, 0, 0, 0. A whole day number decodes to exactly its own date, so the fields need
// not be taken apart again; the sum is formed as EncodeMoment forms it.
TDateTime AtTwoInTheMorning(TDateTime day) noexcept {
    constexpr double kTwoHours = static_cast<double>(7200000.0L / kMillisecondsPerDay);
    return static_cast<double>(static_cast<long double>(day) + kTwoHours);
}

} // namespace

double MinutesToDays(std::int32_t minutes) noexcept {
    return static_cast<double>(static_cast<long double>(minutes) / 1440.0L);
}

DSTPeriod DSTWindow(std::uint16_t year) {
    // Every boundary lies a fixed number of days after March 1 of its year, so one encoding
    // and one weekday serve all four; each is the day NthWeekdayOfMonth would give. The
    // encoding throws for a year outside 1..9999 as NthWeekdayOfMonth's own would.
    const auto march1 = static_cast<std::int64_t>(EncodeCalendarDate(year, 3, 1));
    // The first Sunday (weekday 7) on or after `day`, a day number.
    const auto firstSundayFrom = [](std::int64_t day) noexcept {
        return day + (7 - IsoWeekdayOfDayNumber(day)) % 7;
    };
    constexpr std::int64_t toApril1 = 31, toNovember1 = 245;
    std::int64_t start;
    std::int64_t end;
    if (year < kFirstYearOfCurrentRule) {
        start = firstSundayFrom(march1 + toApril1);
        end = firstSundayFrom(march1 + toNovember1) - 7; // the last Sunday of October
    } else {
        start = firstSundayFrom(march1) + 7; // the second Sunday of March
        end = firstSundayFrom(march1 + toNovember1);
    }
    return {AtTwoInTheMorning(static_cast<TDateTime>(start)),
            AtTwoInTheMorning(static_cast<TDateTime>(end))};
}

bool InDaylightSaving(TDateTime local) {
    return InDaylightSaving(local, DecodeCalendarDate(local).Year);
}

bool InDaylightSaving(TDateTime local, std::uint16_t year) {
    const DSTPeriod window = DSTWindow(year);
    return window.Start <= local && local < window.End;
}

TDateTime LocalToUTC(TDateTime local, double biasDays, double offset) noexcept {
    return static_cast<double>(static_cast<long double>(local) + biasDays + offset);
}

TDateTime UTCToLocal(TDateTime utc, double biasDays, double offset) noexcept {
    return static_cast<double>(static_cast<long double>(utc) - biasDays - offset);
}

} // namespace lunivar
