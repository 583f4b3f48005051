// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The operating system's time-zone record, read from ICU's idea of the host zone (which
// follows TZ, then /etc/localtime) where that zone has the local clock's offsets, else from
// the C library, whose reading of TZ the clock follows.
#pragma once

#include "calendar/timezone.h"

#include <string>
#include <string_view>

namespace lunivar::platform {

// Fills Bias (minus the standard offset, minutes), DaylightBias (minus the zone's daylight
// saving, minutes; 0 without daylight saving), StandardName (the CLDR Windows zone ID) and
// DaylightName (that ID with "Standard" made "Daylight"; the same ID when it has no
// "Standard"). Where CLDR maps the zone to no Windows ID, the names are ICU's English long
// names. Where ICU does not know the zone that the clock keeps (a POSIX rule such as
// "IST-5:30", an empty TZ, data older than the system's), the offsets are the C library's
// for this year and the names its abbreviations ("IST"; "XYZ" and "ABC"). Names longer than
// 32 code units are cut. Every other field is zero.
TimeZoneRecord ReadZoneRecord();

// Puts a name into a record field: its first 32 code units, NUL-filled after a shorter one.
void CopyZoneName(std::u16string_view name, char16_t (&field)[kZoneNameLength]) noexcept;

// The text in the encoding of the current C locale (LC_CTYPE); each character it cannot
// encode becomes "?".
std::string ToLocaleEncoding(std::u16string_view text);

} // namespace lunivar::platform
