// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/change_cycle.h"

#include "calendar/timezone.h"
#include "platform/picker_range.h"

namespace lunivar::ui {

namespace {

TDateTime Showable(TDateTime value) {
    if (!platform::PickerCanShow(value))
        throw platform::EDateTimeError();
    return value;
}

// Classifies `local` from its fields, which are kept: a display shows them too.
void Classify(TDateTime local, const ZoneOffsets& zone, ChangeOutcome& outcome) {
    outcome.LocalFields = DecodeMoment(local);
    outcome.DaylightSaving = InDaylightSaving(local, outcome.LocalFields.Year);
    outcome.DSTOffsetDays = outcome.DaylightSaving ? zone.DaylightBiasDays : 0.0;
}

} // namespace

ChangeOutcome ComputeChange(PickerRole changed, TDateTime value, const ZoneOffsets& zone,
                            double offsetInForce) {
    ChangeOutcome outcome;
    if (changed == PickerRole::LocalDate || changed == PickerRole::LocalTime) {
        outcome.Local = Showable(value);
        Classify(outcome.Local, zone, outcome);
        outcome.UTC = Showable(LocalToUTC(outcome.Local, zone.BiasDays, outcome.DSTOffsetDays));
    } else {
        outcome.UTC = Showable(value);
        const TDateTime provisional =
            Showable(UTCToLocal(outcome.UTC, zone.BiasDays, offsetInForce));
        Classify(provisional, zone, outcome);
        // With the offset unchanged the value is the provisional one, already checked and
        // decoded.
        outcome.Local = provisional;
        if (outcome.DSTOffsetDays != offsetInForce) {
            outcome.Local = Showable(UTCToLocal(outcome.UTC, zone.BiasDays, outcome.DSTOffsetDays));
            outcome.LocalFields = DecodeMoment(outcome.Local);
        }
    }
    return outcome;
}

} // namespace lunivar::ui
