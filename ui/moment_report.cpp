// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/moment_report.h"

#include "calendar/moon.h"
#include "calendar/timezone.h"
#include "platform/picker_range.h"
#include "platform/regional_settings.h"
#include "platform/zone_record.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace lunivar::ui {

namespace {

constexpr std::string_view kMomentForm = "YYYY-MM-DD hh:mm[:ss[.zzz]]";
// A quoted text in a message is cut here: a moment is far shorter.
constexpr qsizetype kMaxQuoted = 40;

// --- parsing -------------------------------------------------------------------------------

// The value of `count` ASCII digits at `at`; -1 when any of them is not a digit.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) noexcept {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The text as a message shows it: invalid UTF-8 replaced, control characters written as
// escapes (so that a message stays on one line and a row keeps its columns), and cut short.
std::string Quoted(std::string_view text) {
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString shown;
    for (qsizetype i = 0; i < decoded.size() && i < kMaxQuoted; ++i) {
        const char16_t c = decoded[i].unicode();
        if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c < 0x20 || c == 0x7f)
            shown += QStringLiteral("\\x%1").arg(static_cast<int>(c), 2, 16, QLatin1Char('0'));
        else
            shown += decoded[i];
    }
    if (decoded.size() > kMaxQuoted)
        shown += QStringLiteral("...");
    return '"' + shown.toStdString() + '"';
}

[[noreturn]] void ThrowNotAMoment(std::string_view text) {
    throw EMomentText(Quoted(text) + " is not a date and time of the form " +
                      std::string(kMomentForm));
}

// --- formatting ----------------------------------------------------------------------------

