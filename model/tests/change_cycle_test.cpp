// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The change cycle's arithmetic on its own, with New York's and Berlin's offsets: what a
// change of each picker gives, and that a value the pickers cannot show gives nothing.
#include "model/change_cycle.h"

#include "calendar/timezone.h"
#include "platform/picker_range.h"
#include "testing/moments.h"

#include <gtest/gtest.h>

#include <limits>

namespace lunivar::model {
namespace {

constexpr ZoneOffsets kNewYork{300 / 1440.0, -60 / 1440.0};
constexpr ZoneOffsets kBerlin{-60 / 1440.0, -60 / 1440.0};
constexpr double kDaylight = -60 / 1440.0;

using test_support::At;

TEST(ComputeChange, GivesBothPairsAndTheClassification) {
    struct Case {
        const char* what;
        PickerRole changed;
        TDateTime value;
        double offsetInForce;
        TDateTime local, utc;
        bool daylight;
    } const cases[] = {
        {"local, standard time", PickerRole::LocalDate, At(2010, 3, 13, 12), 0.0,
         At(2010, 3, 13, 12), At(2010, 3, 13, 17), false},
        {"local, daylight time", PickerRole::LocalTime, At(2010, 3, 15, 12), 0.0,
         At(2010, 3, 15, 12), At(2010, 3, 15, 16), true},
        {"UTC in summer, standard before", PickerRole::UTCDate, At(2010, 7, 15, 17), 0.0,
         At(2010, 7, 15, 13), At(2010, 7, 15, 17), true},
        {"UTC into the spring gap, daylight before", PickerRole::UTCTime, At(2010, 3, 14, 6, 30),
         kDaylight, At(2010, 3, 14, 2, 30), At(2010, 3, 14, 6, 30), true},
        {"UTC into the spring gap, standard before", PickerRole::UTCDate, At(2010, 3, 14, 6, 30),
         0.0, At(2010, 3, 14, 1, 30), At(2010, 3, 14, 6, 30), false},
        {"UTC into the autumn overlap, daylight before", PickerRole::UTCDate,
         At(2010, 11, 7, 6, 30), kDaylight, At(2010, 11, 7, 1, 30), At(2010, 11, 7, 6, 30), false},
        {"UTC into the autumn overlap, standard before", PickerRole::UTCTime,
         At(2010, 11, 7, 6, 30), 0.0, At(2010, 11, 7, 2, 30), At(2010, 11, 7, 6, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChangeOutcome outcome = ComputeChange(c.changed, c.value, kNewYork, c.offsetInForce);
        EXPECT_EQ(DecodeMoment(outcome.Local.Value), DecodeMoment(c.local));
        EXPECT_EQ(DecodeMoment(outcome.UTC.Value), DecodeMoment(c.utc));
        // The fields carried are the values' own, whichever way each value was made.
        EXPECT_EQ(outcome.Local.Fields, DecodeMoment(outcome.Local.Value));
        EXPECT_EQ(outcome.UTC.Fields, DecodeMoment(outcome.UTC.Value));
        EXPECT_EQ(outcome.DaylightSaving, c.daylight);
        EXPECT_EQ(outcome.DSTOffsetDays, c.daylight ? kDaylight : 0.0);
    }
}

// The value itself or either converted value beyond 0100-01-01 .. 9999-12-31: west of UTC
// the local pair runs out first at the lower end, east of it the UTC pair.
TEST(ComputeChange, RefusesAnyValueThePickersCannotShow) {
    struct Case {
        const char* what;
        ZoneOffsets zone;
        PickerRole changed;
        TDateTime value;
    } const cases[] = {
        {"New York, UTC 10000-01-01 00:00", kNewYork, PickerRole::LocalDate, At(9999, 12, 31, 19)},
        {"New York, local 0099-12-31 21:00", kNewYork, PickerRole::UTCTime, At(100, 1, 1, 2)},
        {"Berlin, UTC 0099-12-31 23:30", kBerlin, PickerRole::LocalTime, At(100, 1, 1, 0, 30)},
        {"Berlin, local 10000-01-01 00:30", kBerlin, PickerRole::UTCDate, At(9999, 12, 31, 23, 30)},
        {"the value itself", kBerlin, PickerRole::LocalDate, At(99, 12, 31, 12)},
        {"not a number", kNewYork, PickerRole::UTCDate, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(ComputeChange(c.changed, c.value, c.zone, 0.0), platform::EDateTimeError);
    }
    // The last moments the pickers show on both sides are still changes.
    EXPECT_EQ(
        DecodeMoment(ComputeChange(PickerRole::LocalDate, At(9999, 12, 31, 18, 59), kNewYork, 0.0)
                         .UTC.Value),
        DecodeMoment(At(9999, 12, 31, 23, 59)));
    EXPECT_EQ(DecodeMoment(
                  ComputeChange(PickerRole::UTCDate, At(100, 1, 1, 5), kNewYork, 0.0).Local.Value),
              DecodeMoment(At(100, 1, 1)));
}

} // namespace
} // namespace lunivar::model
