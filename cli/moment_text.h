// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The moment text that --local and --utc take, and each line of many moments.
#pragma once

#include "model/moment.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace lunivar::cli {

// A bad moment text: what() names what is wrong with it.
class EMomentText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes "YYYY-MM-DD hh:mm[:ss[.zzz]]" (or with "T" between date and time), and nothing
// before or after it; gives the moment with the fields the text names. Throws EMomentText
// for any other text or a date or time that does not exist.
model::Moment ParseMomentText(std::string_view text);

} // namespace lunivar::cli
