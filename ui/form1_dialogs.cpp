// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The about box and the message with the zone's names.
#include "ui/form1.h"

#include "platform/message_dialog.h"
#include "platform/zone_record.h"
#include "ui/about_box.h"
#include "ui/display_state.h"

namespace lunivar::ui {

void TForm1::AboutLabelClick(QObject*) {
    EnsureAboutBox(this)->showModalOver(this);
}

void TForm1::LocalDateTimeGroupBoxDblClick(QObject*) {
    const TimeZoneRecord& zone = DisplayState.TimeZoneInfo;
    const std::string text =
        "Time Zone Standard Name = " + platform::ToLocaleEncoding(ZoneNameOf(zone.StandardName)) +
        "\n\r" +
        "Time Zone Daylight Name = " + platform::ToLocaleEncoding(ZoneNameOf(zone.DaylightName));
    platform::ShowMessage(QString::fromLocal8Bit(text));
}

} // namespace lunivar::ui
