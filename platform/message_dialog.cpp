// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/message_dialog.h"

#include "platform/application.h"
#include "platform/placement.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace lunivar::platform {

QMessageBox* CreateMessageDialog(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, Application::Title(), text, QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void ShowMessage(const QString& text) {
    QMessageBox* box = CreateMessageDialog(text);
    box->adjustSize();
    // Centred on the screen that shows the active window; that window, framed by the same
    // window manager, lends the dialog its frame before the dialog is shown.
    QWidget* active = QApplication::activeWindow();
    const QScreen* screen =
        active && active->screen() ? active->screen() : QGuiApplication::primaryScreen();
    if (screen)
        box->move(CentredOver(screen->geometry(), FramedSize(*box, active)));
    box->exec();
}

} // namespace lunivar::platform
