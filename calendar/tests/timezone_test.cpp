// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/timezone.h"

#include <gtest/gtest.h>

namespace lunivar {
namespace {

// Checks the daylight-saving window, the zone names and the local/UTC arithmetic against fixed
// rows and against a second computation of the same rule. The window tests go from written-out
// dates, through the exact encoding of the boundaries, to agreement over years 1 to 9999.
// InDaylightSaving is then tested alone, and later its answer picks the offset that the conversion
// rows pass to LocalToUTC and UTCToLocal. The tests share no state.
TEST(DSTWindow, FollowsTheRuleOfItsYear) {
    struct Case {
        std::uint16_t year;
        TMomentFields start, end;
    } const cases[] = {
        {2006, {2006, 4, 2, 2, 0, 0, 0}, {2006, 10, 29, 2, 0, 0, 0}},
        {2007, {2007, 3, 11, 2, 0, 0, 0}, {2007, 11, 4, 2, 0, 0, 0}},
        {2009, {2009, 3, 8, 2, 0, 0, 0}, {2009, 11, 1, 2, 0, 0, 0}},  // Nov 1 a Sunday
        {1998, {1998, 4, 5, 2, 0, 0, 0}, {1998, 10, 25, 2, 0, 0, 0}}, // Nov 1 a Sunday
        {2001, {2001, 4, 1, 2, 0, 0, 0}, {2001, 10, 28, 2, 0, 0, 0}}, // Apr 1 a Sunday
        {2010, {2010, 3, 14, 2, 0, 0, 0}, {2010, 11, 7, 2, 0, 0, 0}},
        {1, {1, 4, 1, 2, 0, 0, 0}, {1, 10, 28, 2, 0, 0, 0}},
        {9999, {9999, 3, 14, 2, 0, 0, 0}, {9999, 11, 7, 2, 0, 0, 0}},
    };
    // Traced for 2006: April 1 is a Saturday, weekday 6, so the start moves (7 - 6) % 7 = 1 day to
    // April 2; November 1 is a Wednesday, so its first Sunday is November 5, and 7 days less gives
    // October 29.
    for (const auto& c : cases) {
        const DSTPeriod w = DSTWindow(c.year);
        EXPECT_EQ(DecodeMoment(w.Start), c.start) << c.year;
        EXPECT_EQ(DecodeMoment(w.End), c.end) << c.year;
    }
}

// Each boundary is the very double that EncodeMoment gives for 02:00 of its day.
TEST(DSTWindow, BoundariesAreEncodedMoments) {
    // The expected doubles are built from the window's own decoded dates, so this loop proves the
    // hour and the weekday but not which Sunday was chosen. ASSERT stops at the first bad year.
    for (std::uint16_t year = 1; year <= 9999; ++year) {
        const DSTPeriod w = DSTWindow(year);
        const TMomentFields s = DecodeMoment(w.Start);
        const TMomentFields e = DecodeMoment(w.End);
        ASSERT_EQ(w.Start, EncodeMoment(s.Year, s.Month, s.Day, 2, 0, 0, 0)) << year;
        ASSERT_EQ(w.End, EncodeMoment(e.Year, e.Month, e.Day, 2, 0, 0, 0)) << year;
        ASSERT_EQ(IsoWeekday(w.Start), 7) << year;
        ASSERT_EQ(IsoWeekday(w.End), 7) << year;
    }
}

// The window is found by day counts from March 1; the rule read through the general
// weekday function must give the very same boundaries in every year, and the same error
// outside the calendar.
TEST(DSTWindow, AgreesWithTheRuleReadThroughNthWeekdayOfMonth) {
    constexpr std::uint16_t sunday = 7;
    const auto atTwo = [](TDateTime day) {
        const TDateFields d = DecodeCalendarDate(day);
        return EncodeMoment(d.Year, d.Month, d.Day, 2, 0, 0, 0);
    };
    for (std::uint16_t year = 1; year <= 9999; ++year) {
        const bool current = year >= 2007;
        const TDateTime start =
            current ? NthWeekdayOfMonth(year, 3, 2, sunday) : NthWeekdayOfMonth(year, 4, 1, sunday);
        // The first Sunday of November falls on the 1st to the 7th, so 7 days earlier is October
        // 25 to 31, the last Sunday of October.
        const TDateTime end = current ? NthWeekdayOfMonth(year, 11, 1, sunday)
                                      : NthWeekdayOfMonth(year, 11, 1, sunday) - 7;
        const DSTPeriod w = DSTWindow(year);
        ASSERT_EQ(w.Start, atTwo(start)) << year;
        ASSERT_EQ(w.End, atTwo(end)) << year;
    }
    for (const std::uint16_t year : {0, 10000, 65535})
        EXPECT_THROW(DSTWindow(static_cast<std::uint16_t>(year)), EConvertError) << year;
}

// March 20 tells the two rules apart: in 2006 it comes before the April 2 start, in 2007 after the
// March 11 start. The rows at 01:59:59.999 and 02:00 pin the window as closed at its start and
// open at its end.
TEST(InDaylightSaving, ClassifiesTheLocalClockValue) {
    struct Case {
        TMomentFields local;
        bool daylight;
    } const cases[] = {
        {{2007, 3, 11, 1, 59, 59, 999}, false}, {{2007, 3, 11, 2, 0, 0, 0}, true},
        {{2007, 3, 11, 2, 30, 0, 0}, true}, // the skipped hour already counts
        {{2007, 11, 4, 1, 59, 59, 999}, true},  {{2007, 11, 4, 2, 0, 0, 0}, false},
        {{2006, 3, 20, 12, 0, 0, 0}, false},    {{2007, 3, 20, 12, 0, 0, 0}, true},
        {{2006, 3, 20, 12, 0, 0, 0}, false}, // the same after a later year
        {{2010, 7, 1, 12, 0, 0, 0}, true},      {{2010, 12, 1, 12, 0, 0, 0}, false},
        {{1, 7, 1, 0, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        const TMomentFields& f = c.local;
        const double local =
            EncodeMoment(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.MilliSecond);
        EXPECT_EQ(InDaylightSaving(local), c.daylight)
            << f.Year << '-' << f.Month << '-' << f.Day << ' ' << f.Hour << ':' << f.Minute;
    }
}

// "Time, Central" matches across a comma and its blank, while "US Eastern Standard Time" fails
// because the list has no "US " before Eastern. The empty name needs its own refusal in IsUSZone,
// since find would report it at position 0.
TEST(IsUSZone, SearchesTheWholeListCaseSensitively) {
    struct Case {
        const char* name;
        bool us;
    } const cases[] = {
        {"Eastern Standard Time", true},
        {"Mountain Standard Time", true},
        {"Hawaiian Standard Time", true},
        {"Standard Time", true}, // a substring of the list
        {"Time, Central", true},
        {"US Eastern Standard Time", false},
        {"eastern standard time", false},
        {"", false},
        {"W. Europe Standard Time", false},
        {"UTC", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUSZone(c.name), c.us) << '"' << c.name << '"';
}

TEST(ZoneNameOf, EndsAtTheFirstNulOrAfter32Units) {
    TimeZoneRecord record;
    const std::u16string_view eastern = u"Eastern Standard Time";
    eastern.copy(record.StandardName, eastern.size());
    EXPECT_EQ(ZoneNameOf(record.StandardName), eastern);
    // With all 32 units filled there is no NUL to find, so only the length check in ZoneNameOf
    // keeps it from reading past the array.
    for (auto& unit : record.DaylightName)
        unit = u'x';
    EXPECT_EQ(ZoneNameOf(record.DaylightName).size(), 32u);
    EXPECT_EQ(ZoneNameOf(TimeZoneRecord{}.StandardName), u"");
}

TEST(LocalAndUTC, ConvertWithTheOffsetPassed) {
    const double eastBias = MinutesToDays(300);
    const double eastDaylight = MinutesToDays(-60);
    EXPECT_EQ(eastBias, 300 / 1440.0);
    EXPECT_EQ(eastDaylight, -1 / 24.0);

    // First row: 300 - 60 = 240 minutes, so 12:00 becomes 16:00. Third row: -60 - 60 = -120
    // minutes, so 12:00 becomes 10:00.
    struct Case {
        TMomentFields local;
        std::int32_t bias, daylightBias;
        TMomentFields utc;
    } const cases[] = {
        {{2010, 7, 1, 12, 0, 0, 0}, 300, -60, {2010, 7, 1, 16, 0, 0, 0}},
        {{2010, 12, 1, 12, 0, 0, 0}, 300, -60, {2010, 12, 1, 17, 0, 0, 0}},
        // Outside the US the US window still applies.
        {{2010, 3, 20, 12, 0, 0, 0}, -60, -60, {2010, 3, 20, 10, 0, 0, 0}},
        // No daylight bias: only the classification changes, not the offset.
        {{2010, 7, 1, 12, 0, 0, 0}, 600, 0, {2010, 7, 1, 22, 0, 0, 0}},
        {{2010, 3, 13, 12, 0, 0, 0}, 300, -60, {2010, 3, 13, 17, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const TMomentFields& f = c.local;
        const double local =
            EncodeMoment(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.MilliSecond);
        const double bias = MinutesToDays(c.bias);
        // The conversions do not classify the moment themselves: the caller decides from the local
        // clock value and must pass the same offset both ways.
        const double offset = InDaylightSaving(local) ? MinutesToDays(c.daylightBias) : 0.0;
        const double utc = LocalToUTC(local, bias, offset);
        EXPECT_EQ(DecodeMoment(utc), c.utc) << f.Year << '-' << f.Month << '-' << f.Day;
        EXPECT_EQ(DecodeMoment(UTCToLocal(utc, bias, offset)), c.local);
    }
}

TEST(LocalAndUTC, RoundOnceAtTheEnd) {
    // Rounding after each addition would lose the low bits that cancel here.
    const double local = 0.1;
    const double bias = 1e-17;
    const double offset = -1e-17;
    EXPECT_EQ(LocalToUTC(local, bias, offset), 0.1);
    EXPECT_EQ(LocalToUTC(1.0, 1e-17, 1e-17), 1.0);
    // 2^-53 is half the gap between 1.0 and the next double. Rounded after each addition, both
    // halves would be lost as ties to even and leave 1.0; at extended precision they add up to
    // 2^-52.
    EXPECT_EQ(LocalToUTC(1.0, 0x1p-53, 0x1p-53), 1.0 + 0x1p-52);
    EXPECT_EQ(UTCToLocal(1.0, -0x1p-53, -0x1p-53), 1.0 + 0x1p-52);
}

} // namespace
} // namespace lunivar
