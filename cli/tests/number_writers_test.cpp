// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's writers: the shortest number, and the line writer's room.
#include "cli/line_writer.h"
#include "cli/shortest_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace lunivar::cli {
namespace {

// The number for programs: to_chars's shortest text, character for character, on the
// Julian Dates of the pickers' range (with a millisecond grid, as the pickers hold them),
// the neighbours of binade edges, of whole values and of the eighth whole digit, and values of
// any magnitude.
TEST(WriteShortest, WritesWhatToCharsWrites) {
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> julianDates(1757584.5, 5373484.5);
    std::uniform_int_distribution<std::int64_t> days(1757584, 5373484), milliseconds(0, 86399999);
    std::uniform_real_distribution<double> exponents(-30.0, 30.0);
    // 0x1.f00100098p+23 ends in a tie between two 17-digit texts that both read back.
    std::vector<double> values = {0x1p20,  0x1p22, 0x1p24, 2451545.0,   2451545.5,        0.0,
                                  -0x1p22, 1e7,    1e300,  -2451545.25, 0x1.f00100098p+23};
    for (const double edge : {0x1p20, 0x1p21, 0x1p22, 0x1p23, 0x1p24, 1e7, 2451545.0, 5373484.0})
        for (const double toward : {0.0, 1e30})
            for (double v = edge, i = 0; i < 4; ++i)
                values.push_back(v = std::nextafter(v, toward));
    for (int i = 0; i < 300000; ++i) {
        values.push_back(julianDates(random));
        values.push_back(static_cast<double>(days(random)) +
                         static_cast<double>(milliseconds(random)) / 86400000.0 - 0.5);
    }
    // Short binary fractions, whose decimal expansions end early: ties among the digits.
    for (int e = 1; e <= 32; ++e)
        for (int i = 0; i < 2000; ++i)
            values.push_back(std::ldexp(static_cast<double>(random() % (1ULL << e)), -e) +
                             static_cast<double>(days(random)));
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::pow(10.0, exponents(random)) * (i % 2 ? 1 : -1));
    for (const double value : values) {
        char expected[kShortestRoom];
        char written[kShortestRoom];
        const std::string_view want(
            expected, static_cast<std::size_t>(
                          std::to_chars(expected, expected + kShortestRoom, value).ptr - expected));
        const std::string_view got(
            written, static_cast<std::size_t>(WriteShortest(written, value) - written));
        ASSERT_EQ(got, want) << std::hexfloat << value;
    }
}

// A writer never passes the string's end, whatever room it was given: with none at all,
// every write grows the string, and what was there before stays. The sanitizer build sees
// any write past the end.
TEST(LineWriter, GrowsPastTheRoomItWasGiven) {
    const std::string before(100, 'x');
    const std::string longText(1000, 'y');
    for (const std::size_t room :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        std::string out = before;
        {
            LineWriter put(out, room);
            put.text(longText);
            put.character('|');
            put.integer(-9223372036854775807LL - 1);
            put.character('|');
            put.number(2451545.25);
            put.character('|');
            put.isoText({9999, 12, 31, 23, 59, 59, 999});
            put.character('|');
            put.jsonEscaped("a\"b\\c\n\x01");
        }
        EXPECT_EQ(out, before + longText +
                           "|-9223372036854775808|2451545.25|9999-12-31T23:59:59.999|a\\\"b"
                           "\\\\c\\n\\u0001")
            << "room " << room;
    }
}

} // namespace
} // namespace lunivar::cli
