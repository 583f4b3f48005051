// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look.h"

#include "platform/label.h"

namespace lunivar::ui::look {

platform::Label* CreateLabel(QWidget* parent, const QString& text, const QRect& geometry,
                             const QFont& font, const QColor& textColor, const QColor& background,
                             const QString& hint) {
    // A non-null parent owns the label and deletes it; with a null parent that falls to the
    // caller.
    auto* label = new platform::Label(text, parent);
    label->setGeometry(geometry);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, textColor);
    p.setColor(QPalette::Window, background);
    label->setPalette(p);
    label->setToolTip(hint);
    // Must follow setFont, since the text is measured in that font. Either side being zero or less
    // makes a QRect empty, so 120 by 0 loses its width too.
    if (geometry.isEmpty())
        label->adjustSize();
    return label;
}

} // namespace lunivar::ui::look
