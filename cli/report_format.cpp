// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report_format.h"

#include "cli/line_writer.h"
#include "cli/moment_report.h"
#include "model/display_values.h"

namespace lunivar::cli {

namespace {

constexpr std::string_view kErrorKey = "error";
constexpr std::string_view kLineKey = "line";
// The line for people where the window hides the indicator.
constexpr std::string_view kNotShown = "(not shown for this zone)";
// Room that any report's line fits unless the user's separator is long: the writer grows
// past it.
constexpr std::size_t kLineRoom = 320;

bool Shown(const MomentReport& report, ReportValue value) noexcept {
    return value != ReportValue::DaylightSaving || report.DSTShown;
}

// Whether JSON writes the value as a string.
bool IsText(ReportValue value) noexcept {
    return value != ReportValue::JulianDate && value != ReportValue::DayOfYear &&
           value != ReportValue::PhaseIndex;
}

// Writes a value as it stands; `json`: a text as the inside of a JSON string.
void WriteValue(LineWriter& put, const MomentReport& report, ReportValue value, bool json) {
    const auto text = [&put, json](std::string_view text) {
        if (json)
            put.jsonEscaped(text);
        else
            put.text(text);
    };
    switch (value) {
    case ReportValue::Local:
        put.isoText(report.Change.Local.Fields);
        break;
    case ReportValue::UTC:
        put.isoText(report.Change.UTC.Fields);
        put.character('Z');
        break;
    case ReportValue::DaylightSaving:
        text(model::DSTCaptionOf(report.Change.DaylightSaving));
        break;
    case ReportValue::JulianDate:
        put.number(report.Display.JulianDateValue);
        break;
    case ReportValue::JulianDateText:
        text(report.Display.JulianDateText);
        break;
    case ReportValue::DayOfYear:
        put.integer(report.Display.DayOfYearValue);
        break;
    case ReportValue::PhaseIndex:
        put.integer(report.Display.PhaseIndex);
        break;
    case ReportValue::Picture:
        text(model::PicturePathAsOpened(report.Display));
        break;
    case ReportValue::Phase:
        text(report.Display.PhaseName);
        break;
    }
}

void WriteJsonKey(LineWriter& put, std::string_view key) {
    put.character('"');
    put.text(key);
    put.text("\":");
}

} // namespace

void AppendLines(std::string& out, const MomentReport& report) {
    LineWriter put(out, kLineRoom);
    for (const ReportField& field : kReportFields) {
        if (field.Label.empty())
            continue;
        put.text(field.Label);
        put.text(": ");
        if (Shown(report, field.Value))
            WriteValue(put, report, field.Value, false);
        else
            put.text(kNotShown);
        put.character('\n');
    }
}

void AppendJsonLine(std::string& out, const MomentReport& report) {
    LineWriter put(out, kLineRoom);
    char before = '{';
    for (const ReportField& field : kReportFields) {
        put.character(before);
        before = ',';
        WriteJsonKey(put, field.Key);
        if (!Shown(report, field.Value)) {
            put.text("null");
        } else if (IsText(field.Value)) {
            put.character('"');
            WriteValue(put, report, field.Value, true);
            put.character('"');
        } else {
            WriteValue(put, report, field.Value, true);
        }
    }
    put.text("}\n");
}

void AppendRowHeader(std::string& out) {
    LineWriter put(out, kLineRoom);
    for (const ReportField& field : kReportFields) {
        put.text(field.Key);
        put.character('\t');
    }
    put.text(kErrorKey);
    put.character('\n');
}

void AppendRow(std::string& out, const MomentReport& report) {
    LineWriter put(out, kLineRoom);
    for (const ReportField& field : kReportFields) {
        if (Shown(report, field.Value))
            WriteValue(put, report, field.Value, false);
        put.character('\t');
    }
    put.character('\n'); // the error column stays empty
}

void AppendRowFailure(std::string& out, std::string_view message) {
    LineWriter put(out, kReportFields.size() + message.size() + 1);
    for (std::size_t i = 0; i < kReportFields.size(); ++i)
        put.character('\t');
    put.text(message);
    put.character('\n');
}

void AppendJsonFailure(std::string& out, std::uint64_t line, std::string_view message) {
    LineWriter put(out, 32 + message.size());
    put.character('{');
    WriteJsonKey(put, kLineKey);
    put.integer(static_cast<std::int64_t>(line));
    put.character(',');
    WriteJsonKey(put, kErrorKey);
    put.character('"');
    put.jsonEscaped(message);
    put.text("\"}\n");
}

} // namespace lunivar::cli
