// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a date-time picker can show, without a widget: the window asks before it assigns,
// and the command line answers as the window would.
#pragma once

#include "calendar/datetime.h"

#include <stdexcept>

namespace lunivar::platform {

// Raised when a picker is given a value it cannot show; what() is the user's message.
class EDateTimeError : public std::runtime_error {
public:
    EDateTimeError();
};

// The years of the widest range the edit shows.
inline constexpr std::uint16_t kPickerFirstYear = 100;
inline constexpr std::uint16_t kPickerLastYear = 9999;

// Whether a picker can show the value: finite, and 0100-01-01 00:00:00.000 to
// 9999-12-31 23:59:59.999 once rounded to the millisecond (the widest range of the edit).
bool PickerCanShow(TDateTime value) noexcept;

} // namespace lunivar::platform
