// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include <QIcon>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace lunivar::platform {

namespace {

Application::ErrorPresenter& Presenter() {
    static Application::ErrorPresenter presenter;
    return presenter;
}

QString& StoredTitle() {
    static QString title;
    return title;
}

} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {
    // Qt shows tool tips for every widget that has one; nothing here turns them off.
}

void Application::SetTitle(const QString& title) {
    StoredTitle() = title;
    // Only the name, not the display name: Qt would append a display name to the caption of
    // every other window.
    setApplicationName(title);
}

QString Application::Title() {
    return StoredTitle();
}

void Application::SetProgramIcon(const QIcon& icon) {
    setWindowIcon(icon);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Remember who holds the implicit capture of a pressed button, so that a failure can
    // end it (a held scroll-bar arrow otherwise keeps repeating into the failure).
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (auto* widget = qobject_cast<QWidget*>(receiver)) {
            pressedWidget_ = widget;
            pressedButton_ = static_cast<QMouseEvent*>(event)->button();
        }
    }
    try {
        const bool handled = QApplication::notify(receiver, event);
        if (type == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            pressedWidget_ = nullptr;
        return handled;
    } catch (...) {
        ShowCurrentException();
    }
    // The handler ran and failed: the event is used up and goes to no one else.
    return true;
}

void Application::ShowCurrentException() {
    QString message;
    try {
        throw;
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    if (auto* app = qobject_cast<Application*>(QCoreApplication::instance()))
        app->showException(message);
    else
        ShowErrorBox(ErrorBoxText(message));
}

QString Application::ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void Application::SetErrorPresenter(ErrorPresenter presenter) {
    Presenter() = std::move(presenter);
}

void Application::showException(const QString& message) {
    cancelMouseCapture();
    const QString text = ErrorBoxText(message);
    if (Presenter())
        Presenter()(text);
    else
        ShowErrorBox(text);
}

void Application::ShowErrorBox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok);
    box.exec();
}

void Application::cancelMouseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // A release tells the pressed widget that the button is up: a scroll bar stops its
    // auto-repeat. It lands outside the widget so that a button is not clicked by it. The
    // widget's own failure here is not news.
    if (QPointer<QWidget> widget = std::exchange(pressedWidget_, nullptr)) {
        const QPointF outside(-1.0, -1.0);
        QMouseEvent release(QEvent::MouseButtonRelease, outside, widget->mapToGlobal(outside),
                            pressedButton_, Qt::NoButton, Qt::NoModifier);
        try {
            QApplication::notify(widget, &release);
        } catch (...) {
        }
    }
}

} // namespace lunivar::platform
