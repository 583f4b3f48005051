// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The user's regional separators: decimal, date and time.
#pragma once

#include "calendar/datetime.h"

#include <QString>

#include <string>

class QLocale;

namespace lunivar::platform {

struct RegionalSettings {
    // UTF-8 text; each is one character.
    std::string Decimal = ".";
    std::string Date = "/";
    std::string Time = ":";

    // A view for the core's formatting; valid while this object lives and is not changed.
    Separators separators() const { return Separators{Date, Time, Decimal}; }

    // The separators of a locale: its decimal point, and the first separator character of
    // its short date and its time formats; ".", "/" and ":" where it gives none.
    static RegionalSettings FromLocale(const QLocale& locale);

    // The user's locale (LC_NUMERIC, LC_TIME and the rest, as Qt reads them).
    static RegionalSettings FromSystem();

    // The first character of a Qt date or time format that separates fields: not a
    // letter, digit, blank or quote. Empty when there is none.
    static QString SeparatorInFormat(const QString& format);
};

} // namespace lunivar::platform
