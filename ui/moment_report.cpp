// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/moment_report.h"

#include "calendar/julian_date_text.h"
#include "calendar/moon.h"
#include "calendar/timezone.h"
#include "platform/picker_range.h"
#include "platform/regional_settings.h"
#include "platform/zone_record.h"
#include "ui/change_cycle.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

namespace lunivar::ui {

namespace {

std::uint16_t Field(const QRegularExpressionMatch& match, int group) {
    return match.captured(group).isEmpty()
               ? 0
               : static_cast<std::uint16_t>(match.captured(group).toUInt());
}

// "2010-03-14T02:30:00.000": the fields the pickers show, with the milliseconds.
QString IsoText(TDateTime value) {
    const TMomentFields f = DecodeMoment(value);
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
        .arg(f.Year, 4, 10, QLatin1Char('0'))
        .arg(f.Month, 2, 10, QLatin1Char('0'))
        .arg(f.Day, 2, 10, QLatin1Char('0'))
        .arg(f.Hour, 2, 10, QLatin1Char('0'))
        .arg(f.Minute, 2, 10, QLatin1Char('0'))
        .arg(f.Second, 2, 10, QLatin1Char('0'))
        .arg(f.MilliSecond, 3, 10, QLatin1Char('0'));
}

} // namespace

TDateTime ParseMomentText(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{3}))?)?$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        throw EMomentText("\"" + text.toStdString() +
                          "\" is not a date and time of the form YYYY-MM-DD hh:mm[:ss[.zzz]]");
    const std::uint16_t year = Field(match, 1), month = Field(match, 2), day = Field(match, 3);
    const std::uint16_t hour = Field(match, 4), minute = Field(match, 5), second = Field(match, 6);
    if (!IsValidDate(year, month, day))
        throw EMomentText(match.captured(1).toStdString() + "-" + match.captured(2).toStdString() +
                          "-" + match.captured(3).toStdString() + " is not a date of the calendar");
    if (hour > 23 || minute > 59 || second > 59)
        throw EMomentText(text.mid(11).toStdString() + " is not a time of day");
    return EncodeMoment(year, month, day, hour, minute, second, Field(match, 7));
}

MomentReport ReportMoment(const MomentRequest& request) {
    // Parsed first: a bad text is the user's mistake whatever the moment.
    std::optional<TDateTime> typed;
    if (request.local)
        typed = ParseMomentText(*request.local);
    else if (request.utc)
        typed = ParseMomentText(*request.utc);

    // The first activation: the zone record, then "Today / Now" with no offset in force.
    const TimeZoneRecord record = platform::ReadZoneRecord();
    const bool usZone = IsUSZone(platform::ToAnsi(ZoneNameOf(record.StandardName)));
    const ZoneOffsets zone{MinutesToDays(record.Bias), MinutesToDays(record.DaylightBias)};
    // The clock's value is already EncodeMoment of its fields, as "Today / Now" assigns it.
    ChangeOutcome outcome = ComputeChange(PickerRole::LocalDate, CurrentLocalTime(), zone, 0.0);
    // Then the typed moment, with the offset that start-up left in force.
    if (typed)
        outcome = ComputeChange(request.local ? PickerRole::LocalDate : PickerRole::UTCDate, *typed,
                                zone, outcome.DSTOffsetDays);

    MomentReport report;
    report.Local = outcome.Local;
    report.UTC = outcome.UTC;
    report.DSTShown = usZone;
    const std::string_view caption = DSTCaptionOf(outcome.DaylightSaving);
    report.DSTText = QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size()));
    report.JulianDate =
        JulianDateText(JulianDateOf(outcome.UTC), platform::RegionalSettings::FromSystem().decimal);
    report.DayOfYear = DayOfYearOf(outcome.Local);
    report.PhaseIndex = PhaseIndexOf(LunationFractionAt(outcome.UTC, MoonEpoch).LunationFraction);
    report.Picture = MoonImageFileName(report.PhaseIndex);
    report.Phase = std::string(PhaseNameOf(report.PhaseIndex));
    return report;
}

void PrintReport(const MomentReport& report, bool json, QTextStream& out) {
    if (json) {
        const QJsonObject object{
            {QStringLiteral("local"), IsoText(report.Local)},
            {QStringLiteral("utc"), IsoText(report.UTC) + QLatin1Char('Z')},
            {QStringLiteral("daylightSaving"),
             report.DSTShown ? QJsonValue(report.DSTText) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("julianDate"), QString::fromStdString(report.JulianDate)},
            {QStringLiteral("dayOfYear"), report.DayOfYear},
            {QStringLiteral("phaseIndex"), report.PhaseIndex},
            {QStringLiteral("picture"), QString::fromStdString(report.Picture)},
            {QStringLiteral("phase"), QString::fromStdString(report.Phase)},
        };
        out << QJsonDocument(object).toJson(QJsonDocument::Compact) << '\n';
        return;
    }
    out << "Local: " << IsoText(report.Local) << '\n'
        << "UTC: " << IsoText(report.UTC) << "Z\n"
        << "Daylight saving: "
        << (report.DSTShown ? report.DSTText : QStringLiteral("(hidden outside US zones)")) << '\n'
        << "Julian Date: " << QString::fromStdString(report.JulianDate) << '\n'
        << "Day of year: " << report.DayOfYear << '\n'
        << "Phase index: " << report.PhaseIndex << '\n'
        << "Picture: " << QString::fromStdString(report.Picture) << '\n'
        << "Phase: " << QString::fromStdString(report.Phase) << '\n';
}

int PrintMoment(const MomentRequest& request, QTextStream& out, QTextStream& err) {
    try {
        PrintReport(ReportMoment(request), request.json, out);
        return 0;
    } catch (const EMomentText& error) {
        err << (request.local ? "--local: " : "--utc: ") << error.what() << '\n';
        return 2;
    } catch (const platform::EDateTimeError& error) {
        err << error.what() << ".\n";
        return 1;
    }
}

} // namespace lunivar::ui
