// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for start-up: a bare Qt window with one label and one 100 x 100 picture,
// the same size as Lunivar's, loading the same JPEG through Qt's own image reader.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.setFixedSize(213, 301);
    QLabel label(QStringLiteral("2461390.1830"), &window);
    label.setGeometry(15, 200, 80, 13);
    QLabel picture(&window);
    picture.setGeometry(92, 173, 100, 100);
    picture.setPixmap(QPixmap(QStringLiteral("images/moonphase29.jpg")));
    window.show();
    return app.exec();
}
