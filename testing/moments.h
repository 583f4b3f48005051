// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Moments written as calendar fields, and bit-for-bit comparison of values: what tests of
// the core, the controls and the window all need, with no widget behind it.
#pragma once

#include "calendar/datetime.h"

namespace lunivar::test_support {

// The moment with these fields and no milliseconds; fields outside the calendar are the
// caller's mistake (EncodeMoment throws).
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Bit-for-bit equality: a value handed on must come back exactly, not merely compare equal
// (0.0 and -0.0 differ here, as do two NaNs of different payload).
bool SameBits(double a, double b);

} // namespace lunivar::test_support
