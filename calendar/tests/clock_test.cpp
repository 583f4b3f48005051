// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace lunivar {
namespace {

// Runs with TZ=America/New_York: the clock reads local civil time, five or four hours
// behind UTC.
TEST(CurrentLocalTime, ReadsTheLocalWallClock) {
    const double utcNow = static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
    const double local = CurrentLocalTime();
    const double hoursBehind = (utcNow - local) * 24.0;
    const bool fiveOrFour =
        std::fabs(hoursBehind - 5.0) < 0.01 || std::fabs(hoursBehind - 4.0) < 0.01;
    EXPECT_TRUE(fiveOrFour) << hoursBehind;
    // Whole milliseconds: decoding and encoding again gives the same value.
    const TMomentFields f = DecodeMoment(local);
    EXPECT_EQ(EncodeMoment(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.MilliSecond),
              local);
}

} // namespace
} // namespace lunivar
