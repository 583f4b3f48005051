// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "picker_range.h"

#include <cmath>

namespace lunivar::platform {

namespace {

constexpr TDateTime kFirstDay = EncodeCalendarDate(PickerFirstYear, 1, 1);

} // namespace

EDateTimeError::EDateTimeError()
    : std::runtime_error("Failed to set calendar date or time") {}

bool PickerCanShow(TDateTime value) noexcept {
    // The coarse bounds keep DecodeMoment's years from wrapping round into the range.
    if (!std::isfinite(value) || value < kFirstDay - 1.0 ||
        value > static_cast<TDateTime>(LastDayNumber) + 2.0)
        return false;
    const TMomentFields fields = DecodeMoment(value);
    return fields.Year >= PickerFirstYear && fields.Year <= PickerLastYear;
}

} // namespace lunivar::platform