void AppendInteger(std::string& out, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Writes the last `width` decimal digits of a value, with leading zeros, at `at`.
char* PutDigits(char* at, unsigned value, int width) noexcept {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// "2010-03-14T02:30:00.000": the fields the pickers show, with the milliseconds. The
// pickers' years have four digits.
void AppendIsoText(std::string& out, TDateTime value) {
    const TMomentFields f = DecodeMoment(value);
    char text[23];
    char* at = PutDigits(text, f.Year, 4);
    *at++ = '-';
    at = PutDigits(at, f.Month, 2);
    *at++ = '-';
    at = PutDigits(at, f.Day, 2);
    *at++ = 'T';
    at = PutDigits(at, f.Hour, 2);
    *at++ = ':';
    at = PutDigits(at, f.Minute, 2);
    *at++ = ':';
    at = PutDigits(at, f.Second, 2);
    *at++ = '.';
    PutDigits(at, f.MilliSecond, 3);
    out.append(text, sizeof text);
}

// The shortest text that reads back as the same double (a valid JSON number), free of
// the locale: 2451545 for 2451545.0.
void AppendShortestNumber(std::string& out, double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

bool NeedsEscape(char c) noexcept {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
}

// A JSON string; the text is UTF-8.
void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    if (std::none_of(text.begin(), text.end(), NeedsEscape)) {
        out += text;
        out += '"';
        return;
    }
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                constexpr char hex[] = "0123456789abcdef";
                out += hex[static_cast<unsigned char>(c) >> 4];
                out += hex[static_cast<unsigned char>(c) & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// As PicturePathAsOpened gives it, made in place.
void AppendPicture(std::string& out, const MomentReport& report) {
    const std::size_t start = out.size();
    out += report.Display.MoonImagePath;
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\\', '/');
}

} // namespace

TDateTime ParseMomentText(std::string_view text) {
    // "YYYY-MM-DD hh:mm", then ":ss", then ".zzz": 16, 19 or 23 characters in all.
    const std::size_t size = text.size();
    if (size != 16 && size != 19 && size != 23)
        ThrowNotAMoment(text);
    const int year = DigitsAt(text, 0, 4), month = DigitsAt(text, 5, 2), day = DigitsAt(text, 8, 2);
    const int hour = DigitsAt(text, 11, 2), minute = DigitsAt(text, 14, 2);
    const int second = size >= 19 ? DigitsAt(text, 17, 2) : 0;
    const int millisecond = size == 23 ? DigitsAt(text, 20, 3) : 0;
    const bool separatorsRight = text[4] == '-' && text[7] == '-' &&
                                 (text[10] == ' ' || text[10] == 'T') && text[13] == ':' &&
                                 (size < 19 || text[16] == ':') && (size < 23 || text[19] == '.');
    if (!separatorsRight || year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 ||
        second < 0 || millisecond < 0)
        ThrowNotAMoment(text);
    const auto field = [](int value) { return static_cast<std::uint16_t>(value); };
    if (!IsValidDate(field(year), field(month), field(day)))
        throw EMomentText(std::string(text.substr(0, 10)) + " is not a date of the calendar");
    if (hour > 23 || minute > 59 || second > 59)
        throw EMomentText(std::string(text.substr(11)) + " is not a time of day");
    return EncodeMoment(field(year), field(month), field(day), field(hour), field(minute),
                        field(second), field(millisecond));
}

StartUp ReadStartUp() {
    StartUp startUp;
    // The first activation: the zone record, then "Today / Now" with no offset in force.
    const TimeZoneRecord record = platform::ReadZoneRecord();
    startUp.USZone = IsUSZone(platform::ToAnsi(ZoneNameOf(record.StandardName)));
    startUp.Zone = {MinutesToDays(record.Bias), MinutesToDays(record.DaylightBias)};
    // The clock's value is already EncodeMoment of its fields, as "Today / Now" assigns it.
    startUp.Now = ComputeChange(PickerRole::LocalDate, CurrentLocalTime(), startUp.Zone, 0.0);
    startUp.Decimal = platform::RegionalSettings::FromSystem().decimal;
    return startUp;
}

MomentReport ReportMoment(const StartUp& startUp, PickerRole changed,
                          std::optional<TDateTime> typed) {
    // The typed moment, with the offset that start-up left in force.
    const ChangeOutcome outcome =
        typed ? ComputeChange(changed, *typed, startUp.Zone, startUp.Now.DSTOffsetDays)
              : startUp.Now;
    MomentReport report;
    report.Local = outcome.Local;
    report.UTC = outcome.UTC;
    report.DSTShown = startUp.USZone;
    report.DSTText = DSTCaptionOf(outcome.DaylightSaving);
    report.Display = ComputeDisplay(outcome.Local, outcome.UTC, MoonEpoch, startUp.Decimal);
    return report;
}

MomentReport ReportMoment(const MomentRequest& request) {
    // Parsed first: a bad text is the user's mistake whatever the moment.
    std::optional<TDateTime> typed;
    if (request.local)
        typed = ParseMomentText(*request.local);
    else if (request.utc)
        typed = ParseMomentText(*request.utc);
    return ReportMoment(ReadStartUp(), request.utc ? PickerRole::UTCDate : PickerRole::LocalDate,
                        typed);
}

void AppendLines(std::string& out, const MomentReport& report) {
    out += "Local: ";
    AppendIsoText(out, report.Local);
    out += "\nUTC: ";
    AppendIsoText(out, report.UTC);
    out += "Z\nDaylight saving: ";
    out += report.DSTShown ? report.DSTText : "(not shown for this zone)";
    out += "\nJulian Date: ";
    out += report.Display.JulianDateText;
    out += "\nDay of year: ";
    AppendInteger(out, report.Display.DayOfYearValue);
    out += "\nPhase index: ";
    AppendInteger(out, report.Display.PhaseIndex);
    out += "\nPicture: ";
    AppendPicture(out, report);
    out += "\nPhase: ";
    out += report.Display.PhaseName;
    out += '\n';
}

void AppendJsonLine(std::string& out, const MomentReport& report) {
    out += "{\"local\":\"";
    AppendIsoText(out, report.Local);
    out += "\",\"utc\":\"";
    AppendIsoText(out, report.UTC);
    out += "Z\",\"daylightSaving\":";
    if (report.DSTShown)
        AppendJsonString(out, report.DSTText);
    else
        out += "null";
    out += ",\"julianDate\":";
    AppendShortestNumber(out, report.Display.JulianDateValue);
    out += ",\"julianDateText\":";
    AppendJsonString(out, report.Display.JulianDateText);
    out += ",\"dayOfYear\":";
    AppendInteger(out, report.Display.DayOfYearValue);
    out += ",\"phaseIndex\":";
    AppendInteger(out, report.Display.PhaseIndex);
    out += ",\"picture\":\"";
    AppendPicture(out, report);
    out += "\",\"phase\":";
    AppendJsonString(out, report.Display.PhaseName);
    out += "}\n";
}

void AppendRow(std::string& out, const MomentReport& report) {
    AppendIsoText(out, report.Local);
    out += '\t';
    AppendIsoText(out, report.UTC);
    out += "Z\t";
    if (report.DSTShown)
        out += report.DSTText;
    out += '\t';
    AppendShortestNumber(out, report.Display.JulianDateValue);
    out += '\t';
    out += report.Display.JulianDateText;
    out += '\t';
    AppendInteger(out, report.Display.DayOfYearValue);
    out += '\t';
    AppendInteger(out, report.Display.PhaseIndex);
    out += '\t';
    AppendPicture(out, report);
    out += '\t';
    out += report.Display.PhaseName;
    out += "\t\n";
}

void AppendJsonFailure(std::string& out, std::uint64_t line, std::string_view message) {
    out += "{\"line\":";
    AppendInteger(out, static_cast<std::int64_t>(line));
    out += ",\"error\":";
    AppendJsonString(out, message);
    out += "}\n";
}

void AppendRowFailure(std::string& out, std::string_view message) {
    out += "\t\t\t\t\t\t\t\t\t";
    out += message;
    out += '\n';
}

int PrintMoment(const MomentRequest& request, std::string& out, std::string& err) {
    try {
        const MomentReport report = ReportMoment(request);
        if (request.json)
            AppendJsonLine(out, report);
        else
            AppendLines(out, report);
        return 0;
    } catch (const EMomentText& error) {
        err += request.local ? "--local: " : "--utc: ";
        err += error.what();
        err += '\n';
        return kBadTextStatus;
    } catch (const platform::EDateTimeError& error) {
        err += error.what();
        err += ".\n";
        return kBeyondRangeStatus;
    }
}

} // namespace lunivar::ui
