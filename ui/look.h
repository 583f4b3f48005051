// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The named colours, the pixel-sized fonts and the labels of the windows' layouts.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace lunivar::platform {
class Label;
}

namespace lunivar::ui::look {

inline const QColor kFuchsia(255, 0, 255);
inline const QColor kAqua(0, 255, 255);
inline const QColor kRed(255, 0, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kBlack(0, 0, 0);

// Sizes in pixels at 96 dpi: Qt scales them with the screen's device pixel ratio.
inline QFont PixelFont(const QString& family, int pixelSize, bool bold) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The windows' small sans-serif face is not installed on Linux, and fontconfig would fall
// back to a much wider one for it: Qt takes the first installed face of this list instead,
// each of the same metrics. (fontconfig itself maps Arial and Arial Narrow to Liberation.)
inline void SubstituteMissingFonts() {
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")});
}

inline QFont SansSerif(bool bold = false) {
    // Before the first font of the family is made, that is before any is resolved.
    [[maybe_unused]] static const bool substituted = (SubstituteMissingFonts(), true);
    return PixelFont(QStringLiteral("MS Sans Serif"), 11, bold);
}

inline QFont Arial(bool bold = false) {
    return PixelFont(QStringLiteral("Arial"), 11, bold);
}

inline QFont ArialNarrowBold(int pixelSize = 11) {
    return PixelFont(QStringLiteral("Arial Narrow"), pixelSize, true);
}

// A label with `text` in `font` and `textColor` on `background`, at `geometry`; an empty
// geometry's label is sized to its text at the geometry's top left corner.
platform::Label* CreateLabel(QWidget* parent, const QString& text, const QRect& geometry,
                             const QFont& font, const QColor& textColor, const QColor& background,
                             const QString& hint = QString());

} // namespace lunivar::ui::look
