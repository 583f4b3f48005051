// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_system.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace lunivar::ui {

namespace {

// The exit status when the window cannot open.
constexpr int kNoWindowStatus = 1;

QtMessageHandler previousHandler = nullptr;
// Made before the toolkit can fail, so that nothing is allocated once it has.
QByteArray lastLine;

// Writes the last line to standard error as far as it can: the process ends next.
void WriteLastLine() {
    const char* at = lastLine.constData();
    auto left = static_cast<std::size_t>(lastLine.size());
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
}

void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type != QtFatalMsg)
        return;
    WriteLastLine();
    ::_exit(kNoWindowStatus);
}

// Where X11 is the plug-in: asked for, or the toolkit's choice outside a Wayland session.
bool UsesX11(const QString& platform) {
    if (platform.isEmpty())
        return qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland");
    return platform == QLatin1String("xcb");
}

QString Chosen(const QString& option, const char* variable) {
    return option.isNull() ? qEnvironmentVariable(variable) : option;
}

// The last line when the window cannot open, without its end: "<program>: cannot open a
// window: ...". `platform` is the -platform option or else QT_QPA_PLATFORM (empty: the
// toolkit's choice), `display` the -display option or else DISPLAY.
QString NoWindowMessage(const QString& program, const QString& platform, const QString& display) {
    QString what;
    if (UsesX11(platform) && display.isEmpty())
        what = QStringLiteral("no display (set DISPLAY, or use -platform offscreen, or --print)");
    else if (UsesX11(platform))
        what = QStringLiteral("the display \"%1\" cannot be reached (check DISPLAY, or use "
                              "-platform offscreen, or --print)")
                   .arg(display);
    else if (platform.isEmpty() || platform == QLatin1String("wayland"))
        what = QStringLiteral("no Wayland compositor can be reached (check WAYLAND_DISPLAY, or "
                              "use -platform xcb, or -platform offscreen, or --print)");
    else
        what = QStringLiteral("the window-system plug-in \"%1\" did not load (--help-all tells "
                              "of -platform; or use --print)")
                   .arg(platform);
    return program + QStringLiteral(": cannot open a window: ") + what;
}

} // namespace

WindowSystemCheck::WindowSystemCheck(const QString& program, const QString& platformOption,
                                     const QString& displayOption) {
    const QString platform = Chosen(platformOption, "QT_QPA_PLATFORM");
    const QString display = Chosen(displayOption, "DISPLAY");
    lastLine = (NoWindowMessage(program, platform, display) + QLatin1Char('\n')).toLocal8Bit();
    // Without any display the toolkit would only print its own messages, then abort.
    if (UsesX11(platform) && display.isEmpty() &&
        (!platform.isEmpty() || qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty())) {
        WriteLastLine();
        ::_exit(kNoWindowStatus);
    }
    previousHandler = qInstallMessageHandler(EndOnFatal);
    installed_ = true;
}

WindowSystemCheck::~WindowSystemCheck() {
    done();
}

void WindowSystemCheck::done() {
    if (!installed_)
        return;
    qInstallMessageHandler(previousHandler);
    installed_ = false;
}

} // namespace lunivar::ui
