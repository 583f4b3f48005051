// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Start-ups made by hand, so that the command line's tests read no zone, clock or locale.
#pragma once

#include "cli/moment_report.h"

#include <string>
#include <utility>

namespace lunivar::cli {

// New York's offsets, as the zone record gives them, with "Today / Now" in winter.
inline StartUp NewYork(std::string decimal, bool usZone = true) {
    StartUp startUp;
    startUp.Zone = {300.0 / 1440.0, -60.0 / 1440.0};
    startUp.USZone = usZone;
    startUp.Now = model::ComputeChange(PickerRole::LocalDate,
                                       EncodeMoment(2010, 1, 15, 12, 0, 0, 0), startUp.Zone, 0.0);
    startUp.Decimal = std::move(decimal);
    return startUp;
}

} // namespace lunivar::cli
