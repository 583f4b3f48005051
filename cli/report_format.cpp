// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report_format.h"

#include "cli/line_writer.h"
#include "cli/moment_report.h"
#include "model/display_values.h"

#include <array>
#include <cstddef>
#include <utility>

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
constexpr bool IsText(ReportValue value) noexcept {
    return value != ReportValue::JulianDate && value != ReportValue::DayOfYear &&
           value != ReportValue::PhaseIndex;
}

// Writes a value as it stands; `json`: as the inside of a JSON string where it is a text.
// Only the Julian Date's text can need an escape there, through the user's separator: the
// other texts are the program's own (a test holds them to that).
void WriteValue(LineWriter& put, const MomentReport& report, ReportValue value, bool json) {
    switch (value) {
    case ReportValue::Local:
        put.isoText(report.Change.Local.Fields);
        break;
    case ReportValue::UTC:
        put.isoText(report.Change.UTC.Fields);
        put.character('Z');
        break;
    case ReportValue::DaylightSaving:
        put.text(model::DSTCaptionOf(report.Change.DaylightSaving));
        break;
    case ReportValue::JulianDate:
        put.number(report.Display.JulianDateValue);
        break;
    case ReportValue::JulianDateText:
        if (json)
            put.jsonEscaped(report.Display.JulianDateText);
        else
            put.text(report.Display.JulianDateText);
        break;
    case ReportValue::DayOfYear:
        put.integer(report.Display.DayOfYearValue);
        break;
    case ReportValue::PhaseIndex:
        put.integer(report.Display.PhaseIndex);
        break;
    case ReportValue::Picture:
        put.text(model::PicturePathAsOpened(report.Display));
        break;
    case ReportValue::Phase:
        put.text(report.Display.PhaseName);
        break;
    }
}

void WriteJsonKey(LineWriter& put, std::string_view key) {
    put.character('"');
    put.text(key);
    put.text("\":");
}

// What JSON writes before field I's value: a brace or a comma, the key, and the opening
// quote of a text; made by the compiler, so that a line copies it whole with a size known
// beforehand (a loop over the table writing key by key: 3,059 instructions a moment of the
// batch against 2,379, callgrind).
template <std::size_t I>
constexpr auto JsonLead() {
    constexpr ReportField kField = kReportFields[I];
    std::array<char, kField.Key.size() + 4 + (IsText(kField.Value) ? 1 : 0)> lead{};
    std::size_t at = 0;
    lead[at++] = I == 0 ? '{' : ',';
    lead[at++] = '"';
    for (const char c : kField.Key)
        lead[at++] = c;
    lead[at++] = '"';
    lead[at++] = ':';
    if (IsText(kField.Value))
        lead[at++] = '"';
    return lead;
}

template <std::size_t I>
void WriteJsonField(LineWriter& put, const MomentReport& report) {
    constexpr ReportField kField = kReportFields[I];
    static constexpr auto kLead = JsonLead<I>();
    if (!Shown(report, kField.Value)) {
        // The lead without the quote that a shown text would open.
        put.text({kLead.data(), kLead.size() - (IsText(kField.Value) ? 1 : 0)});
        put.text("null");
        return;
    }
    put.text({kLead.data(), kLead.size()});
    WriteValue(put, report, kField.Value, true);
    if constexpr (IsText(kField.Value))
        put.character('"');
}

template <std::size_t... I>
void WriteJsonFields(LineWriter& put, const MomentReport& report, std::index_sequence<I...>) {
    (WriteJsonField<I>(put, report), ...);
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
    // Field by field as the compiler unrolls them, each lead a constant.
    WriteJsonFields(put, report, std::make_index_sequence<kReportFields.size()>());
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
