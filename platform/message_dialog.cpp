#include "platform/message_dialog.h"

#include "platform/application.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace lunivar::platform {

QMessageBox* CreateMessageDialog(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, Application::title(), text, QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void ShowMessage(const QString& text) {
    QMessageBox* box = CreateMessageDialog(text);
    box->adjustSize();
    // Centred on the screen that shows the active window, raised to 0 if negative.
    QScreen* screen = QGuiApplication::primaryScreen();
    QWidget* active = QApplication::activeWindow();
    if (active && active->screen())
        screen = active->screen();
    if (screen) {
        const QRect area = screen->geometry();
        // The dialog has no frame before it is shown; the active window's, drawn by the same
        // window manager, stands in for it.
        QSize size = box->sizeHint();
        if (active)
            size += active->frameGeometry().size() - active->size();
        box->move(area.left() + std::max(0, (area.width() - size.width()) / 2),
                  area.top() + std::max(0, (area.height() - size.height()) / 2));
    }
    box->exec();
}

} // namespace lunivar::platform
