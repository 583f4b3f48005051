// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/line_writer.h"

#include <algorithm>

namespace lunivar::cli {

void LineWriter::grow(std::size_t size) {
    const auto written = static_cast<std::size_t>(at_ - out_.data());
    out_.resize(std::max(2 * out_.size(), written + size));
    at_ = out_.data() + written;
    end_ = out_.data() + out_.size();
}

} // namespace lunivar::cli
