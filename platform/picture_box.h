// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The image control: a black box that shows a JPEG picture at its natural size from the
// top-left corner, cut at the box's edges.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

namespace lunivar::platform {

class JpegPicture;

class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // Replaces the shown picture (null shows black) and repaints.
    void setPicture(std::unique_ptr<JpegPicture> picture);
    const JpegPicture* picture() const { return picture_.get(); }

    // Loads the file, decoding what the box shows, and shows it; when loading fails the
    // previous picture stays and the EPictureError propagates.
    void loadFromFile(const std::string& pathAsBuilt);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<JpegPicture> picture_;
};

} // namespace lunivar::platform
