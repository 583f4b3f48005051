// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/moon.h"

#include <charconv>

namespace lunivar {
namespace {

// Converts a UTC date-time into a position within the lunation, then into a phase index, a phase
// name, an image file name and day offsets to the new and full moon. The model is linear: it gains
// 850/25101 of a lunation per day, so one lunation lasts about 29.5305882 days. The functions
// share no mutable state; the fraction from LunationFractionAt feeds PhaseIndexOf and both
// offsets, and the index feeds the two text functions.
constexpr long double kLunationsPerDayNumerator = 850.0L;
constexpr long double kLunationsPerDayDenominator = 25101.0L;
constexpr long double kPhaseAtEpochNumerator = 5130.5769L; // nearest extended value
constexpr long double kIndexScale = 58.0L;

double OffsetFor(long double target, double fraction) noexcept {
    const double a = static_cast<double>(target - fraction);
    return static_cast<double>(SynodicStep * a);
}

} // namespace

LunationPosition LunationFractionAt(TDateTime utc, TDateTime epoch) noexcept {
    const double days = static_cast<double>(static_cast<long double>(utc) - epoch);
    const double x = static_cast<double>(
        (days * kLunationsPerDayNumerator + kPhaseAtEpochNumerator) / kLunationsPerDayDenominator);
    double f = static_cast<double>(static_cast<long double>(x) - TruncTowardZero(x));
    // Truncation toward zero leaves a negative remainder when x is negative: 12 days before the
    // epoch x is about -0.20196, and adding 1 gives 0.79804.
    if (f < 0)
        f = static_cast<double>(static_cast<long double>(f) + 1.0L);
    return {days, f};
}

std::int32_t PhaseIndexOf(double fraction) noexcept {
    // Only the low 32 bits are kept, as a 32-bit caller would.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(RoundHalfEven(fraction * kIndexScale)));
}

std::string_view PhaseNameOf(std::int32_t index) noexcept {
    if (index < 0 || index > 58)
        return {};
    if (index <= 15)
        return "Waxing Crescent";
    if (index == 16)
        return "First Quarter";
    if (index <= 28)
        return "Waxing Gibbous";
    if (index == 29)
        return "Full Moon";
    if (index <= 43)
        return "Wanning Gibbous";
    if (index == 44)
        return "Last Quarter";
    if (index <= 57)
        return "Wanning Crescent";
    return "New Moon";
}

std::string MoonImageFileName(std::int32_t index) {
    // The longest value, -2147483648, takes 11 characters. to_chars writes no terminator, so the
    // string is built up to the end pointer.
    char digits[12];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, index);
    return "images\\moonphase" + std::string(digits, end) + ".jpg";
}

double NewMoonOffset(double fraction) noexcept {
    return OffsetFor(1.0L, fraction);
}

double FullMoonOffset(double fraction) noexcept {
    return OffsetFor(0.5L, fraction);
}

} // namespace lunivar
