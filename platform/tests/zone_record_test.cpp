// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/zone_record.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <unicode/uversion.h>

namespace lunivar::platform {
namespace {

// Each CTest entry of HostZone runs with TZ set to one of these zones, or unset. A case
// without names expects the names that the C library itself gives the zone.
struct ZoneCase {
    const char* tz;
    std::int32_t bias;
    std::int32_t daylightBias;
    std::u16string_view standardName;
    std::u16string_view daylightName;
};

constexpr ZoneCase kZones[] = {
    // Zones that ICU knows: CLDR's Windows IDs.
    {"America/New_York", 300, -60, u"Eastern Standard Time", u"Eastern Daylight Time"},
    {"Europe/Berlin", -60, -60, u"W. Europe Standard Time", u"W. Europe Daylight Time"},
    {"Pacific/Honolulu", 600, 0, u"Hawaiian Standard Time", u"Hawaiian Daylight Time"},
    {"UTC", 0, 0, u"UTC", u"UTC"},
    {"Asia/Kolkata", -330, 0, u"India Standard Time", u"India Daylight Time"},
    {"Asia/Kathmandu", -345, 0, u"Nepal Standard Time", u"Nepal Daylight Time"},
    // Zones whose rules changed after ICU 72's data: ICU's names, the clock's offsets (+05
    // since 2024; no daylight time since 2022). Almaty's name depends on ICU (below).
    {"Asia/Almaty", -300, 0, u"Central Asia Standard Time", u"Central Asia Daylight Time"},
    {"America/Mexico_City", 360, 0, u"Central Standard Time (Mexico)",
     u"Central Daylight Time (Mexico)"},
    // POSIX rules, which ICU does not read: the C library's offsets and abbreviations.
    {"IST-5:30", -330, 0, u"IST", u"IST"},
    {"<+0545>-5:45", -345, 0, u"+0545", u"+0545"},
    {"XYZ-3:30ABC,M3.2.0,M11.1.0", -210, -60, u"XYZ", u"ABC"},
    // Southern hemisphere: daylight time in January.
    {"AEST-10AEDT,M10.1.0,M4.1.0/3", -600, -60, u"AEST", u"AEDT"},
    // Winter as daylight time, by the C library's flags: summer is still the daylight time.
    {"IST-1GMT0,M10.5.0,M3.5.0/1", 0, -60, u"GMT", u"IST"},
    // Daylight time all year: one offset, which counts as standard.
    {"XYZ-3ABC,J1/0,J365/25", -240, 0, u"ABC", u"ABC"},
    // Empty: ICU reads its unknown zone, the C library the zone file "Universal"; where that
    // file is missing (Debian 13 moved it to tzdata-legacy) it keeps UTC under that name.
    {"", 0, 0, {}, {}},
};

// Where ICU's data (CLDR's Windows zone IDs) names a zone differently from one major version
// on. Measured with ICU 72 (Debian 12) and ICU 76 (Debian 13); a version between them gets
// the older name until measured.
struct RenamedZone {
    const char* tz;
    int sinceIcuMajor;
    std::u16string_view standardName;
    std::u16string_view daylightName;
};

constexpr RenamedZone kRenamed[] = {
    {"Asia/Almaty", 76, u"West Asia Standard Time", u"West Asia Daylight Time"},
};

int IcuMajorVersion() {
    UVersionInfo version;
    u_getVersion(version);
    return version[0];
}

// The abbreviation the C library's clock shows now, read as the C library gives it.
std::u16string ClockZoneName() {
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::u16string name;
    for (const char* c = local.tm_zone; c != nullptr && *c != '\0'; ++c)
        name += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return name;
}

TEST(HostZone, RecordDescribesTheZoneNamedByTZ) {
    const char* tz = std::getenv("TZ");
    ASSERT_NE(tz, nullptr) << "run with TZ set to one of the table's zones";
    const ZoneCase* expected = nullptr;
    for (const ZoneCase& zone : kZones)
        if (std::string_view(zone.tz) == tz)
            expected = &zone;
    ASSERT_NE(expected, nullptr) << "no expectation for TZ=" << tz;
    std::u16string standardName(expected->standardName);
    std::u16string daylightName(expected->daylightName);
    if (standardName.empty())
        standardName = daylightName = ClockZoneName();
    for (const RenamedZone& renamed : kRenamed)
        if (std::string_view(renamed.tz) == tz && IcuMajorVersion() >= renamed.sinceIcuMajor) {
            standardName = renamed.standardName;
            daylightName = renamed.daylightName;
        }
    ASSERT_FALSE(standardName.empty());

    const TimeZoneRecord record = ReadZoneRecord();
    EXPECT_EQ(record.Bias, expected->bias);
    EXPECT_EQ(record.DaylightBias, expected->daylightBias);
    EXPECT_TRUE(ZoneNameOf(record.StandardName) == standardName)
        << ToLocaleEncoding(ZoneNameOf(record.StandardName)) << ", expected "
        << ToLocaleEncoding(standardName) << " (ICU " << IcuMajorVersion() << ")";
    EXPECT_TRUE(ZoneNameOf(record.DaylightName) == daylightName)
        << ToLocaleEncoding(ZoneNameOf(record.DaylightName)) << ", expected "
        << ToLocaleEncoding(daylightName) << " (ICU " << IcuMajorVersion() << ")";
    // What the window does with the name: the US test on its 8-bit form.
    EXPECT_EQ(IsUSZone(ToLocaleEncoding(ZoneNameOf(record.StandardName))),
              standardName == u"Eastern Standard Time" ||
                  standardName == u"Hawaiian Standard Time");
    // The fields the program does not use stay zero.
    EXPECT_EQ(record.StandardBias, 0);
    EXPECT_EQ(record.StandardDate.wMonth, 0);
    EXPECT_EQ(record.DaylightDate.wMonth, 0);
}

// What the window relies on: local clock time minus the record's offsets is UTC. On the
// 1st and 15th of every month this year the C library's clock is either standard time
// (-Bias) or daylight time (-(Bias + DaylightBias)), and the year has both where they
// differ; in whatever zone TZ names or, unset, the system's.
TEST(HostZone, LocalTimeLessTheOffsetsIsUtc) {
    const TimeZoneRecord record = ReadZoneRecord();
    const long standard = -record.Bias * 60L;
    const long daylight = -(record.Bias + record.DaylightBias) * 60L;
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    std::set<long> seen;
    for (int month = 0; month < 12; ++month)
        for (int day : {1, 15}) {
            std::tm noon{};
            noon.tm_year = today.tm_year;
            noon.tm_mon = month;
            noon.tm_mday = day;
            noon.tm_hour = 12;
            const std::time_t instant = timegm(&noon);
            std::tm local{};
            localtime_r(&instant, &local);
            EXPECT_TRUE(local.tm_gmtoff == standard || local.tm_gmtoff == daylight)
                << local.tm_zone << " is UTC" << std::showpos << local.tm_gmtoff << " s on "
                << month + 1 << "/" << day << "; the record gives " << standard << " or "
                << daylight;
            seen.insert(local.tm_gmtoff);
        }
    EXPECT_EQ(seen, (std::set<long>{standard, daylight}));
}

// Without TZ the system's zone is read as if TZ named it: the same record.
TEST(HostZone, UnsetIsTheSystemZoneByName) {
    ASSERT_EQ(std::getenv("TZ"), nullptr) << "run with TZ unset";
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink("/etc/localtime", error);
    if (error)
        GTEST_SKIP() << "/etc/localtime is not a link to a named zone";
    const std::string target = link.string();
    constexpr std::string_view kZoneFolder = "zoneinfo/";
    const std::size_t folder = target.find(kZoneFolder);
    if (folder == std::string::npos)
        GTEST_SKIP() << "/etc/localtime points outside zoneinfo: " << target;

    const TimeZoneRecord unset = ReadZoneRecord();
    ASSERT_EQ(setenv("TZ", target.substr(folder + kZoneFolder.size()).c_str(), 1), 0);
    const TimeZoneRecord named = ReadZoneRecord();
    unsetenv("TZ");
    EXPECT_EQ(unset.Bias, named.Bias);
    EXPECT_EQ(unset.DaylightBias, named.DaylightBias);
    EXPECT_EQ(ZoneNameOf(unset.StandardName), ZoneNameOf(named.StandardName));
    EXPECT_EQ(ZoneNameOf(unset.DaylightName), ZoneNameOf(named.DaylightName));
    EXPECT_FALSE(ZoneNameOf(unset.StandardName).empty());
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
        char16_t field[kZoneNameLength];
        std::fill(std::begin(field), std::end(field), u'#');
        CopyZoneName(c.name, field);
        EXPECT_EQ(ZoneNameOf(field), c.name.substr(0, c.kept));
        for (std::size_t i = c.kept; i < kZoneNameLength; ++i)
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
        const char* encoded;
    } cases[] = {
        {u"Eastern Standard Time", "Eastern Standard Time"},
        {u"", ""},
        {u"Z\u00fcrich", "Z?rich"},
        {u"\U0001F315 moon", "? moon"}, // one character, two code units
        {u"a\u00e9\u00e8b", "a??b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToLocaleEncoding(c.text), c.encoded);
}

TEST_F(CodeSet, Utf8LocaleKeepsEveryCharacter) {
    use("C.UTF-8");
    EXPECT_EQ(ToLocaleEncoding(u"Z\u00fcrich"), "Z\xc3\xbcrich");
    EXPECT_EQ(ToLocaleEncoding(u"\U0001F315"), "\xf0\x9f\x8c\x95");
}

} // namespace
} // namespace lunivar::platform
