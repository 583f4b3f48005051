// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/placement.h"

#include <gtest/gtest.h>

namespace lunivar::platform {
namespace {

TEST(CentredOver, HalvesTheSpareRoomInWholePixelsAndNeverGoesBelowZero) {
    const struct {
        const char* what;
        QRect area;
        QSize outer;
        QPoint expected;
    } cases[] = {
        // (800 - 221) / 2 = 289.5 and (600 - 230) / 2 = 185.
        {"a dialog on an 800 x 600 screen", {0, 0, 800, 600}, {221, 230}, {289, 185}},
        // The about box over the main window, both framed alike: 2 pixels of overhang each
        // side, 37.5 pixels of room above and below.
        {"a wider box over a window", {120, 90, 217, 305}, {221, 230}, {118, 127}},
        {"a screen right of the first", {1920, 0, 1280, 1024}, {300, 101}, {2410, 461}},
        // -2.5 pixels of room each side, cut toward zero to -2 as integer division does.
        {"an odd overhang", {10, 20, 100, 50}, {105, 55}, {8, 18}},
        {"too big for the area at 0,0", {0, 0, 200, 100}, {300, 150}, {0, 0}},
        {"left of the screen's edge", {30, 200, 100, 100}, {180, 20}, {0, 240}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentredOver(c.area, c.outer), c.expected) << c.what;
}

} // namespace
} // namespace lunivar::platform
