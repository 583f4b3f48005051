// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the two faces meet: the command line answers without a display, or the window opens.
#include "cli/command_line.h"
#include "cli/fd_output.h"
#include "platform/application.h"
#include "ui/about_box.h"
#include "ui/form1.h"
#include "ui/product.h"
#include "ui/window_system.h"

#include <QCoreApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    lunivar::cli::GuardStandardStreams();
    QCoreApplication::setApplicationVersion(lunivar::ui::VersionNumber());
    lunivar::cli::CommandLine commandLine;
    const lunivar::cli::Request request = commandLine.read(lunivar::cli::ArgumentsOf(argc, argv));
    if (request != lunivar::cli::Request::OpenWindow) {
        // No display is needed for what is not the window.
        const QCoreApplication core(argc, argv);
        return lunivar::cli::AnswerWithoutWindow(commandLine, request);
    }

    lunivar::ui::WindowSystemCheck windowSystem(commandLine.invokedName(),
                                                commandLine.toolkitOption("platform"),
                                                commandLine.toolkitOption("display"));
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
