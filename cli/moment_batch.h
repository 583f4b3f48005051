// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Many moments from standard input: `--print --local -` and `--print --utc -`.
#pragma once

#include "model/change_cycle.h"

namespace lunivar::cli {

class FdOutput;
struct StartUp;

// Reads moments from `in`, one a line (ended by LF or CRLF; a last line without an end
// counts), each answered as a single --print with that moment typed into the picker of
// `changed` right after `startUp`. Writes one line to `out` for each input line: a JSON
// object, or a tab-separated row under a header line; for a line without an answer its
// number and what is wrong, also on `err`. Output is written in blocks, and whenever no
// more input is ready, so that answers follow input that comes slowly. Memory does not
// grow with the input. Gives 0, 1 when some moment is beyond the pickers' range, 2 when
// some line is not a moment, or kIoErrorStatus when reading fails; it stops early when
// writing to `out` fails.
int PrintMoments(const StartUp& startUp, model::PickerRole changed, bool json, int in,
                 FdOutput& out, FdOutput& err);

} // namespace lunivar::cli
