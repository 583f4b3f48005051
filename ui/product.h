// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that name the product on screen, all made from the build's name and version.
#pragma once

#include <QString>

namespace lunivar::ui {

// "Lunivar": the about box's product line.
QString ProductName();

// "Version 2.0": the about box's version line.
QString VersionText();

// "2.0.1", the whole version: what --version tells.
QString VersionNumber();

// "Lunivar V2.0": the main window's caption and, handed to the application object at
// start-up, the caption of every message box.
QString ProgramTitle();

} // namespace lunivar::ui
