// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/moment_report.h"

#include "calendar/digit_pairs.h"
#include "calendar/julian_date_text.h"
#include "calendar/moon.h"
#include "calendar/timezone.h"
#include "platform/picker_range.h"
#include "platform/regional_settings.h"
#include "platform/zone_record.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace lunivar::ui {

namespace {

constexpr std::string_view kMomentForm = "YYYY-MM-DD hh:mm[:ss[.zzz]]";
// A quoted text in a message is cut here: a moment is far shorter.
constexpr qsizetype kMaxQuoted = 40;

// --- parsing -------------------------------------------------------------------------------

// Reads the digits of a moment's text at fixed places. Every place is read and checked
// with no early way out, since nearly every text is good: a character that is no digit
// gives a value above 9, and marks the text bad.
class Digits {
public:
    explicit Digits(std::string_view text) noexcept
        : text_(text) {}

    // The value of the `Count` digits at `At`: fixed, so that the loop unrolls.
    template <std::size_t At, std::size_t Count>
    unsigned at() noexcept {
        unsigned value = 0;
#pragma GCC unroll 4
        for (std::size_t i = At; i < At + Count; ++i) {
            const unsigned digit = static_cast<unsigned char>(text_[i]) - unsigned{'0'};
            bad_ |= digit > 9;
            value = value * 10 + digit;
        }
        return value;
    }

    bool bad() const noexcept {
        return bad_;
    }

private:
    std::string_view text_;
    bool bad_ = false;
};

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

// The bytes a JSON string writes as an escape: a table, as every line's texts are scanned.
constexpr auto kNeedsEscape = [] {
    std::array<bool, 256> needs{};
    for (std::size_t c = 0; c < 0x20; ++c)
        needs[c] = true;
    needs['"'] = needs['\\'] = true;
    return needs;
}();

constexpr bool NeedsEscape(char c) noexcept {
    return kNeedsEscape[static_cast<unsigned char>(c)];
}

// Writes a line in place, into room made beforehand: the answers are short, and this is
// what the batch spends most of its time on.
class Put {
public:
    explicit Put(char* at)
        : at_(at) {}
    char* end() const { return at_; }

    void text(std::string_view text) {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void character(char c) { *at_++ = c; }

    void integer(std::int64_t value) { at_ = std::to_chars(at_, at_ + 24, value).ptr; }

    // The shortest text that reads back as the same double (a valid JSON number), free of
    // the locale: 2451545 for 2451545.0.
    void number(double value) { at_ = WriteShortest(at_, value); }

    // "2010-03-14T02:30:00.000": the fields the pickers show, with the milliseconds. The
    // pickers' years have four digits. The digits are written by pairs from a table, since
    // the ISO texts are most of a line's digits, at fixed places from one pointer: a store
    // of a char may alias the pointer kept here, which would be read again after each.
    void isoText(const TMomentFields& f) {
        char* const p = at_;
        WriteDigitPair(p, f.Year % 10000 / 100);
        WriteDigitPair(p + 2, f.Year % 100);
        p[4] = '-';
        WriteDigitPair(p + 5, f.Month);
        p[7] = '-';
        WriteDigitPair(p + 8, f.Day);
        p[10] = 'T';
        WriteDigitPair(p + 11, f.Hour);
        p[13] = ':';
        WriteDigitPair(p + 14, f.Minute);
        p[16] = ':';
        WriteDigitPair(p + 17, f.Second);
        p[19] = '.';
        p[20] = static_cast<char>('0' + f.MilliSecond / 100);
        WriteDigitPair(p + 21, f.MilliSecond % 100);
        at_ = p + 23;
    }

    // A JSON string of a text that needs no escapes: the program's own captions and names.
    void plainJsonString(std::string_view text) {
        character('"');
        this->text(text);
        character('"');
    }

    // A JSON string; the text is UTF-8. At most six characters for each of the text's.
    void jsonString(std::string_view text) {
        if (std::none_of(text.begin(), text.end(), NeedsEscape)) {
            plainJsonString(text);
            return;
        }
        character('"');
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                character('\\');
                character(c);
            } else if (c == '\n') {
                this->text("\\n");
            } else if (c == '\r') {
                this->text("\\r");
            } else if (c == '\t') {
                this->text("\\t");
            } else if (byte < 0x20) {
                constexpr char kHexDigits[] = "0123456789abcdef";
                this->text("\\u00");
                character(kHexDigits[byte >> 4]);
                character(kHexDigits[byte & 0xf]);
            } else {
                character(c);
            }
        }
        character('"');
    }

private:
    char* at_;
};

// Makes room at the end of `out` for a line of at most `room` characters, writes it with
// `write` and keeps what was written.
template <typename Write>
void AppendInPlace(std::string& out, std::size_t room, Write write) {
    const std::size_t start = out.size();
    out.resize(start + room);
    Put put(out.data() + start);
    write(put);
    out.resize(static_cast<std::size_t>(put.end() - out.data()));
}

