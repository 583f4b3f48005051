// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows for a moment, without a window: the command line's --print. The
// texts are formatted here by hand, never by printf or streams, so that output meant for
// programs does not follow the user's locale.
#pragma once

#include "calendar/datetime.h"
#include "ui/change_cycle.h"
#include "ui/display_values.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lunivar::platform {
class EDateTimeError;
}

namespace lunivar::ui {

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
    ZoneOffsets Zone;
    bool USZone = false; // whether the daylight-saving indicator is shown
    ChangeOutcome Now;   // "Today / Now": the offset it leaves in force, among others
    std::string Decimal; // the user's decimal separator
};

// Reads the zone record, the clock and the user's separators as the window does at its
// first activation, and runs "Today / Now". Throws platform::EDateTimeError when the clock
// is beyond the pickers' range.
StartUp ReadStartUp();

// Everything the window shows of one moment.
struct MomentReport {
    TDateTime Local = 0.0;
    TDateTime UTC = 0.0;
    TMomentFields UTCFields;  // DecodeMoment(UTC)
    bool DSTShown = false;    // the indicator is shown in US zones only
    std::string_view DSTText; // its caption, shown or not
    DisplayValues Display;
    // Whether Display.JulianDateText is known to need no escape in JSON: of its characters
    // only the user's separator could.
    bool PlainJulianDateText = false;
};

// A bad moment text: what() names what is wrong with it.
class EMomentText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A moment text read: the moment's value, and the fields the text names, which are the
// value's DecodeMoment.
struct MomentText {
    TDateTime Value = 0.0;
    TMomentFields Fields;
};

// Takes "YYYY-MM-DD hh:mm[:ss[.zzz]]" (or with "T" between date and time), and nothing
// before or after it; gives the moment. Throws EMomentText for any other text or a date or
// time that does not exist.
MomentText ReadMomentText(std::string_view text);

// The value of ReadMomentText.
TDateTime ParseMomentText(std::string_view text);

// After start-up: the moment typed into the picker of `changed` (or, without one, what
// start-up shows). Throws platform::EDateTimeError for a moment beyond the pickers' range.
MomentReport ReportMoment(const StartUp& startUp, PickerRole changed,
                          std::optional<TDateTime> typed);

// The same for a moment text read, whose fields need not be decoded again: the typed
// picker's value is the typed one.
MomentReport ReportMoment(const StartUp& startUp, PickerRole changed, const MomentText& typed);

// Start-up, then the request's moment. Throws EMomentText for a bad text (before anything
// is read) and platform::EDateTimeError for a moment beyond the pickers' range.
MomentReport ReportMoment(const MomentRequest& request);

// The report as lines of "name: value", as the window shows the values.
void AppendLines(std::string& out, const MomentReport& report);

// The report as one JSON object on a line of its own; julianDate is a number.
void AppendJsonLine(std::string& out, const MomentReport& report);

// The columns of the tab-separated form, and its header line.
inline constexpr std::string_view kRowHeader =
    "local\tutc\tdaylightSaving\tjulianDate\tjulianDateText\tdayOfYear\tphaseIndex\tpicture\t"
    "phase\terror\n";

// The report as one tab-separated line, under kRowHeader.
void AppendRow(std::string& out, const MomentReport& report);

// An input line without an answer: {"line":N,"error":"..."} as JSON, or a row with only its
// error column filled.
void AppendJsonFailure(std::string& out, std::uint64_t line, std::string_view message);
void AppendRowFailure(std::string& out, std::string_view message);

// The message for a moment beyond the pickers' range: the error's text, ended by ".".
std::string BeyondRangeMessage(const platform::EDateTimeError& error);

// The exit statuses of a moment that has no answer.
inline constexpr int kBeyondRangeStatus = 1;
inline constexpr int kBadTextStatus = 2;

// The whole --print of one moment: the report appended to `out`, and the exit status (0; 1
// for a moment beyond the pickers' range, 2 for a bad text), with a one-line message on
// `err` for a failure.
int PrintMoment(const MomentRequest& request, std::string& out, std::string& err);

} // namespace lunivar::ui
