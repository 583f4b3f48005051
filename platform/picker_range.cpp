// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "picker_range.h"

namespace lunivar::platform {

namespace {

constexpr auto kFirstDay = static_cast<std::int64_t>(EncodeCalendarDate(kPickerFirstYear, 1, 1));
constexpr auto kLastDay = static_cast<std::int64_t>(EncodeCalendarDate(kPickerLastYear, 12, 31));
// The first and the last millisecond of the range, counted as DecodeMoment rounds.
constexpr std::int64_t kFirstMillisecond = kFirstDay * kMillisecondsPerDay;
constexpr std::int64_t kLastMillisecond = (kLastDay + 1) * kMillisecondsPerDay - 1;

} // namespace

EDateTimeError::EDateTimeError()
    : std::runtime_error("Failed to set calendar date or time") {}

bool PickerCanShow(TDateTime value) noexcept {
    // The millisecond DecodeMoment would show, without decoding its fields: the command
    // line asks this three times a moment. NaN, infinities and values beyond the int64
    // range round to INT64_MIN, below the first bound.
    const std::int64_t millisecond =
        RoundHalfEven(static_cast<long double>(value) * kMillisecondsPerDay);
    return millisecond >= kFirstMillisecond && millisecond <= kLastMillisecond;
}

} // namespace lunivar::platform
