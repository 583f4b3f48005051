// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "picker_range.h"

#include <cmath>

namespace lunivar::platform {

namespace {

constexpr TDateTime kFirstDay = EncodeCalendarDate(kPickerFirstYear, 1, 1);
// The first and the last millisecond of the range, counted as DecodeMoment rounds.
constexpr std::int64_t kFirstMillisecond =
    static_cast<std::int64_t>(kFirstDay) * kMillisecondsPerDay;
constexpr std::int64_t kLastMillisecond = (kLastDayNumber + 1LL) * kMillisecondsPerDay - 1;

} // namespace

EDateTimeError::EDateTimeError()
    : std::runtime_error("Failed to set calendar date or time") {}

bool PickerCanShow(TDateTime value) noexcept {
    // The coarse bounds keep DecodeMoment's years from wrapping round into the range.
    if (!std::isfinite(value) || value < kFirstDay - 1.0 ||
        value > static_cast<TDateTime>(kLastDayNumber) + 2.0)
        return false;
    // The millisecond DecodeMoment would show, without decoding its fields: the command
    // line asks this three times a moment.
    const std::int64_t millisecond =
        RoundHalfEven(static_cast<long double>(value) * kMillisecondsPerDay);
    return millisecond >= kFirstMillisecond && millisecond <= kLastMillisecond;
}

} // namespace lunivar::platform
