// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "zone_record.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>
#include <memory>
#include <string>
#include <string_view>

namespace lunivar::platform {

namespace {

constexpr std::int32_t kMillisecondsPerMinute = 60 * 1000;
constexpr long kSecondsPerMinute = 60;

// What the C library's local clock says at one instant.
struct ClockReading {
    std::time_t instant = 0;
    long offsetSeconds = 0; // local - UTC
    std::string name;       // the abbreviation, such as "CET" or "+0545"
};

// Noon UTC on 15 January and 15 July of the current year: one reading in each half of the
// year, far from any change of clocks, whichever the hemisphere. The clock only runs in the
// present, so the present year's rules are the ones that matter.
std::array<ClockReading, 2> ReadClock() {
    // localtime_r need not read TZ again; tzset does.
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    std::array<ClockReading, 2> readings;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        std::tm noon{};
        noon.tm_year = today.tm_year;
        noon.tm_mon = i == 0 ? 0 : 6;
        noon.tm_mday = 15;
        noon.tm_hour = 12;
        readings[i].instant = timegm(&noon);
        std::tm local{};
        localtime_r(&readings[i].instant, &local);
        readings[i].offsetSeconds = local.tm_gmtoff;
        readings[i].name = local.tm_zone != nullptr ? local.tm_zone : "";
    }
    return readings;
}

// ICU falls back silently where it cannot use TZ: to the zone of /etc/localtime for a
// POSIX rule such as "IST-5:30", to Etc/Unknown for an empty TZ, and to a made-up fixed
// zone (whose DST savings are an hour regardless) for other names it does not know. Its
// zone is the clock's only if its data knows it and it is the one TZ names, when TZ is set.
bool IsTheClocksZone(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    zone.getID(id);
    icu::UnicodeString canonical;
    UBool isSystemZone = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(id, canonical, isSystemZone, status);
    if (U_FAILURE(status) || !isSystemZone)
        return false;
    const char* tz = std::getenv("TZ");
    if (tz == nullptr)
        return true; // both read /etc/localtime
    std::string_view name(tz);
    if (!name.empty() && name.front() == ':')
        name.remove_prefix(1);
    icu::UnicodeString named;
    UBool namedIsSystemZone = false;
    icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                      name.data(), static_cast<std::int32_t>(name.size()))),
                                  named, namedIsSystemZone, status);
    return U_SUCCESS(status) && namedIsSystemZone && named == canonical;
}

// Whether ICU's data gives the clock's offsets at both readings: its data may be older than
// the system's (ICU 72 does not know that Almaty moved to +05 in 2024).
bool GivesTheClocksOffsets(const icu::TimeZone& zone, const std::array<ClockReading, 2>& clock) {
    UErrorCode status = U_ZERO_ERROR;
    for (const ClockReading& reading : clock) {
        std::int32_t raw = 0;
        std::int32_t dst = 0;
        zone.getOffset(static_cast<UDate>(reading.instant) * 1000.0, false, raw, dst, status);
        if (U_FAILURE(status) || raw + dst != reading.offsetSeconds * 1000)
            return false;
    }
    return true;
}

void CopyName(const icu::UnicodeString& name, char16_t (&field)[kZoneNameLength]) noexcept {
    CopyZoneName({name.getBuffer(), static_cast<std::size_t>(name.length())}, field);
}

// The record as the C library's clock has it. As in ICU's data, daylight time is the clock
// further ahead, whatever tm_isdst says (the tz database makes Dublin's winter its daylight
// time), and a zone on daylight time all year has but one offset, its standard.
TimeZoneRecord RecordFromClock(const std::array<ClockReading, 2>& clock) {
    const auto [standard, daylight] =
        std::minmax(clock[0], clock[1], [](const ClockReading& a, const ClockReading& b) {
            return a.offsetSeconds < b.offsetSeconds;
        });

    TimeZoneRecord record;
    record.Bias = static_cast<std::int32_t>(-standard.offsetSeconds / kSecondsPerMinute);
    record.DaylightBias = static_cast<std::int32_t>(
        -(daylight.offsetSeconds - standard.offsetSeconds) / kSecondsPerMinute);
    CopyName(icu::UnicodeString::fromUTF8(standard.name), record.StandardName);
    CopyName(icu::UnicodeString::fromUTF8(daylight.name), record.DaylightName);
    return record;
}

// From ICU's data: the Windows zone ID where CLDR maps the zone to one, else ICU's English
// long names.
TimeZoneRecord RecordFromIcu(const icu::TimeZone& zone) {
    TimeZoneRecord record;
    record.Bias = -zone.getRawOffset() / kMillisecondsPerMinute;
    record.DaylightBias = -zone.getDSTSavings() / kMillisecondsPerMinute;

    icu::UnicodeString id;
    zone.getID(id);
    icu::UnicodeString windowsId;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getWindowsID(id, windowsId, status);

    icu::UnicodeString standardName;
    icu::UnicodeString daylightName;
    if (U_SUCCESS(status) && !windowsId.isEmpty()) {
        standardName = windowsId;
        daylightName = windowsId;
        daylightName.findAndReplace(icu::UnicodeString(u"Standard"),
                                    icu::UnicodeString(u"Daylight"));
    } else {
        zone.getDisplayName(false, icu::TimeZone::LONG, icu::Locale::getEnglish(), standardName);
        zone.getDisplayName(true, icu::TimeZone::LONG, icu::Locale::getEnglish(), daylightName);
    }
    CopyName(standardName, record.StandardName);
    CopyName(daylightName, record.DaylightName);
    return record;
}

} // namespace

TimeZoneRecord ReadZoneRecord() {
    // detectHostTimeZone reads TZ anew on every call; ICU's default zone would be the
    // one cached at its first use.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    const std::array<ClockReading, 2> clock = ReadClock();
    if (!IsTheClocksZone(*zone))
        return RecordFromClock(clock);
    // The zone's names from ICU; its offsets from the clock where the two disagree.
    TimeZoneRecord record = RecordFromIcu(*zone);
    if (!GivesTheClocksOffsets(*zone, clock)) {
        const TimeZoneRecord fromClock = RecordFromClock(clock);
        record.Bias = fromClock.Bias;
        record.DaylightBias = fromClock.DaylightBias;
    }
    return record;
}

void CopyZoneName(std::u16string_view name, char16_t (&field)[kZoneNameLength]) noexcept {
    const std::size_t length = std::min<std::size_t>(name.size(), kZoneNameLength);
    std::fill(std::copy_n(name.begin(), length, std::begin(field)), std::end(field), u'\0');
}

std::string ToLocaleEncoding(std::u16string_view text) {
    if (text.empty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // The locale's code set as the C library names it now (QCoreApplication has run
    // setlocale by then); ICU knows the glibc names ("ANSI_X3.4-1968", "UTF-8", ...).
    UConverter* converter = ucnv_open(nl_langinfo(CODESET), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        converter = ucnv_open("US-ASCII", &status);
        if (U_FAILURE(status))
            return {};
    }
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> owner(converter, &ucnv_close);
    ucnv_setSubstChars(converter, "?", 1, &status);

    const auto length = static_cast<std::int32_t>(text.size());
    std::string result(static_cast<std::size_t>(
                           UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(converter))),
                       '\0');
    status = U_ZERO_ERROR;
    const std::int32_t written =
        ucnv_fromUChars(converter, result.data(), static_cast<std::int32_t>(result.size()),
                        text.data(), length, &status);
    if (U_FAILURE(status))
        return {};
    result.resize(static_cast<std::size_t>(written));
    return result;
}

} // namespace lunivar::platform
