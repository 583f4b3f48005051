// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/datetime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

namespace lunivar {
namespace {

// Checks the conversions between calendar fields and day-count values, along with Julian Dates,
// weekdays, day-of-year ordinals and the rounding helpers. Expected results come from tables of
// literals, from std::chrono and from a separate Julian Day Number formula, so the code is not
// measured only against itself. Most comparisons are exact, because a change in the order of
// floating-point roundings counts as a change in behaviour. The random tests use fixed seeds, so a
// failing sample comes back on the next run.
struct DateCase {
    std::uint16_t year, month, day;
    double dayNumber;
};

TEST(EncodeCalendarDate, GivesDayNumbersOfKnownDates) {
    // Day 0 is 1899-12-30 and earlier dates are negative. The rows include both ends of the
    // supported years, 1 and 9999, and the leap days of 1600 and 2000, which are century years
    // divisible by 400.
    const DateCase cases[] = {
        {1899, 12, 30, 0},       {1900, 1, 1, 2},      {2001, 1, 1, 36892},    {1, 1, 1, -693593},
        {9999, 12, 31, 2958465}, {2000, 2, 29, 36585}, {1600, 2, 29, -109512}, {1899, 12, 29, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeCalendarDate(c.year, c.month, c.day), c.dayNumber)
            << c.year << '-' << c.month << '-' << c.day;
}

TEST(EncodeCalendarDate, RejectsFieldsOutOfRange) {
    // Each row breaks one rule: 1900 is a century year not divisible by 400 and so has no February
    // 29, April has 30 days, years run from 1 to 9999, and months and days start at 1.
    const DateCase cases[] = {{1900, 2, 29, 0}, {2001, 2, 29, 0}, {2000, 13, 1, 0},
                              {2000, 4, 31, 0}, {0, 1, 1, 0},     {10000, 1, 1, 0},
                              {2000, 0, 1, 0},  {2000, 1, 0, 0}};
    for (const auto& c : cases) {
        try {
            EncodeCalendarDate(c.year, c.month, c.day);
            // Reached only when the call returns normally, so a missing exception fails the test
            // instead of passing unnoticed.
            ADD_FAILURE() << "accepted " << c.year << '-' << c.month << '-' << c.day;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Invalid argument to date encode");
        }
    }
}

TEST(EncodeMoment, GivesKnownValues) {
    EXPECT_EQ(EncodeMoment(2001, 1, 1, 0, 0, 0, 0), 36892.0);
    // The time of day is added forward from midnight even on negative days: 1899-12-28 is day -2,
    // and 18:00 adds 0.75, giving -1.25.
    EXPECT_EQ(EncodeMoment(1899, 12, 28, 18, 0, 0, 0), -1.25);
    EXPECT_EQ(EncodeMoment(1900, 1, 1, 18, 0, 0, 0), 2.75);
    EXPECT_EQ(EncodeMoment(2000, 1, 1, 12, 0, 0, 0), 36526.5);
}

TEST(EncodeMoment, NamesTheFieldsWithTheCallersSeparators) {
    // The separators are listed as date, time, then decimal, and empty braces take the defaults
    // seen in the messages. Fields are printed without zero padding, and the message quotes the
    // rejected values as they were passed, even when several are out of range.
    struct Case {
        std::uint16_t f[7];
        Separators separators;
        const char* message;
    } const cases[] = {
        {{2001, 1, 1, 24, 0, 0, 0}, {}, "''2001/1/1 24:0:0.0'' is not a valid date and time"},
        {{2001, 2, 30, 0, 0, 0, 0}, {}, "''2001/2/30 0:0:0.0'' is not a valid date and time"},
        {{2001, 2, 3, 4, 60, 6, 7}, {}, "''2001/2/3 4:60:6.7'' is not a valid date and time"},
        {{2001, 2, 3, 4, 5, 60, 7}, {}, "''2001/2/3 4:5:60.7'' is not a valid date and time"},
        {{10000, 12, 31, 23, 59, 59, 1000},
         {".", ":", ","},
         "''10000.12.31 23:59:59,1000'' is not a valid date and time"},
        {{0, 0, 0, 0, 0, 0, 0}, {"-", ".", ","}, "''0-0-0 0.0.0,0'' is not a valid date and time"},
    };
    for (const auto& c : cases) {
        try {
            EncodeMoment(c.f[0], c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6], c.separators);
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The fraction is rounded to double before it is added to the day number; for these
// millisecond counts that differs from rounding the exact sum once.
TEST(EncodeMoment, StoresTheTimeFractionBeforeAddingIt) {
    int differing = 0;
    // A step of 997 ms does not divide a second, so the millisecond field keeps changing while the
    // loop crosses the whole day in about 86,660 samples.
    for (std::int64_t ms = 0; ms < 86400000; ms += 997) {
        const double once = static_cast<double>(ms) / 86400000.0; // one rounding
        // The quotient is rounded to long double and then to double. This differs from a single
        // rounding only where long double is wider than double.
        const double twice = static_cast<double>(static_cast<long double>(ms) / 86400000.0L);
        const auto h = static_cast<std::uint16_t>(ms / 3600000);
        const auto m = static_cast<std::uint16_t>(ms / 60000 % 60);
        const auto s = static_cast<std::uint16_t>(ms / 1000 % 60);
        const auto milli = static_cast<std::uint16_t>(ms % 1000);
        // 1899-12-30 is day 0, so the encoded value is the bare time fraction and no addition can
        // hide a difference in its last bit.
        ASSERT_EQ(EncodeMoment(1899, 12, 30, h, m, s, milli), twice) << ms;
        differing += once != twice;
    }
    // Guards the test itself: if the two rules agreed on every sample, the assertions above could
    // not tell which one the code follows.
    EXPECT_GT(differing, 0) << "the sample should include counts where the two rules differ";
}

struct DecodeCase {
    double value;
    TMomentFields fields;
};

TEST(DecodeMoment, SplitsValuesIncludingNegativeOnes) {
    // Negative values split on the floor: -1.25 lies in day -2, 1899-12-28, with 0.75 of a day
    // gone, which is 18:00. Splitting toward zero would give day -1 and the wrong time.
    const DecodeCase cases[] = {
        {-1.25, {1899, 12, 28, 18, 0, 0, 0}},
        {2.75, {1900, 1, 1, 18, 0, 0, 0}},
        {-0.25, {1899, 12, 29, 18, 0, 0, 0}},
        {0.0, {1899, 12, 30, 0, 0, 0, 0}},
        {37773.6663220255, {2003, 6, 1, 15, 59, 30, 223}},
        {-693593.0, {1, 1, 1, 0, 0, 0, 0}},
        {2958465.0 + 86399999.0 / 86400000.0, {9999, 12, 31, 23, 59, 59, 999}},
        // Before the calendar the date fields are 0; after it the years go on.
        {-693594.0 + 0.5, {0, 0, 0, 12, 0, 0, 0}},
        {-693594.0, {0, 0, 0, 0, 0, 0, 0}},
        {2958466.0, {10000, 1, 1, 0, 0, 0, 0}},
        {2958466.0 + 366.0, {10001, 1, 1, 0, 0, 0, 0}},
        {2958466.0 + 146097.0 * 100 + 0.75, {50000, 1, 1, 18, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const TMomentFields f = DecodeMoment(c.value);
        EXPECT_EQ(f, c.fields) << c.value << " gave " << f.Year << '-' << f.Month << '-' << f.Day
                               << ' ' << f.Hour << ':' << f.Minute << ':' << f.Second << '.'
                               << f.MilliSecond;
        // The date-only decoder has to agree with the full one, including on values outside the
        // calendar.
        EXPECT_EQ(DecodeCalendarDate(c.value), (TDateFields{f.Year, f.Month, f.Day}));
    }
}

TEST(DecodeMoment, GivesNoDateForValuesBeyondAnyCount) {
    // Only the date fields are compared, with a default TDateFields; the test makes no demand on
    // the time fields for such values.
    for (double v : {double{NAN}, double{INFINITY}, -double{INFINITY}, 1e300, -1e300, -1e12}) {
        const TMomentFields f = DecodeMoment(v);
        EXPECT_EQ((TDateFields{f.Year, f.Month, f.Day}), TDateFields{}) << v;
    }
}

TEST(DecodeMoment, RoundsToTheMillisecondAcrossMidnight) {
    const double newYear = EncodeCalendarDate(2002, 1, 1); // 37257
    // A quarter millisecond is about 2.9e-9 days, while neighbouring doubles near 37257 are about
    // 7.3e-12 apart, so these offsets survive the subtraction.
    const double quarterMs = 0.25 / 86400000.0;
    // Less than half a millisecond before midnight belongs to the next day...
    EXPECT_EQ(DecodeMoment(newYear - quarterMs), (TMomentFields{2002, 1, 1, 0, 0, 0, 0}));
    // Day of year and weekday must use the same rounding as the decoder, or one value could show
    // January 1 together with the ordinal or weekday of December 31.
    EXPECT_EQ(DayOfYearOf(newYear - quarterMs), 1);
    EXPECT_EQ(IsoWeekday(newYear - quarterMs), IsoWeekday(newYear));
    // ...more than half a millisecond before it does not.
    EXPECT_EQ(DecodeMoment(newYear - 3 * quarterMs),
              (TMomentFields{2001, 12, 31, 23, 59, 59, 999}));
    EXPECT_EQ(DayOfYearOf(newYear - 3 * quarterMs), 365);
    // The Julian Date is not rounded to the millisecond: still just below the new day...
    EXPECT_LT(JulianDateOf(newYear - quarterMs), 2452275.5);
    // ...until the double cannot tell them apart (a few microseconds before midnight).
    EXPECT_EQ(JulianDateOf(newYear - 1e-11), 2452275.5);
}

TEST(DecodeMoment, RoundTripsEveryDayAndAgreesWithChrono) {
    using namespace std::chrono;
    std::mt19937_64 random(20011);
    std::uniform_int_distribution<std::int64_t> millisecondOfDay(0, 86399999);
    // std::chrono supplies the independent calendar: d days after 1899-12-30 must be the date that
    // encodes to d.
    const sys_days dayZero = sys_days{1899y / December / 30};
    for (std::int32_t d = kFirstDayNumber; d <= kLastDayNumber; ++d) {
        const year_month_day ymd{dayZero + days{d}};
        const auto y = static_cast<std::uint16_t>(int{ymd.year()});
        const auto m = static_cast<std::uint16_t>(unsigned{ymd.month()});
        const auto day = static_cast<std::uint16_t>(unsigned{ymd.day()});
        ASSERT_EQ(EncodeCalendarDate(y, m, day), d);

        // One random time per day keeps the run short while still spreading times over the whole
        // range of dates.
        const std::int64_t ms = millisecondOfDay(random);
        const TMomentFields fields{y,
                                   m,
                                   day,
                                   static_cast<std::uint16_t>(ms / 3600000),
                                   static_cast<std::uint16_t>(ms / 60000 % 60),
                                   static_cast<std::uint16_t>(ms / 1000 % 60),
                                   static_cast<std::uint16_t>(ms % 1000)};
        const double v = EncodeMoment(fields.Year, fields.Month, fields.Day, fields.Hour,
                                      fields.Minute, fields.Second, fields.MilliSecond);
        // The round trip can be exact because doubles near the last day number are about 4.7e-10
        // days apart, some 0.04 ms, well under the half millisecond that decoding rounds away.
        ASSERT_EQ(DecodeMoment(v), fields) << v;
        // DatePartOf does not round to the millisecond, but even 23:59:59.999 lies about 1.2e-8
        // days below the next midnight, so the floor stays on day d.
        ASSERT_EQ(DatePartOf(v), d) << v;
        ASSERT_EQ(IsoWeekday(v), unsigned{weekday{ymd}.iso_encoding()}) << v;
    }
}

// Fliegel and Van Flandern's Julian Day Number, divisions truncating toward zero.
std::int64_t JulianDayNumber(std::int64_t year, std::int64_t month, std::int64_t day) {
    // This is -1 for January and February and 0 for the other months, so those two count as the
    // end of the preceding year and a leap day falls last.
    const std::int64_t a = (month - 14) / 12;
    // For 1899-12-30 the terms are 2446809 + 305 - 50 + 30 - 32075 = 2415019. Each division must
    // truncate separately; merging them changes the result.
    return 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 -
           3 * ((year + 4900 + a) / 100) / 4 + day - 32075;
}

TEST(JulianDateOf, AgreesWithTheJulianDayNumberOfTheDate) {
    struct Case {
        double value, julianDate;
    } const cases[] = {
        {0.0, 2415018.5}, {36526.5, 2451545.0}, {36892.0, 2451910.5}, {-1.25, 2415017.25}};
    for (const auto& c : cases)
        EXPECT_EQ(JulianDateOf(c.value), c.julianDate) << c.value;

    // Ties the reference formula to day 0 before the random samples rely on it.
    EXPECT_EQ(JulianDayNumber(1899, 12, 30), 2415019);
    std::mt19937_64 random(2415019);
    std::uniform_int_distribution<std::int32_t> dayNumber(kFirstDayNumber, kLastDayNumber);
    std::uniform_real_distribution<double> timeOfDay(0.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const double v = dayNumber(random) + timeOfDay(random);
        // The date is read back from v, not from the number drawn, because adding a time close to
        // 1 can round the sum up to the next day.
        const TDateFields f = DecodeCalendarDate(DatePartOf(v));
        // A Julian Day Number belongs to noon, so midnight is half a day less: day 0 gives 2415019
        // - 0.5 = 2415018.5. The sum stays in long double and is rounded to double once, in the
        // assertion.
        const long double viaDayNumber =
            static_cast<long double>(JulianDayNumber(f.Year, f.Month, f.Day)) - 0.5L +
            TimePartOf(v);
        ASSERT_EQ(JulianDateOf(v), static_cast<double>(viaDayNumber)) << v;
    }
}

TEST(DatePartAndTimePart, SplitOnTheFloorWithoutRounding) {
    struct Case {
        double value, date, time;
    } const cases[] = {
        {-1.25, -2.0, 0.75},
        {2.75, 2.0, 0.75},
        {0.0, 0.0, 0.0},
        {-2.0, -2.0, 0.0},
        {36892.125, 36892.0, 0.125},
        // A negative value this close to 0 has a time part that rounds up to a whole day.
        {-1e-17, -1.0, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DatePartOf(c.value), c.date) << c.value;
        EXPECT_EQ(TimePartOf(c.value), c.time) << c.value;
    }
    // Replacing the date keeps the time of day and the reverse.
    EXPECT_EQ(DatePartOf(36892.0) + TimePartOf(-1.25), 36892.75);
    // The date part of -1.25 is -2, and adding noon gives -1.5, which is 1899-12-28 12:00.
    EXPECT_EQ(DatePartOf(-1.25) + TimePartOf(36892.5), -1.5);
}

TEST(IsoWeekday, NumbersMondayOne) {
    EXPECT_EQ(IsoWeekday(0.0), 6);       // 1899-12-30, Saturday
    EXPECT_EQ(IsoWeekday(36892.0), 1);   // 2001-01-01, Monday
    EXPECT_EQ(IsoWeekday(-1.0), 5);      // Friday
    EXPECT_EQ(IsoWeekday(-693593.0), 1); // 0001-01-01, Monday
}

TEST(NthWeekdayOfMonth, FindsTheDayOrNamesTheQuad) {
    // The arguments are year, month, n and ISO weekday with Sunday as 7. March 2007 starts on a
    // Thursday, so its Sundays are the 4th and then the 11th.
    EXPECT_EQ(NthWeekdayOfMonth(2007, 3, 2, 7), EncodeCalendarDate(2007, 3, 11));
    EXPECT_EQ(NthWeekdayOfMonth(2007, 11, 1, 7), EncodeCalendarDate(2007, 11, 4));
    EXPECT_EQ(NthWeekdayOfMonth(2006, 4, 1, 7), EncodeCalendarDate(2006, 4, 2));
    EXPECT_EQ(NthWeekdayOfMonth(2021, 2, 4, 1), EncodeCalendarDate(2021, 2, 22));
    EXPECT_EQ(NthWeekdayOfMonth(2021, 2, 1, 1), EncodeCalendarDate(2021, 2, 1));

    // February 2021 has 28 days and starts on a Monday, so it has four Mondays and no fifth. A bad
    // year or month is reported with the date encoder's message, not with the quad's.
    struct Case {
        std::uint16_t year, month, n, weekday;
        const char* message;
    } const failures[] = {
        {2021, 2, 5, 1, "(2021, 2, 5, 1) is not a valid DayOfWeekInMonth quad"},
        {2021, 2, 0, 1, "(2021, 2, 0, 1) is not a valid DayOfWeekInMonth quad"},
        {2021, 13, 1, 1, "Invalid argument to date encode"},
        {0, 1, 1, 7, "Invalid argument to date encode"},
    };
    for (const auto& c : failures) {
        try {
            NthWeekdayOfMonth(c.year, c.month, c.n, c.weekday);
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(DayOfYearOf, CountsFromTheLastDayOfThePrecedingYear) {
    // Leap years shift the ordinals after February: March 1 is 31 + 28 + 1 = 60 in 2001 and 31 +
    // 29 + 1 = 61 in 2000. January 1 of year 2 is the earliest date with a countable ordinal.
    struct Case {
        double value;
        std::int32_t day;
    } const cases[] = {
        {EncodeMoment(2000, 12, 31, 23, 0, 0, 0), 366}, {EncodeCalendarDate(2001, 12, 31), 365},
        {EncodeMoment(2001, 1, 1, 12, 0, 0, 0), 1},     {EncodeCalendarDate(2001, 3, 1), 60},
        {EncodeCalendarDate(2000, 3, 1), 61},           {EncodeCalendarDate(2, 1, 1), 1},
        {EncodeCalendarDate(9999, 12, 31), 365},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DayOfYearOf(c.value), c.day) << c.value;
        EXPECT_EQ(DayOfYearOf(DecodeCalendarDate(c.value)), c.day) << c.value;
    }

    // Year 1 throws although its dates are valid, because the count starts from December 31 of the
    // preceding year and year 0 cannot be encoded. The other two values lie one day outside the
    // calendar at either end.
    for (double outside : {EncodeCalendarDate(1, 6, 1), -693594.0, 2958466.0}) {
        EXPECT_THROW(DayOfYearOf(outside), EConvertError) << outside;
        EXPECT_THROW(DayOfYearOf(DecodeCalendarDate(outside)), EConvertError) << outside;
    }
}

// The ordinal counted directly is the difference of the two encodings, on every day.
TEST(DayOfYearOf, IsTheDifferenceOfTwoEncodingsOnEveryDay) {
    // Skips the 365 days of year 1, for which DayOfYearOf throws.
    for (std::int32_t day = kFirstDayNumber + 365; day <= kLastDayNumber; ++day) {
        const TDateFields d = DecodeCalendarDate(day);
        ASSERT_EQ(DayOfYearOf(d),
                  static_cast<std::int32_t>(EncodeCalendarDate(d.Year, d.Month, d.Day) -
                                            EncodeCalendarDate(d.Year - 1, 12, 31)))
            << day;
    }
}

TEST(NumericHelpers, RoundTruncateAndSign) {
    // Exact halves go to the even neighbour, so 14.5 falls to 14 while 43.5 rises to 44;
    // truncation drops the fraction on either side of zero.
    struct Case {
        long double x;
        std::int64_t rounded, truncated;
    } const cases[] = {
        {0.5L, 0, 0},    {1.5L, 2, 1},    {2.5L, 2, 2},
        {-0.5L, 0, 0},   {14.5L, 14, 14}, {43.5L, 44, 43},
        {57.5L, 58, 57}, {2.7L, 3, 2},    {-2.7L, -3, -2},
        {-0.2L, 0, 0},   {-1.5L, -2, -1}, {9.0e18L, 9000000000000000000, 9000000000000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.x), c.rounded) << static_cast<double>(c.x);
        EXPECT_EQ(TruncTowardZero(c.x), c.truncated) << static_cast<double>(c.x);
    }
    // The 64-bit range ends near 9.22e18, so 9.0e18 above still converts, while 1e19, its negative
    // and NaN all give INT64_MIN.
    for (long double beyond : {1e19L, -1e19L, static_cast<long double>(NAN)}) {
        EXPECT_EQ(RoundHalfEven(beyond), INT64_MIN);
        EXPECT_EQ(TruncTowardZero(beyond), INT64_MIN);
    }
    EXPECT_EQ(SignOf(-5), -1);
    EXPECT_EQ(SignOf(0), 0);
    EXPECT_EQ(SignOf(3), 1);
    // INT32_MIN has no positive counterpart in 32 bits, so a sign computed by negating the
    // argument would overflow here.
    EXPECT_EQ(SignOf(INT32_MIN), -1);
    EXPECT_EQ(SignOf(INT32_MAX), 1);
}

} // namespace
} // namespace lunivar
