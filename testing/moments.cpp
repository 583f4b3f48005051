// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moments.h"

#include <cstdint>
#include <cstring>

namespace lunivar::test_support {

TDateTime At(int year, int month, int day, int hour, int minute, int second) {
    return EncodeMoment(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                        static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(hour),
                        static_cast<std::uint16_t>(minute), static_cast<std::uint16_t>(second), 0);
}

bool SameBits(double a, double b) {
    // == would call a NaN unequal even to itself; comparing the stored bytes lets it match an
    // identical copy. Both parameters are plain doubles, so sizeof a covers either one.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace lunivar::test_support