// Room for any report's line: the fixed texts, the numbers, and the texts of the
// report: the Julian Date's with the user's separator escaped at worst, the program's own
// as they are.
std::size_t RoomFor(const MomentReport& report) {
    return 320 + 6 * report.Display.JulianDateText.size() + report.Display.MoonImagePath.size() +
           report.Display.PhaseName.size() + report.DSTText.size();
}

// The report of a change's outcome, with the fields of its UTC value.
MomentReport Report(const StartUp& startUp, const ChangeOutcome& outcome,
                    const TMomentFields& utcFields) {
    return {.Local = outcome.Local,
            .UTC = outcome.UTC,
            .UTCFields = utcFields,
            .DSTShown = startUp.USZone,
            .DSTText = DSTCaptionOf(outcome.DaylightSaving),
            .Display = ComputeDisplay(outcome.LocalFields, outcome.UTC, MoonEpoch, startUp.Decimal),
            .PlainJulianDateText =
                std::none_of(startUp.Decimal.begin(), startUp.Decimal.end(), NeedsEscape)};
}

} // namespace

MomentText ReadMomentText(std::string_view text) {
    // "YYYY-MM-DD hh:mm", then ":ss", then ".zzz": 16, 19 or 23 characters in all.
    const std::size_t size = text.size();
    if (size != 16 && size != 19 && size != 23)
        ThrowNotAMoment(text);
    Digits digits(text);
    const unsigned year = digits.at<0, 4>(), month = digits.at<5, 2>(), day = digits.at<8, 2>();
    const unsigned hour = digits.at<11, 2>(), minute = digits.at<14, 2>();
    const unsigned second = size >= 19 ? digits.at<17, 2>() : 0;
    const unsigned millisecond = size == 23 ? digits.at<20, 3>() : 0;
    const bool separatorsRight = text[4] == '-' && text[7] == '-' &&
                                 (text[10] == ' ' || text[10] == 'T') && text[13] == ':' &&
                                 (size < 19 || text[16] == ':') && (size < 23 || text[19] == '.');
    if (!separatorsRight || digits.bad())
        ThrowNotAMoment(text);
    const auto field = [](unsigned value) {
        return static_cast<std::uint16_t>(value);
    };
    if (!IsValidDate(field(year), field(month), field(day)))
        throw EMomentText(std::string(text.substr(0, 10)) + " is not a date of the calendar");
    if (hour > 23 || minute > 59 || second > 59)
        throw EMomentText(std::string(text.substr(11)) + " is not a time of day");
    // Checked here: the milliseconds have three digits.
    const TMomentFields fields{field(year),   field(month),  field(day),        field(hour),
                               field(minute), field(second), field(millisecond)};
    return {EncodeValidMoment(fields.Year, fields.Month, fields.Day, fields.Hour, fields.Minute,
                              fields.Second, fields.MilliSecond),
            fields};
}

TDateTime ParseMomentText(std::string_view text) {
    return ReadMomentText(text).Value;
}

StartUp ReadStartUp() {
    StartUp startUp;
    // The first activation: the zone record, then "Today / Now" with no offset in force.
    const TimeZoneRecord record = platform::ReadZoneRecord();
    startUp.USZone = IsUSZone(platform::ToLocaleEncoding(ZoneNameOf(record.StandardName)));
    startUp.Zone = {MinutesToDays(record.Bias), MinutesToDays(record.DaylightBias)};
    // The clock's value is already EncodeMoment of its fields, as "Today / Now" assigns it.
    startUp.Now = ComputeChange(PickerRole::LocalDate, CurrentLocalTime(), startUp.Zone, 0.0);
    startUp.Decimal = platform::RegionalSettings::FromSystem().Decimal;
    return startUp;
}

MomentReport ReportMoment(const StartUp& startUp, PickerRole changed,
                          std::optional<TDateTime> typed) {
    // The typed moment, with the offset that start-up left in force.
    const ChangeOutcome outcome =
        typed ? ComputeChange(changed, *typed, startUp.Zone, startUp.Now.DSTOffsetDays)
              : startUp.Now;
    return Report(startUp, outcome, DecodeMoment(outcome.UTC));
}

MomentReport ReportMoment(const StartUp& startUp, PickerRole changed, const MomentText& typed) {
    const ChangeOutcome outcome =
        ComputeChange(changed, typed.Value, startUp.Zone, startUp.Now.DSTOffsetDays);
    // Typed into the UTC pickers, the value is the typed one, and a moment to the
    // millisecond encodes and decodes again to the same fields: the error of its two
    // roundings is far below half a millisecond.
    const bool utcTyped = changed == PickerRole::UTCDate || changed == PickerRole::UTCTime;
    return Report(startUp, outcome, utcTyped ? typed.Fields : DecodeMoment(outcome.UTC));
}

