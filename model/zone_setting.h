// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The zone as both faces read it at start-up, in one place: the window's first activation
// and the command line's start-up each call ReadZoneSetting once.
#pragma once

#include "calendar/timezone.h"
#include "model/change_cycle.h"

namespace lunivar::model {

struct ZoneSetting {
    TimeZoneRecord Record;
    bool USZone = false; // whether the daylight-saving indicator is shown
    ZoneOffsets Offsets; // the record's biases in days
};

// Reads the operating system's zone record; tells whether its 8-bit standard name is one
// of the US zones', and gives its biases in days.
ZoneSetting ReadZoneSetting();

} // namespace lunivar::model
