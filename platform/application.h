// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: title, icon, tool tips, and the message loop's error box.
#pragma once

#include <QApplication>
#include <QPointer>

#include <functional>
#include <utility>

class QIcon;

namespace lunivar::platform {

class Application : public QApplication {
    Q_OBJECT

public:
    // What shows an error text; the default is the modal error box.
    using ErrorPresenter = std::function<void(const QString& text)>;

    Application(int& argc, char** argv);

    // The application title, given by the program: the caption of every message box and
    // the application name.
    static void SetTitle(const QString& title);
    static QString Title();
    static void SetProgramIcon(const QIcon& icon);

    // Dispatches one event; an exception that leaves its handler is shown, not propagated.
    bool notify(QObject* receiver, QEvent* event) override;

    // Takes an error message; gives the box's text: a full stop appended when the message
    // is not empty and its last character sorts after "." (UTF-16 code unit order, which
    // agrees with byte order for every ASCII ending and puts any other ending after ".").
    static QString ErrorBoxText(const QString& message);

    // Replaces the presenter (tests capture the text); an empty function restores the box.
    static void SetErrorPresenter(ErrorPresenter presenter);

    // The message loop's error display: cancels mouse capture, then presents the text.
    void showException(const QString& message);

    // The real box: caption the title, the critical icon, one OK; modal for the application.
    static void ShowErrorBox(const QString& text);

    // Wraps a handler for connect(): an exception it throws goes to the error display right
    // there, the one place where our handlers are entered. notify() catches too, but only
    // after the exception has unwound through QtWidgets' frames, which are built without
    // exception cleanups: their locals are never destroyed. Handlers therefore call one
    // another directly, never through a signal they raise themselves.
    template <typename Handler>
    static auto Guarded(Handler handler) {
        return [handler = std::move(handler)]() {
            try {
                handler();
            } catch (...) {
                ShowCurrentException();
            }
        };
    }

    // Shows the exception being handled, through the running Application's error display.
    static void ShowCurrentException();

private:
    void cancelMouseCapture();

    QPointer<QWidget> pressedWidget_; // receives the implicit capture of a held button
    Qt::MouseButton pressedButton_ = Qt::NoButton;
};

} // namespace lunivar::platform
