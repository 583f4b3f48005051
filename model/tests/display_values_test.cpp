// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The display values' texts: the pictures' paths and the names, which the command line
// writes into JSON as they stand.
#include "model/display_values.h"

#include "calendar/moon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace lunivar::model {
namespace {

// Stepping through a lunation in small steps reaches every picture: each path is the one
// the core names, and the path opened differs only by its folder separator.
TEST(DisplayValues, EveryPictureHasTheCoresPathAndAPlainName) {
    std::set<std::int32_t> seen;
    for (double day = 0.0; day < 30.0; day += 0.05) {
        const TDateTime utc = MoonEpoch + 3000.0 + day;
        const DisplayValues values = ComputeDisplay(MomentOf(utc - 0.25), utc, MoonEpoch, ".");
        seen.insert(values.PhaseIndex);
        const std::string window = MoonImageFileName(values.PhaseIndex);
        std::string opened = window;
        std::replace(opened.begin(), opened.end(), '\\', '/');
        ASSERT_EQ(values.MoonImagePath, window);
        ASSERT_EQ(PicturePathAsOpened(values), opened);
        // No character that JSON would escape, nor a tab that would move a row's columns.
        for (const std::string_view text : {PicturePathAsOpened(values), values.PhaseName})
            for (const char c : text)
                ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\') << text;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kPhaseCount));
}

} // namespace
} // namespace lunivar::model
