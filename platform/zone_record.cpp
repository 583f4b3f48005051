// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "zone_record.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <langinfo.h>
#include <memory>

namespace lunivar::platform {

namespace {

constexpr std::int32_t kMillisecondsPerMinute = 60 * 1000;

} // namespace

TimeZoneRecord ReadZoneRecord() {
    // detectHostTimeZone reads TZ anew on every call; ICU's default zone would be the
    // one cached at its first use.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    TimeZoneRecord record;
    record.Bias = -zone->getRawOffset() / kMillisecondsPerMinute;
    record.DaylightBias = -zone->getDSTSavings() / kMillisecondsPerMinute;

    icu::UnicodeString id;
    zone->getID(id);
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
        zone->getDisplayName(false, icu::TimeZone::LONG, icu::Locale::getEnglish(), standardName);
        zone->getDisplayName(true, icu::TimeZone::LONG, icu::Locale::getEnglish(), daylightName);
    }
    CopyZoneName({standardName.getBuffer(), static_cast<std::size_t>(standardName.length())},
                 record.StandardName);
    CopyZoneName({daylightName.getBuffer(), static_cast<std::size_t>(daylightName.length())},
                 record.DaylightName);
    return record;
}

void CopyZoneName(std::u16string_view name, char16_t (&field)[ZoneNameLength]) noexcept {
    const std::size_t length = std::min<std::size_t>(name.size(), ZoneNameLength);
    std::fill(std::copy_n(name.begin(), length, std::begin(field)), std::end(field), u'\0');
}

std::string ToAnsi(std::u16string_view text) {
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