MomentReport ReportMoment(const MomentRequest& request) {
    // Parsed first: a bad text is the user's mistake whatever the moment.
    std::optional<MomentText> typed;
    if (request.Local)
        typed = ReadMomentText(*request.Local);
    else if (request.UTC)
        typed = ReadMomentText(*request.UTC);
    const StartUp startUp = ReadStartUp();
    const PickerRole changed = request.UTC ? PickerRole::UTCDate : PickerRole::LocalDate;
    return typed ? ReportMoment(startUp, changed, *typed)
                 : ReportMoment(startUp, changed, std::nullopt);
}

void AppendLines(std::string& out, const MomentReport& report) {
    AppendInPlace(out, RoomFor(report), [&report](Put& put) {
        put.text("Local: ");
        put.isoText(report.Display.LocalFields);
        put.text("\nUTC: ");
        put.isoText(report.UTCFields);
        put.text("Z\nDaylight saving: ");
        put.text(report.DSTShown ? report.DSTText : "(not shown for this zone)");
        put.text("\nJulian Date: ");
        put.text(report.Display.JulianDateText);
        put.text("\nDay of year: ");
        put.integer(report.Display.DayOfYearValue);
        put.text("\nPhase index: ");
        put.integer(report.Display.PhaseIndex);
        put.text("\nPicture: ");
        put.text(PicturePathAsOpened(report.Display));
        put.text("\nPhase: ");
        put.text(report.Display.PhaseName);
        put.character('\n');
    });
}

void AppendJsonLine(std::string& out, const MomentReport& report) {
    AppendInPlace(out, RoomFor(report), [&report](Put& put) {
        put.text("{\"local\":\"");
        put.isoText(report.Display.LocalFields);
        put.text("\",\"utc\":\"");
        put.isoText(report.UTCFields);
        put.text("Z\",\"daylightSaving\":");
        if (report.DSTShown)
            put.plainJsonString(report.DSTText);
        else
            put.text("null");
        put.text(",\"julianDate\":");
        put.number(report.Display.JulianDateValue);
        put.text(",\"julianDateText\":");
        if (report.PlainJulianDateText)
            put.plainJsonString(report.Display.JulianDateText);
        else
            put.jsonString(report.Display.JulianDateText);
        put.text(",\"dayOfYear\":");
        put.integer(report.Display.DayOfYearValue);
        put.text(",\"phaseIndex\":");
        put.integer(report.Display.PhaseIndex);
        put.text(",\"picture\":\"");
        put.text(PicturePathAsOpened(report.Display));
        put.text("\",\"phase\":");
        put.plainJsonString(report.Display.PhaseName);
        put.text("}\n");
    });
}

void AppendRow(std::string& out, const MomentReport& report) {
    AppendInPlace(out, RoomFor(report), [&report](Put& put) {
        put.isoText(report.Display.LocalFields);
        put.character('\t');
        put.isoText(report.UTCFields);
        put.text("Z\t");
        if (report.DSTShown)
            put.text(report.DSTText);
        put.character('\t');
        put.number(report.Display.JulianDateValue);
        put.character('\t');
        put.text(report.Display.JulianDateText);
        put.character('\t');
        put.integer(report.Display.DayOfYearValue);
        put.character('\t');
        put.integer(report.Display.PhaseIndex);
        put.character('\t');
        put.text(PicturePathAsOpened(report.Display));
        put.character('\t');
        put.text(report.Display.PhaseName);
        put.text("\t\n");
    });
}

void AppendJsonFailure(std::string& out, std::uint64_t line, std::string_view message) {
    AppendInPlace(out, 64 + 6 * message.size(), [line, message](Put& put) {
        put.text("{\"line\":");
        put.integer(static_cast<std::int64_t>(line));
        put.text(",\"error\":");
        put.jsonString(message);
        put.text("}\n");
    });
}

void AppendRowFailure(std::string& out, std::string_view message) {
    out += "\t\t\t\t\t\t\t\t\t";
    out += message;
    out += '\n';
}

std::string BeyondRangeMessage(const platform::EDateTimeError& error) {
    return std::string(error.what()) + ".";
}

int PrintMoment(const MomentRequest& request, std::string& out, std::string& err) {
    try {
        const MomentReport report = ReportMoment(request);
        if (request.Json)
            AppendJsonLine(out, report);
        else
            AppendLines(out, report);
        return 0;
    } catch (const EMomentText& error) {
        err += request.Local ? "--local: " : "--utc: ";
        err += error.what();
        err += '\n';
        return kBadTextStatus;
    } catch (const platform::EDateTimeError& error) {
        err += BeyondRangeMessage(error);
        err += '\n';
        return kBeyondRangeStatus;
    }
}

} // namespace lunivar::ui
