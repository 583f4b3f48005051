// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// How a report is printed: its fields written down once, with their JSON keys (also the
// tab-separated columns) and their labels for people; every form walks that one table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lunivar::cli {

struct MomentReport;

// What a field shows of a report.
enum class ReportValue {
    Local,          // the local pickers' date and time
    UTC,            // the UTC pickers', with "Z"
    DaylightSaving, // the indicator's caption, where it is shown
    JulianDate,     // the number for programs
    JulianDateText, // the window's text, with the user's separator
    DayOfYear,
    PhaseIndex,
    Picture, // the path as the program opens it
    Phase,
};

struct ReportField {
    std::string_view Key;   // JSON key and tab-separated column
    std::string_view Label; // the line for people; empty where they get no line
    ReportValue Value;
};

// The fields in the order of every form.
inline constexpr std::array<ReportField, 9> kReportFields = {{
    {"local", "Local", ReportValue::Local},
    {"utc", "UTC", ReportValue::UTC},
    {"daylightSaving", "Daylight saving", ReportValue::DaylightSaving},
    {"julianDate", "", ReportValue::JulianDate},
    {"julianDateText", "Julian Date", ReportValue::JulianDateText},
    {"dayOfYear", "Day of year", ReportValue::DayOfYear},
    {"phaseIndex", "Phase index", ReportValue::PhaseIndex},
    {"picture", "Picture", ReportValue::Picture},
    {"phase", "Phase", ReportValue::Phase},
}};

// The report as lines of "Label: value", as the window shows the values.
void AppendLines(std::string& out, const MomentReport& report);

// The report as one JSON object on a line of its own.
void AppendJsonLine(std::string& out, const MomentReport& report);

// The tab-separated form: the header line (the keys, then an error column), a report's
// row, and the row of an input line without an answer, with only its error filled.
void AppendRowHeader(std::string& out);
void AppendRow(std::string& out, const MomentReport& report);
void AppendRowFailure(std::string& out, std::string_view message);

// An input line without an answer as JSON: {"line":N,"error":"..."}.
void AppendJsonFailure(std::string& out, std::uint64_t line, std::string_view message);

} // namespace lunivar::cli
