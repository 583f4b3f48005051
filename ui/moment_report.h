// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows for a moment, without a window: the command line's --print.
#pragma once

#include "calendar/datetime.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

class QTextStream;

namespace lunivar::ui {

// The moment to show: the current time, as at start-up, or a text typed into the local or
// the UTC pickers right after start-up.
struct MomentRequest {
    std::optional<QString> local;
    std::optional<QString> utc;
    bool json = false;
};

// Everything the window shows of one moment.
struct MomentReport {
    TDateTime Local = 0.0;
    TDateTime UTC = 0.0;
    bool DSTShown = false; // the indicator is shown in US zones only
    QString DSTText;       // its caption, shown or not
    std::string JulianDate;
    std::int32_t DayOfYear = 0;
    std::int32_t PhaseIndex = 0;
    std::string Picture;
    std::string Phase;
};

// A bad --local or --utc text: what() names what is wrong with it.
class EMomentText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes "YYYY-MM-DD hh:mm[:ss[.zzz]]" (or with "T" between date and time); gives the
// moment's TDateTime. Throws EMomentText for any other text or a date or time that does
// not exist.
TDateTime ParseMomentText(const QString& text);

// Reads the zone record, the clock and the user's separators as the window does at its
// first activation, runs the same change cycle for the request and reports the result.
// Throws EMomentText for a bad text and platform::EDateTimeError for a moment beyond what
// the pickers can show.
MomentReport ReportMoment(const MomentRequest& request);

// Prints a report as lines of "name: value", or as one JSON object.
void PrintReport(const MomentReport& report, bool json, QTextStream& out);

// The whole --print: report, print, and the exit status (0; 1 for a moment beyond the
// pickers' range, 2 for a bad text), with a one-line message on `err` for a failure.
int PrintMoment(const MomentRequest& request, QTextStream& out, QTextStream& err);

} // namespace lunivar::ui
