// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Moon phase model: a lunation fraction growing linearly from a reference instant.
#pragma once

#include "datetime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lunivar {

// The model's reference instant, 2001-01-01 00:00:00.000 UTC.
inline constexpr TDateTime MoonEpoch = 36892.0;
static_assert(EncodeCalendarDate(2001, 1, 1) == MoonEpoch);

// The lunation step, 29.53 days at extended precision (not the model's own 29.5305882).
inline constexpr long double SynodicStep = 29.53L;

inline constexpr std::int32_t kPhaseCount = 59;

struct LunationPosition {
    double DaysSinceEpoch = 0.0;   // utc - epoch, stored as a double
    double LunationFraction = 0.0; // [0, 1)
};

// Takes a UTC date-time and the epoch; gives the days between them and the fraction of
// the lunation, 0 at the model's new moon.
LunationPosition LunationFractionAt(TDateTime utc, TDateTime epoch) noexcept;

// RoundHalfEven(fraction * 58), its low 32 bits: 0..58 for a fraction in [0, 1).
std::int32_t PhaseIndexOf(double fraction) noexcept;

// The phase name of an index 0..58 (empty outside it).
std::string_view PhaseNameOf(std::int32_t index) noexcept;

// "images\moonphase<index>.jpg", relative to the current directory.
std::string MoonImageFileName(std::int32_t index);

// Days to add to reach the model's next new moon: 29.53 * (1 - fraction).
double NewMoonOffset(double fraction) noexcept;

// Days to add to reach this lunation's full moon: 29.53 * (0.5 - fraction).
double FullMoonOffset(double fraction) noexcept;

} // namespace lunivar
