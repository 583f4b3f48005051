// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The simple message dialog: the application title as caption, no icon, one OK button that
// Enter and Escape also close, centred on the screen.
#pragma once

#include <QString>

class QMessageBox;

namespace lunivar::platform {

// Shows the text modally and returns when the dialog has closed.
void ShowMessage(const QString& text);

// Builds the dialog without showing it (tests look at it).
QMessageBox* CreateMessageDialog(const QString& text);

} // namespace lunivar::platform
