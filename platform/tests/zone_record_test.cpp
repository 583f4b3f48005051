// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/zone_record.h"

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace lunivar::platform {
namespace {

// Each CTest entry of HostZone runs with TZ set to one of these zones.
struct ZoneCase {
    const char* tz;
    std::int32_t bias;
    std::int32_t daylightBias;
    std::u16string_view standardName;
    std::u16string_view daylightName;
};

constexpr ZoneCase kZones[] = {
    {"America/New_York", 300, -60, u"Eastern Standard Time", u"Eastern Daylight Time"},
    {"Europe/Berlin", -60, -60, u"W. Europe Standard Time", u"W. Europe Daylight Time"},
    {"Pacific/Honolulu", 600, 0, u"Hawaiian Standard Time", u"Hawaiian Daylight Time"},
    {"UTC", 0, 0, u"UTC", u"UTC"},
    {"Asia/Kolkata", -330, 0, u"India Standard Time", u"India Daylight Time"},
};

TEST(HostZone, RecordDescribesTheZoneNamedByTZ) {
    const char* tz = std::getenv("TZ");
    ASSERT_NE(tz, nullptr) << "run with TZ set to one of the table's zones";
    const ZoneCase* expected = nullptr;
    for (const ZoneCase& zone : kZones)
        if (std::string_view(zone.tz) == tz)
            expected = &zone;
    ASSERT_NE(expected, nullptr) << "no expectation for TZ=" << tz;

    const TimeZoneRecord record = ReadZoneRecord();
    EXPECT_EQ(record.Bias, expected->bias);
    EXPECT_EQ(record.DaylightBias, expected->daylightBias);
    EXPECT_TRUE(ZoneNameOf(record.StandardName) == expected->standardName)
        << ToAnsi(ZoneNameOf(record.StandardName));
    EXPECT_TRUE(ZoneNameOf(record.DaylightName) == expected->daylightName)
        << ToAnsi(ZoneNameOf(record.DaylightName));
    // What the window does with the name: the US test on its 8-bit form.
    EXPECT_EQ(IsUSZone(ToAnsi(ZoneNameOf(record.StandardName))),
              expected->standardName == u"Eastern Standard Time" ||
                  expected->standardName == u"Hawaiian Standard Time");
    // The fields the program does not use stay zero.
    EXPECT_EQ(record.StandardBias, 0);
    EXPECT_EQ(record.StandardDate.wMonth, 0);
    EXPECT_EQ(record.DaylightDate.wMonth, 0);
}

TEST(CopyZoneName, KeepsAtMost32UnitsAndEndsShorterNamesWithNul) {
    const std::u16string long40(40, u'x');
    const struct {
        std::u16string_view name;
        std::size_t kept;
    } cases[] = {{u"", 0},
                 {u"UTC", 3},
                 {std::u16string_view(long40).substr(0, 31), 31},
                 {std::u16string_view(long40).substr(0, 32), 32},
                 {long40, 32}};
    for (const auto& c : cases) {
        char16_t field[ZoneNameLength];
        std::fill(std::begin(field), std::end(field), u'#');
        CopyZoneName(c.name, field);
        EXPECT_EQ(ZoneNameOf(field), c.name.substr(0, c.kept));
        for (std::size_t i = c.kept; i < ZoneNameLength; ++i)
            EXPECT_EQ(field[i], u'\0') << "unit " << i << " of a " << c.name.size() << "-unit name";
    }
}

// Sets the C locale's character type for one test.
class CodeSet : public testing::Test {
protected:
    void use(const char* locale) { ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale; }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(CodeSet, AsciiLocaleTurnsEachMissingCharacterIntoAQuestionMark) {
    use("C");
    const struct {
        std::u16string_view text;
        const char* ansi;
    } cases[] = {
        {u"Eastern Standard Time", "Eastern Standard Time"},
        {u"", ""},
        {u"Z\u00fcrich", "Z?rich"},
        {u"\U0001F315 moon", "? moon"}, // one character, two code units
        {u"a\u00e9\u00e8b", "a??b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToAnsi(c.text), c.ansi);
}

TEST_F(CodeSet, Utf8LocaleKeepsEveryCharacter) {
    use("C.UTF-8");
    EXPECT_EQ(ToAnsi(u"Z\u00fcrich"), "Z\xc3\xbcrich");
    EXPECT_EQ(ToAnsi(u"\U0001F315"), "\xf0\x9f\x8c\x95");
}

} // namespace
} // namespace lunivar::platform
