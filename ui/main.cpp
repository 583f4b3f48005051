// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/application.h"
#include "ui/about_box.h"
#include "ui/form1.h"
#include "ui/product.h"

#include <QIcon>

int main(int argc, char* argv[]) {
    lunivar::platform::Application app(argc, argv);
    lunivar::platform::Application::setTitle(lunivar::ui::ProgramTitle());
    lunivar::platform::Application::setProgramIcon(QIcon(QStringLiteral(":/lunivar.png")));

    lunivar::ui::TForm1 form;
    lunivar::ui::Form1 = &form;
    lunivar::ui::TAboutBox about(&form);
    lunivar::ui::AboutBox = &about;

    form.placeCentred();
    form.show();
    // Showing activates the window, also on a display without a window manager.
    form.activateWindow();
    const int code = app.exec();
    lunivar::ui::AboutBox = nullptr;
    lunivar::ui::Form1 = nullptr;
    return code;
}
