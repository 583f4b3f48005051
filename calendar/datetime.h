// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Date-time values and calendar arithmetic.
//
// A TDateTime counts days since 1899-12-30 00:00:00.000 on its holder's clock; it is one
// linear count, negative before that day. Real arithmetic runs in x87 extended precision
// (long double); each result that a function keeps or returns is a double, rounded by a cast.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lunivar {

static_assert(LDBL_MANT_DIG == 64, "extended precision needs the x87 80-bit long double");
static_assert(DBL_MANT_DIG == 53, "TDateTime is an IEEE 754 binary64");

using TDateTime = double;

// Raised by the encoding operations; what() is the user-facing message.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's regional separators, read by the caller (the core reads no locale).
struct Separators {
    std::string_view Date = "/";
    std::string_view Time = ":";
    std::string_view Decimal = ".";
};

struct TDateFields {
    std::uint16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
    friend bool operator==(const TDateFields&, const TDateFields&) = default;
};

struct TMomentFields {
    std::uint16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
    std::uint16_t Hour = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint16_t MilliSecond = 0;
    friend bool operator==(const TMomentFields&, const TMomentFields&) = default;
};

inline constexpr std::int64_t kMillisecondsPerDay = 86400000;
inline constexpr std::int32_t kFirstDayNumber = -693593; // 0001-01-01
inline constexpr std::int32_t kLastDayNumber = 2958465;  // 9999-12-31

// --- numeric rules ---------------------------------------------------------------------

// Whether x is a number in the int64 range; NaN fails both comparisons.
constexpr bool InInt64Range(long double x) noexcept {
    constexpr long double kTwoTo63 = 9223372036854775808.0L;
    return x >= -kTwoTo63 && x < kTwoTo63;
}

// Nearest integer, exact halves to the even neighbour. NaN and values beyond the int64
// range give INT64_MIN, the x87 "integer indefinite". Inline, as every decoding rounds:
// the argument then stays in a register instead of going through memory.
inline std::int64_t RoundHalfEven(long double x) noexcept {
    if (!InInt64Range(x))
        return std::numeric_limits<std::int64_t>::min();
    // llrint rounds in the current mode, to nearest with ties to even; with
    // -fno-math-errno it is one x87 store, where nearbyint would save and restore the FPU.
    return std::llrint(x);
}

// Integer part, fraction dropped toward zero; NaN and out-of-range give INT64_MIN.
inline std::int64_t TruncTowardZero(long double x) noexcept {
    if (!InInt64Range(x))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x); // conversion truncates toward zero
}

constexpr std::int8_t SignOf(std::int32_t i) noexcept {
    return static_cast<std::int8_t>((i > 0) - (i < 0));
}

// --- calendar ----------------------------------------------------------------------------

constexpr bool IsLeapYear(std::uint16_t year) noexcept {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr std::uint16_t DaysInMonth(std::uint16_t year, std::uint16_t month) noexcept {
    constexpr std::uint16_t kMonthLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kMonthLengths[month - 1];
}

constexpr bool IsValidDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) noexcept {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

[[noreturn]] void ThrowInvalidDateEncode();

// Takes a valid date; gives its day within its year, [1, 366].
constexpr std::int32_t OrdinalOfDate(std::uint16_t year, std::uint16_t month,
                                     std::uint16_t day) noexcept {
    constexpr std::int16_t kDaysBeforeMonth[] = {0,   31,  59,  90,  120, 151,
                                                 181, 212, 243, 273, 304, 334};
    return kDaysBeforeMonth[month - 1] + (month > 2 && IsLeapYear(year)) + day;
}

// Takes a valid date; gives its day number, unchecked.
constexpr std::int32_t DayNumberOfValidDate(std::uint16_t year, std::uint16_t month,
                                            std::uint16_t day) noexcept {
    const std::int32_t ordinal = OrdinalOfDate(year, month, day); // [1, 366]
    const std::int32_t i = year - 1;                              // [0, 9998]
    return i * 365 + i / 4 - i / 100 + i / 400 + ordinal - 693594;
}

// Takes a proleptic Gregorian date in 0001-01-01..9999-12-31; gives its day number.
// Throws EConvertError("Invalid argument to date encode") for any field out of range.
constexpr TDateTime EncodeCalendarDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    if (!IsValidDate(year, month, day))
        ThrowInvalidDateEncode();
    return DayNumberOfValidDate(year, month, day);
}

static_assert(EncodeCalendarDate(1899, 12, 30) == 0.0);
static_assert(EncodeCalendarDate(1, 1, 1) == kFirstDayNumber);
static_assert(EncodeCalendarDate(9999, 12, 31) == kLastDayNumber);

// Takes any whole day number; gives its weekday, 1 (Monday) to 7 (Sunday).
// Day 0, 1899-12-30, is a Saturday.
constexpr std::uint16_t IsoWeekdayOfDayNumber(std::int64_t day) noexcept {
    const std::int64_t mod = ((day + 5) % 7 + 7) % 7; // [0, 6]
    return static_cast<std::uint16_t>(mod + 1);
}

static_assert(IsoWeekdayOfDayNumber(0) == 6);
static_assert(IsoWeekdayOfDayNumber(-1) == 5);

// Takes seven calendar fields; gives the moment's TDateTime. Throws EConvertError
// ("''%s'' is not a valid date and time", fields joined with the given separators).
TDateTime EncodeMoment(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                       std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                       std::uint16_t millisecond, const Separators& separators = {});

// EncodeMoment of fields already checked, for a caller that checks them itself: a valid
// date, hour <= 23, minute and second <= 59, millisecond <= 999.
TDateTime EncodeValidMoment(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                            std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                            std::uint16_t millisecond) noexcept;

// Takes any TDateTime; gives its fields from the value rounded to the millisecond.
// Before 0001-01-01 the date fields are 0; after 9999-12-31 the years go on (mod 65536).
TMomentFields DecodeMoment(TDateTime v) noexcept;

// The date fields of DecodeMoment(v), with the same rounding.
TDateFields DecodeCalendarDate(TDateTime v) noexcept;

// The greatest whole number not above v.
TDateTime DatePartOf(TDateTime v) noexcept;

// v less DatePartOf(v), in [0, 1] once stored as a double (a tiny negative v gives 1.0).
double TimePartOf(TDateTime v) noexcept;

// 1 (Monday) to 7 (Sunday) for the millisecond-rounded day of v.
std::uint16_t IsoWeekday(TDateTime v) noexcept;

// The n-th given weekday (1..7, Monday first) of a month, as a day number. Throws
// EConvertError for an invalid year or month, or when that day falls outside the month.
TDateTime NthWeekdayOfMonth(std::uint16_t year, std::uint16_t month, std::uint16_t n,
                            std::uint16_t weekday);

// The astronomical Julian Date: v + 2415018.5 at extended precision, stored as a double.
double JulianDateOf(TDateTime v) noexcept;

// 1..366 for the millisecond-rounded calendar day of v. Throws EConvertError in year 1
// and outside the calendar's range.
std::int32_t DayOfYearOf(TDateTime v);

// The same for the fields DecodeCalendarDate gave, for a caller that has them already.
std::int32_t DayOfYearOf(const TDateFields& date);

// The local wall clock, to the millisecond, as EncodeMoment of its fields.
TDateTime CurrentLocalTime();

} // namespace lunivar
