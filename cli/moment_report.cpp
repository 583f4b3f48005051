// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/moment_report.h"

#include "calendar/moon.h"
#include "cli/moment_text.h"
#include "cli/report_format.h"
#include "model/zone_setting.h"
#include "platform/picker_range.h"
#include "platform/regional_settings.h"

namespace lunivar::cli {

namespace {

MomentReport Report(const StartUp& startUp, const model::ChangeOutcome& change) {
    return {.Change = change,
            .DSTShown = startUp.USZone,
            .Display =
                model::ComputeDisplay(change.Local, change.UTC.Value, MoonEpoch, startUp.Decimal)};
}

} // namespace

StartUp ReadStartUp() {
    StartUp startUp;
    // The first activation: the zone setting, then "Today / Now" with no offset in force.
    const model::ZoneSetting zone = model::ReadZoneSetting();
    startUp.USZone = zone.USZone;
    startUp.Zone = zone.Offsets;
    // The clock's value is already EncodeMoment of its fields, as "Today / Now" assigns it.
    startUp.Now =
        model::ComputeChange(PickerRole::LocalDate, CurrentLocalTime(), startUp.Zone, 0.0);
    startUp.Decimal = platform::RegionalSettings::FromSystem().Decimal;
    return startUp;
}

MomentReport ReportMoment(const StartUp& startUp, PickerRole changed, const model::Moment& typed) {
    // The typed moment, with the offset that start-up left in force.
    return Report(startUp,
                  model::ComputeChange(changed, typed, startUp.Zone, startUp.Now.DSTOffsetDays));
}

MomentReport ReportStartUp(const StartUp& startUp) {
    return Report(startUp, startUp.Now);
}

MomentReport ReadStartUpAndReport(const MomentRequest& request) {
    // Parsed first: a bad text is the user's mistake whatever the moment.
    std::optional<model::Moment> typed;
    if (request.Local)
        typed = ParseMomentText(*request.Local);
    else if (request.UTC)
        typed = ParseMomentText(*request.UTC);
    const StartUp startUp = ReadStartUp();
    if (!typed)
        return ReportStartUp(startUp);
    return ReportMoment(startUp, request.UTC ? PickerRole::UTCDate : PickerRole::LocalDate, *typed);
}

std::string BeyondRangeMessage(const platform::EDateTimeError& error) {
    return std::string(error.what()) + ".";
}

int PrintMoment(const MomentRequest& request, std::string& out, std::string& err) {
    try {
        const MomentReport report = ReadStartUpAndReport(request);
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

} // namespace lunivar::cli
