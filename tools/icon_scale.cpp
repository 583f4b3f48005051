// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Scales the pixel-art program icon up by a whole factor, nearest neighbour, so that its
// pixels stay sharp at launcher sizes. Usage: lunivar_iconscale <in.png> <factor> <out.png>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <in.png> <factor> <out.png>\n", argv[0]);
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    const int factor = std::atoi(argv[2]);
    if (icon.isNull() || factor < 1) {
        std::fprintf(stderr, "cannot read %s or bad factor %s\n", argv[1], argv[2]);
        return 1;
    }
    const QImage scaled =
        icon.convertToFormat(QImage::Format_ARGB32)
            .scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return scaled.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
