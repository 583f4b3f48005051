// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The named colours and the pixel-sized fonts of the windows' layouts.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace lunivar::ui::look {

inline const QColor Fuchsia(255, 0, 255);
inline const QColor Aqua(0, 255, 255);
inline const QColor Red(255, 0, 0);
inline const QColor White(255, 255, 255);
inline const QColor Black(0, 0, 0);

// Sizes in pixels at 96 dpi: Qt scales them with the screen's device pixel ratio.
inline QFont PixelFont(const QString& family, int pixelSize, bool bold) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

inline QFont SansSerif(bool bold = false) {
    return PixelFont(QStringLiteral("MS Sans Serif"), 11, bold);
}

inline QFont Arial(bool bold = false) {
    return PixelFont(QStringLiteral("Arial"), 11, bold);
}

inline QFont ArialNarrowBold(int pixelSize = 11) {
    return PixelFont(QStringLiteral("Arial Narrow"), pixelSize, true);
}

} // namespace lunivar::ui::look
