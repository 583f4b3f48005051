// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of one change of the chosen moment: from the picker that changed and its
// new value, everything the four pickers and the daylight-saving indicator will show. It
// needs no window, so the window and the command line compute the same values.
#pragma once

#include "calendar/datetime.h"
#include "model/moment.h"

#include <string_view>

namespace lunivar::model {

// The four pickers, by what they hold and show.
enum class PickerRole { LocalDate, LocalTime, UTCDate, UTCTime };

// The zone's offsets in days: UTC = local standard time + BiasDays, plus DaylightBiasDays
// inside the daylight-saving window.
struct ZoneOffsets {
    double BiasDays = 0.0;
    double DaylightBiasDays = 0.0;
};

// Everything one change assigns.
struct ChangeOutcome {
    Moment Local;                // both local pickers
    Moment UTC;                  // both UTC pickers
    bool DaylightSaving = false; // what the indicator says
    double DSTOffsetDays = 0.0;  // the daylight offset in force from now on
};

// The daylight-saving indicator's caption for a classification.
constexpr std::string_view DSTCaptionOf(bool daylightSaving) noexcept {
    return daylightSaving ? "Daylight Saving" : "Standard Time";
}

// Takes the picker that changed, its new value, the zone's offsets and the daylight offset
// in force before the change. A local change classifies the local value and converts it to
// UTC. A UTC change converts to a provisional local value with the offset in force, which
// is the one classified, then converts again with the offset found.
// Throws platform::EDateTimeError when any value it would assign, the provisional one
// included, is one the pickers cannot show; then nothing is to change.
ChangeOutcome ComputeChange(PickerRole changed, const Moment& value, const ZoneOffsets& zone,
                            double offsetInForce);

// The same for a value whose fields are not decoded yet.
inline ChangeOutcome ComputeChange(PickerRole changed, TDateTime value, const ZoneOffsets& zone,
                                   double offsetInForce) {
    return ComputeChange(changed, MomentOf(value), zone, offsetInForce);
}

} // namespace lunivar::model
