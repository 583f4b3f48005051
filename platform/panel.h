// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A panel: an outer and an inner bevel around a plain area; by default the outer raised and
// the inner lowered, 2 pixels each.
#pragma once

#include <QColor>
#include <QWidget>

namespace lunivar::platform {

class Panel : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { Raised, Lowered };

    explicit Panel(QWidget* parent = nullptr);

    void setBevels(Bevel outer, Bevel inner, int width);

    // The area's colour; the bevels use the palette's light and dark shades.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel outer_ = Bevel::Raised;
    Bevel inner_ = Bevel::Lowered;
    int bevelWidth_ = 2;
};

} // namespace lunivar::platform
