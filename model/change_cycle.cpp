// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/change_cycle.h"

#include "calendar/timezone.h"
#include "platform/picker_range.h"

namespace lunivar::model {

namespace {

// Hands back the caller's own object, not a copy, so the argument must outlive the use;
// ComputeChange copies it into the outcome at once.
const Moment& Showable(const Moment& moment) {
    if (!platform::PickerCanShow(moment.Value))
        throw platform::EDateTimeError();
    return moment;
}

// Checks the raw value before MomentOf decodes it, so fields are worked out only for a value that
// the pickers can show.
Moment Showable(TDateTime value) {
    if (!platform::PickerCanShow(value))
        throw platform::EDateTimeError();
    return MomentOf(value);
}

// Classifies a local moment by its own year.
void Classify(const Moment& local, const ZoneOffsets& zone, ChangeOutcome& outcome) {
    outcome.DaylightSaving = InDaylightSaving(local.Value, local.Fields.Year);
    outcome.DSTOffsetDays = outcome.DaylightSaving ? zone.DaylightBiasDays : 0.0;
}

} // namespace

ChangeOutcome ComputeChange(PickerRole changed, const Moment& value, const ZoneOffsets& zone,
                            double offsetInForce) {
    ChangeOutcome outcome;
    if (changed == PickerRole::LocalDate || changed == PickerRole::LocalTime) {
        outcome.Local = Showable(value);
        Classify(outcome.Local, zone, outcome);
        // Classify must run first: this conversion reads the DSTOffsetDays it has just set.
        outcome.UTC =
            Showable(LocalToUTC(outcome.Local.Value, zone.BiasDays, outcome.DSTOffsetDays));
    } else {
        outcome.UTC = Showable(value);
        // With BiasDays 300/1440, DaylightBiasDays -60/1440 and 0 in force, 16:00 UTC gives a
        // provisional 11:00; if that is classified as daylight saving, the second conversion gives
        // 12:00.
        outcome.Local = Showable(UTCToLocal(outcome.UTC.Value, zone.BiasDays, offsetInForce));
        Classify(outcome.Local, zone, outcome);
        // The provisional value stands unless the classification changes the offset.
        if (outcome.DSTOffsetDays != offsetInForce)
            outcome.Local =
                Showable(UTCToLocal(outcome.UTC.Value, zone.BiasDays, outcome.DSTOffsetDays));
    }
    return outcome;
}

} // namespace lunivar::model
