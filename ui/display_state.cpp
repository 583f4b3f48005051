// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/display_state.h"

namespace lunivar::ui {

TDisplayState DisplayState;

} // namespace lunivar::ui
