// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A picker's value together with its calendar fields, decoded once and then carried whole,
// so that no record keeps a copy of the fields that could drift from the value.
#pragma once

#include "calendar/datetime.h"

namespace lunivar::model {

struct Moment {
    TDateTime Value = 0.0;
    TMomentFields Fields; // DecodeMoment(Value)
};

// Takes a value; gives it with its fields.
inline Moment MomentOf(TDateTime value) noexcept {
    return {value, DecodeMoment(value)};
}

// Takes fields already checked (a date of the calendar, a time of day); gives the moment
// they name. A moment to the millisecond decodes again to the same fields: the error of
// its two roundings is far below half a millisecond.
inline Moment MomentOfValidFields(const TMomentFields& f) noexcept {
    return {EncodeValidMoment(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.MilliSecond),
            f};
}

} // namespace lunivar::model
