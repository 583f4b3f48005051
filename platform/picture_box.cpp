// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_box.h"

#include "picture.h"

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
    setPicture(JpegPicture::LoadFromFile(pathAsBuilt));
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!picture_)
        return;
    // visiblePart never throws; a picture that fails to decode shows what it got.
    const QImage image = picture_->visiblePart(size());
    if (!image.isNull())
        painter.drawImage(QPoint(0, 0), image);
}

} // namespace lunivar::platform
