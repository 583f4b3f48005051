// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jpeg_io.h"

#include <filesystem>
#include <vector>

namespace lunivar::imagegen {

inline constexpr int kMoonSize = 100;

struct GeneratedFile {
    std::filesystem::path RelativePath; // from the repository root
    Bytes Contents;
};

// Every picture the program ships, in memory: the 59 phases, the initial moon, the icon.
std::vector<GeneratedFile> GenerateAll();

// Writes the files under root, creating the folders they need.
void WriteAll(const std::filesystem::path& root, const std::vector<GeneratedFile>& files);

} // namespace lunivar::imagegen
