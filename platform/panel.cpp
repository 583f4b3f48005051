// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/panel.h"

#include <QPainter>

namespace lunivar::platform {
namespace {

// One bevel ring `width` pixels wide inside `outer`: `topLeft` on the top and left edges,
// `bottomRight` on the others.
void DrawBevel(QPainter& painter, QRect outer, int width, const QColor& topLeft,
               const QColor& bottomRight) {
    for (int i = 0; i < width; ++i) {
        const QRect r = outer.adjusted(i, i, -i, -i);
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight() - QPoint(1, 0));
        painter.drawLine(r.topLeft(), r.bottomLeft() - QPoint(0, 1));
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}

} // namespace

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
    QPainter painter(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const int w = bevelWidth_;
    const auto draw = [&](QRect r, Bevel bevel) {
        if (bevel == Bevel::Raised)
            DrawBevel(painter, r, w, light, dark);
        else
            DrawBevel(painter, r, w, dark, light);
    };
    draw(rect(), outer_);
    draw(rect().adjusted(w, w, -w, -w), inner_);
}

} // namespace lunivar::platform
