// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/application.h"
#include "ui/about_box.h"
#include "ui/command_line.h"
#include "ui/fd_output.h"
#include "ui/form1.h"
#include "ui/product.h"
#include "ui/window_system.h"

#include <QCoreApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    lunivar::ui::GuardStandardStreams();
    QCoreApplication::setApplicationVersion(lunivar::ui::VersionNumber());
    lunivar::ui::CommandLine commandLine;
    const lunivar::ui::Request request = commandLine.read(lunivar::ui::ArgumentsOf(argc, argv));
    if (request != lunivar::ui::Request::OpenWindow) {
        // No display is needed for what is not the window.
        const QCoreApplication core(argc, argv);
        return lunivar::ui::AnswerWithoutWindow(commandLine, request);
    }

    lunivar::ui::WindowSystemCheck windowSystem(commandLine);
    lunivar::platform::Application app(argc, argv);
    windowSystem.done();
    lunivar::platform::Application::SetTitle(lunivar::ui::ProgramTitle());
    lunivar::platform::Application::SetProgramIcon(QIcon(QStringLiteral(":/lunivar.png")));
    // Wayland has no window icons: the desktop finds the launcher, and its icon, by this id.
    lunivar::platform::Application::setDesktopFileName(QStringLiteral("org.lunivar.Lunivar"));

    lunivar::ui::TForm1 form;
    lunivar::ui::Form1 = &form;
    // The about box is built when "About" is first clicked (EnsureAboutBox).

    form.placeCentred();
    form.show();
    // Showing activates the window, also on a display without a window manager.
    form.activateWindow();
    const int code = app.exec();
    lunivar::ui::AboutBox = nullptr;
    lunivar::ui::Form1 = nullptr;
    return code;
}
