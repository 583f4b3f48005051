// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_box.h"

#include "picture/picture.h"

#include <QPainter>

namespace lunivar::platform {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent) {
    // The whole box is painted every time: nothing behind it needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() = default;

void PictureBox::setPicture(std::unique_ptr<JpegPicture> picture) {
    picture_ = std::move(picture);
    update();
}

void PictureBox::loadFromFile(const std::string& pathAsBuilt) {
    setPicture(JpegPicture::LoadFromFile(pathAsBuilt, size()));
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!picture_)
        return;
    // Decoded when it was loaded, for a box of this size: painting only draws it.
    painter.drawImage(QPoint(0, 0), picture_->visiblePart());
}

} // namespace lunivar::platform
