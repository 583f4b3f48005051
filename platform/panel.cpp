// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/panel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace lunivar::platform {

Panel::Panel(QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
}

void Panel::setColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void Panel::setBevels(Bevel outer, Bevel inner, int width) {
    outer_ = outer;
    inner_ = inner;
    bevelWidth_ = width;
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    // Qt's own shaded panel: light on the top and left of a raised bevel, dark on the
    // bottom and right, the other way round for a lowered one.
    QPainter painter(this);
    const int w = bevelWidth_;
    qDrawShadePanel(&painter, rect(), palette(), outer_ == Bevel::Lowered, w);
    qDrawShadePanel(&painter, rect().adjusted(w, w, -w, -w), palette(), inner_ == Bevel::Lowered,
                    w);
}

} // namespace lunivar::platform
