// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// When the window cannot open: the toolkit ends a program whose window-system plug-in does
// not load with a fatal message and an abort (a core dump where they are enabled). The
// program ends instead with status 1 and, as the last line on standard error, what failed
// and the ways out.
#pragma once

class QString;

namespace lunivar::ui {

// For the window only, from before the application object is created until done(). The
// constructor ends the program at once when X11 is to be used and no display is named at
// all; until done(), a fatal message of the toolkit ends it as above.
class WindowSystemCheck {
public:
    // Takes the program's name and the -platform and -display options given (null when not
    // given, then the environment's choice stands).
    WindowSystemCheck(const QString& program, const QString& platformOption,
                      const QString& displayOption);
    ~WindowSystemCheck();
    WindowSystemCheck(const WindowSystemCheck&) = delete;
    WindowSystemCheck& operator=(const WindowSystemCheck&) = delete;

    // The application object exists: its plug-in has loaded.
    void done();

private:
    bool installed_ = false;
};

} // namespace lunivar::ui
