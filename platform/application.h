// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: title, icon, tool tips, and the message loop's error box.
#pragma once

#include <QApplication>
#include <QPointer>

#include <exception>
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
    static void setTitle(const QString& title);
    static QString title();
    static void setProgramIcon(const QIcon& icon);

    // Dispatches one event; an exception that leaves its handler is shown, not propagated.
    bool notify(QObject* receiver, QEvent* event) override;

    // Takes an error message; gives the box's text: a full stop appended when the message
    // is not empty and its last character sorts after "." (UTF-16 code unit order, which
    // agrees with byte order for every ASCII ending and puts any other ending after ".").
    static QString ErrorBoxText(const QString& message);

    // Replaces the presenter (tests capture the text); an empty function restores the box.
    static void setErrorPresenter(ErrorPresenter presenter);

    // The message loop's error display: cancels mouse capture, then presents the text.
    void showException(const QString& message);

    // The real box: caption the title, the critical icon, one OK; modal for the application.
    static void showErrorBox(const QString& text);

    // Wraps a handler for connect(): an exception it throws goes to the error display right
    // there. notify() catches too, but only after the exception has unwound through
    // QtWidgets' frames, which are built without exception cleanups: their locals are never
    // destroyed (LeakSanitizer sees the leaked mouse-event copies).
    //
    // A guarded handler that runs inside another one (a signal that the outer handler's own
    // call raised) keeps its failure instead: the outer handler calls RethrowNestedFailure()
    // once that call has returned, so the failure leaves the whole chain of handlers and is
    // shown once, as if no Qt frame stood in between.
    template <typename Handler>
    static auto Guarded(Handler handler) {
        return [handler = std::move(handler)]() {
            const HandlerScope scope;
            try {
                handler();
            } catch (...) {
                if (scope.nested()) {
                    KeepNestedFailure(std::current_exception());
                    return;
                }
                DiscardNestedFailure(); // the failure that left the chain is shown instead
                ShowCurrentException();
                return;
            }
            if (!scope.nested())
                ShowUnclaimedNestedFailure();
        };
    }

    // Rethrows, once, the failure of a nested guarded handler.
    static void RethrowNestedFailure();

    // Shows the exception being handled, through the running Application's error display.
    static void ShowCurrentException();

private:
    // Counts the guarded handlers running, one inside the other.
    class HandlerScope {
    public:
        HandlerScope() noexcept;
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;
        bool nested() const noexcept { return nested_; }

    private:
        bool nested_;
    };

    static void KeepNestedFailure(std::exception_ptr failure) noexcept;
    static void DiscardNestedFailure() noexcept;
    // A nested failure that its outer handler never rethrew is still shown.
    static void ShowUnclaimedNestedFailure();

    void cancelMouseCapture();

    QPointer<QWidget> pressedWidget_; // receives the implicit capture of a held button
    Qt::MouseButton pressedButton_ = Qt::NoButton;
};

} // namespace lunivar::platform
