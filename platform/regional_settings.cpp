// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "regional_settings.h"

#include <QLocale>

namespace lunivar::platform {

namespace {

// The first character (a whole code point) of a text as UTF-8, or the fallback.
std::string FirstCharacterOr(const QString& text, const char* fallback) {
    if (text.isEmpty())
        return fallback;
    // QString holds UTF-16, so a character outside the basic plane fills two units. Taking one
    // unit of such a pair would leave half a character with no UTF-8 form. A lone high surrogate
    // still gives length 1.
    const qsizetype length = text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length).toStdString();
}

} // namespace

RegionalSettings RegionalSettings::FromLocale(const QLocale& locale) {
    RegionalSettings settings;
    settings.Decimal = FirstCharacterOr(locale.decimalPoint(), ".");
    settings.Date =
        FirstCharacterOr(SeparatorInFormat(locale.dateFormat(QLocale::ShortFormat)), "/");
    settings.Time =
        FirstCharacterOr(SeparatorInFormat(locale.timeFormat(QLocale::ShortFormat)), ":");
    return settings;
}

RegionalSettings RegionalSettings::FromSystem() {
    return FromLocale(QLocale::system());
}

QString RegionalSettings::SeparatorInFormat(const QString& format) {
    bool quoted = false;
    for (const QChar c : format) {
        // Quotes fence literal text, and a doubled quote flips the state twice and so changes
        // nothing. In "d 'de' M/yy" the quoted letters are passed over and the result is "/".
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetterOrNumber() || c.isSpace())
            continue;
        return QString(c);
    }
    return {};
}

} // namespace lunivar::platform
