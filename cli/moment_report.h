// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows for a moment, without a window: the command line's --print.
#pragma once

#include "model/change_cycle.h"
#include "model/display_values.h"
#include "model/moment.h"

#include <optional>
#include <string>
#include <string_view>

namespace lunivar::platform {
class EDateTimeError;
}

namespace lunivar::cli {

using model::PickerRole;

// The moment to show: the current time, as at start-up, or a text (UTF-8) typed into the
// local or the UTC pickers right after start-up; "-" reads such texts from standard input.
struct MomentRequest {
    std::optional<std::string> Local;
    std::optional<std::string> UTC;
    bool Json = false;
};

// The text that asks for moments from standard input instead of one on the command line.
inline constexpr std::string_view kStandardInput = "-";

// What the window's first activation leaves behind, once per run.
struct StartUp {
    model::ZoneOffsets Zone;
    bool USZone = false;      // whether the daylight-saving indicator is shown
    model::ChangeOutcome Now; // "Today / Now": the offset it leaves in force, among others
    std::string Decimal;      // the user's decimal separator
};

// Reads the zone setting, the clock and the user's separators as the window does at its
// first activation, and runs "Today / Now". Throws platform::EDateTimeError when the clock
// is beyond the pickers' range.
StartUp ReadStartUp();

// Everything the window shows of one moment.
struct MomentReport {
    model::ChangeOutcome Change; // the pickers' values and the indicator's classification
    bool DSTShown = false;       // the indicator is shown in US zones only
    model::DisplayValues Display;
};

// After start-up: the moment typed into the picker of `changed`. Throws
// platform::EDateTimeError for a moment beyond the pickers' range.
MomentReport ReportMoment(const StartUp& startUp, PickerRole changed, const model::Moment& typed);

// What start-up itself shows.
MomentReport ReportStartUp(const StartUp& startUp);

// Reads the start-up from the system (zone, clock, locale), then reports the request's
// moment. Throws EMomentText for a bad text (before anything is read) and
// platform::EDateTimeError for a moment beyond the pickers' range.
MomentReport ReadStartUpAndReport(const MomentRequest& request);

// The message for a moment beyond the pickers' range: the error's text, ended by ".".
std::string BeyondRangeMessage(const platform::EDateTimeError& error);

// The exit statuses of a moment that has no answer.
inline constexpr int kBeyondRangeStatus = 1;
inline constexpr int kBadTextStatus = 2;

// The whole --print of one moment: the report appended to `out`, and the exit status (0; 1
// for a moment beyond the pickers' range, 2 for a bad text), with a one-line message on
// `err` for a failure.
int PrintMoment(const MomentRequest& request, std::string& out, std::string& err);

} // namespace lunivar::cli
