// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/zone_setting.h"

#include "platform/zone_record.h"

namespace lunivar::model {

// Reads the zone record once and derives the flag and the offsets from that copy, so the three
// agree.
ZoneSetting ReadZoneSetting() {
    ZoneSetting setting;
    setting.Record = platform::ReadZoneRecord();
    setting.USZone = IsUSZone(platform::ToLocaleEncoding(ZoneNameOf(setting.Record.StandardName)));
    // A Bias of 300 minutes becomes 300 / 1440 of a day.
    setting.Offsets = {MinutesToDays(setting.Record.Bias),
                       MinutesToDays(setting.Record.DaylightBias)};
    return setting;
}

} // namespace lunivar::model
