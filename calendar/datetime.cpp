// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/datetime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace lunivar {
namespace {

// Day number (days after 1899-12-30) -> civil date. std::chrono covers years up to
// 32767; larger day numbers are first brought into that range by whole 400-year cycles,
// which repeat exactly. Years wrap to 16 bits as the field type does.
TDateFields CivilFromDayNumber(std::int64_t dayNumber) noexcept {
    using namespace std::chrono;
    if (dayNumber < kFirstDayNumber)
        return {};
    constexpr std::int64_t kDaysPer400Years = 146097;
    constexpr std::int64_t kUnixToDayNumber = 25569; // 1970-01-01 is day 25569
    std::int64_t cycles = 0;
    if (dayNumber > kLastDayNumber) {
        cycles = (dayNumber - kLastDayNumber) / kDaysPer400Years + 1;
        dayNumber -= cycles * kDaysPer400Years; // now within 0001..9999
    }
    const year_month_day ymd{sys_days{days{dayNumber - kUnixToDayNumber}}};
    const auto year = static_cast<std::int64_t>(int{ymd.year()}) + cycles * 400;
    return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(unsigned{ymd.month()}),
            static_cast<std::uint16_t>(unsigned{ymd.day()})};
}

// A value rounded to the millisecond, split into its day number and the millisecond
// within that day: what every decoding starts from.
struct RoundedMoment {
    std::int64_t DayNumber;
    std::uint32_t MillisecondOfDay; // [0, 86399999]
};

RoundedMoment RoundToMillisecond(TDateTime v) noexcept {
    const std::int64_t n = RoundHalfEven(static_cast<long double>(v) * kMillisecondsPerDay);
    // Quotient and remainder separately, so that no product can overflow at INT64_MIN.
    std::int64_t day = n / kMillisecondsPerDay;
    std::int64_t rest = n % kMillisecondsPerDay;
    if (rest < 0) {
        rest += kMillisecondsPerDay;
        --day;
    }
    return {day, static_cast<std::uint32_t>(rest)};
}

void AppendNumber(std::string& out, unsigned value) {
    char buffer[8];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

[[noreturn]] void ThrowInvalidMoment(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                                     std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                                     std::uint16_t millisecond, const Separators& separators) {
    std::string fields;
    AppendNumber(fields, year);
    fields += separators.Date;
    AppendNumber(fields, month);
    fields += separators.Date;
    AppendNumber(fields, day);
    fields += ' ';
    AppendNumber(fields, hour);
    fields += separators.Time;
    AppendNumber(fields, minute);
    fields += separators.Time;
    AppendNumber(fields, second);
    fields += separators.Decimal;
    AppendNumber(fields, millisecond);
    throw EConvertError("''" + fields + "'' is not a valid date and time");
}

} // namespace

void ThrowInvalidDateEncode() {
    throw EConvertError("Invalid argument to date encode");
}

TDateTime EncodeMoment(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                       std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                       std::uint16_t millisecond, const Separators& separators) {
    if (!IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59 ||
        millisecond > 999)
        ThrowInvalidMoment(year, month, day, hour, minute, second, millisecond, separators);
    return EncodeValidMoment(year, month, day, hour, minute, second, millisecond);
}

TDateTime EncodeValidMoment(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                            std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                            std::uint16_t millisecond) noexcept {
    const TDateTime dayNumber = DayNumberOfValidDate(year, month, day);
    const std::int64_t milliseconds =
        hour * 3600000LL + minute * 60000LL + second * 1000LL + millisecond; // [0, 86399999]
    // Two roundings on purpose: the fraction is kept as a double before it is added.
    const double fraction = static_cast<double>(static_cast<long double>(milliseconds) /
                                                static_cast<long double>(kMillisecondsPerDay));
    return static_cast<double>(static_cast<long double>(dayNumber) + fraction);
}

TMomentFields DecodeMoment(TDateTime v) noexcept {
    const RoundedMoment m = RoundToMillisecond(v);
    const TDateFields date = CivilFromDayNumber(m.DayNumber);
    const std::uint32_t r = m.MillisecondOfDay; // [0, 86399999]
    return {date.Year,
            date.Month,
            date.Day,
            static_cast<std::uint16_t>(r / 3600000),      // [0, 23]
            static_cast<std::uint16_t>(r / 60000 % 60),   // [0, 59]
            static_cast<std::uint16_t>(r % 60000 / 1000), // [0, 59]
            static_cast<std::uint16_t>(r % 1000)};        // [0, 999]
}

TDateFields DecodeCalendarDate(TDateTime v) noexcept {
    return CivilFromDayNumber(RoundToMillisecond(v).DayNumber);
}

TDateTime DatePartOf(TDateTime v) noexcept {
    return std::floor(v);
}

double TimePartOf(TDateTime v) noexcept {
    return static_cast<double>(static_cast<long double>(v) - std::floor(v));
}

std::uint16_t IsoWeekday(TDateTime v) noexcept {
    return IsoWeekdayOfDayNumber(RoundToMillisecond(v).DayNumber);
}

TDateTime NthWeekdayOfMonth(std::uint16_t year, std::uint16_t month, std::uint16_t n,
                            std::uint16_t weekday) {
    const TDateTime first = EncodeCalendarDate(year, month, 1);
    // The weekday of a whole day number, as IsoWeekday gives it without the rounding.
    const int c = IsoWeekdayOfDayNumber(static_cast<std::int64_t>(first));
    int firstDay = 1 + weekday - c; // day of month of the first such weekday
    if (weekday < c)
        firstDay += 7;
    const int dom = firstDay + 7 * (static_cast<int>(n) - 1);
    if (dom < 1 || dom > DaysInMonth(year, month)) {
        std::string quad = "(";
        AppendNumber(quad, year);
        quad += ", ";
        AppendNumber(quad, month);
        quad += ", ";
        AppendNumber(quad, n);
        quad += ", ";
        AppendNumber(quad, weekday);
        throw EConvertError(quad + ") is not a valid DayOfWeekInMonth quad");
    }
    return EncodeCalendarDate(year, month, static_cast<std::uint16_t>(dom));
}

double JulianDateOf(TDateTime v) noexcept {
    return static_cast<double>(static_cast<long double>(v) + 2415018.5L);
}

std::int32_t DayOfYearOf(TDateTime v) {
    return DayOfYearOf(DecodeCalendarDate(v));
}

std::int32_t DayOfYearOf(const TDateFields& d) {
    // The count from December 31 of the year before, which year 1 does not have: both
    // dates must encode.
    if (!IsValidDate(d.Year, d.Month, d.Day) || d.Year == 1)
        ThrowInvalidDateEncode();
    return OrdinalOfDate(d.Year, d.Month, d.Day);
}

TDateTime CurrentLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return EncodeMoment(
        static_cast<std::uint16_t>(local.tm_year + 1900),
        static_cast<std::uint16_t>(local.tm_mon + 1), static_cast<std::uint16_t>(local.tm_mday),
        static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
        // A leap second shows as :60 on some systems; the calendar has none.
        static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
        static_cast<std::uint16_t>(now.tv_nsec / 1000000));
}

} // namespace lunivar
