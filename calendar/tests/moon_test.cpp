// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/moon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lunivar {
namespace {

// Checks the moon model from a date-time through to the phase index, name, picture file and jump
// offsets. The first test follows whole chains of calls; the later ones take up the drift of the
// 29.53-day step, the range of the fraction, the rounding at index boundaries and where the jumps
// land. Names are compared exactly as the code spells them, so changing a phase name means
// changing these tables too.
TEST(LunationFractionAt, KnownMomentsGiveTheirPhasePictureAndJumpOffsets) {
    struct Case {
        double utc, days, fraction;
        std::int32_t index;
        const char* name;
        const char* file;
        double newMoon, fullMoon;
    } const cases[] = {
        {36892.0, 0.0, 0.2043973109, 12, "Waxing Crescent", "images\\moonphase12.jpg", 23.49414741,
         8.729147410},
        {36880.0, -12.0, 0.7980389984, 46, "Wanning Crescent", "images\\moonphase46.jpg",
         5.963908376, -8.801091624},
        {45658.0, 8766.0, 0.0491445321, 3, "Waxing Crescent", "images\\moonphase3.jpg", 28.07876197,
         13.31376197},
    };
    for (const auto& c : cases) {
        const LunationPosition p = LunationFractionAt(c.utc, MoonEpoch);
        EXPECT_EQ(p.DaysSinceEpoch, c.days);
        // The tolerance is half a unit in the tenth decimal, the precision of the listed
        // fractions.
        EXPECT_NEAR(p.LunationFraction, c.fraction, 5e-11) << c.utc;
        const std::int32_t index = PhaseIndexOf(p.LunationFraction);
        EXPECT_EQ(index, c.index) << c.utc;
        EXPECT_EQ(PhaseNameOf(index), c.name);
        EXPECT_EQ(MoonImageFileName(index), c.file);
        EXPECT_NEAR(NewMoonOffset(p.LunationFraction), c.newMoon, 5e-9) << c.utc;
        EXPECT_NEAR(FullMoonOffset(p.LunationFraction), c.fullMoon, 5e-9) << c.utc;
    }
}

TEST(LunationFractionAt, SynodicStepsFallSlightlyShortOfALunation) {
    // The model's lunation is 25101/850, about 29.5305882 days, so one step of 29.53 falls about
    // 0.000588 days short and the fraction drops by about 0.00002.
    const double oneStep = static_cast<double>(MoonEpoch + SynodicStep);
    const double f1 = LunationFractionAt(oneStep, MoonEpoch).LunationFraction;
    EXPECT_NEAR(f1, 0.2043774, 5e-8);
    EXPECT_EQ(PhaseIndexOf(f1), 12);

    // The shortfall adds up to about 0.0199 of a lunation after 1000 steps. The fraction 0.1844778
    // times 58 is about 10.70, so the index falls from 12 to 11.
    const double thousandSteps = static_cast<double>(MoonEpoch + 1000 * SynodicStep);
    const double f1000 = LunationFractionAt(thousandSteps, MoonEpoch).LunationFraction;
    EXPECT_NEAR(f1000, 0.1844778, 5e-7);
    EXPECT_EQ(PhaseIndexOf(f1000), 11);
}

TEST(LunationFractionAt, StaysInTheUnitIntervalBeforeTheEpoch) {
    // The step is not a multiple of the lunation, so the samples land on many different phases,
    // both before and after the epoch.
    for (double utc = -693593.0; utc < 2958466.0; utc += 1234.5678) {
        const double f = LunationFractionAt(utc, MoonEpoch).LunationFraction;
        ASSERT_GE(f, 0.0) << utc;
        ASSERT_LT(f, 1.0) << utc;
    }
}

TEST(PhaseIndexOf, RoundsHalvesToEvenAndGivesEachEndItsOwnIndex) {
    // 0.25 * 58 is 14.5 and goes to 14, while 0.75 * 58 is 43.5 and goes to 44. The fraction never
    // wraps to index 0 at the top: 0.995 * 58 is 57.71, which gives 58.
    struct Case {
        double fraction;
        std::int32_t index;
        const char* name;
    } const cases[] = {
        {0.25, 14, "Waxing Crescent"},    {0.75, 44, "Last Quarter"},
        {0.5, 29, "Full Moon"},           {0.004, 0, "Waxing Crescent"},
        {0.99, 57, "Wanning Crescent"},   {0.995, 58, "New Moon"},
        {0.0, 0, "Waxing Crescent"},      {std::nextafter(1.0, 0.0), 58, "New Moon"},
        {16.0 / 58, 16, "First Quarter"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhaseIndexOf(c.fraction), c.index) << c.fraction;
        EXPECT_EQ(PhaseNameOf(c.index), c.name) << c.index;
    }
}

TEST(PhaseNameOf, NamesEveryIndexOnce) {
    struct Range {
        std::int32_t first, last;
        const char* name;
    } const ranges[] = {
        {0, 15, "Waxing Crescent"},   {16, 16, "First Quarter"},   {17, 28, "Waxing Gibbous"},
        {29, 29, "Full Moon"},        {30, 43, "Wanning Gibbous"}, {44, 44, "Last Quarter"},
        {45, 57, "Wanning Crescent"}, {58, 58, "New Moon"},
    };
    // The ranges meet without gaps from 0 to 58, so each index is checked against one name.
    for (const auto& r : ranges)
        for (std::int32_t i = r.first; i <= r.last; ++i)
            EXPECT_EQ(PhaseNameOf(i), r.name) << i;
    EXPECT_EQ(MoonImageFileName(0), "images\\moonphase0.jpg");
    EXPECT_EQ(MoonImageFileName(58), "images\\moonphase58.jpg");
}

TEST(MoonOffsets, JumpToTheModelsNewAndFullMoon) {
    EXPECT_EQ(NewMoonOffset(0.0), 29.53);
    EXPECT_EQ(FullMoonOffset(0.5), 0.0);
    // Past the full moon the offset is negative, (0.5 - 0.75) * 29.53, and so leads back to the
    // full moon of the same lunation.
    EXPECT_EQ(FullMoonOffset(0.75), -7.3825);
    EXPECT_NEAR(NewMoonOffset(0.25), 22.1475, 1e-12);

    // A new-moon jump lands just short of the model's new moon, a full-moon jump on it.
    for (double utc = 30000.0; utc < 50000.0; utc += 97.531) {
        const double f = LunationFractionAt(utc, MoonEpoch).LunationFraction;
        const double atNew = utc + NewMoonOffset(f);
        // The jump falls short by less than 0.00002 of a lunation, which still rounds to 58.
        // Overshooting the new moon would wrap the fraction and give index 0.
        EXPECT_EQ(PhaseIndexOf(LunationFractionAt(atNew, MoonEpoch).LunationFraction), 58) << utc;
        const double atFull = utc + FullMoonOffset(f);
        // The step's error is at most about 0.00001 of a lunation on either side of 0.5, far too
        // little to move the index off 29.
        EXPECT_EQ(PhaseIndexOf(LunationFractionAt(atFull, MoonEpoch).LunationFraction), 29) << utc;
    }
}

} // namespace
} // namespace lunivar
