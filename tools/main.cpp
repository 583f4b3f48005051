// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Regenerates the moon pictures, the initial moon picture and the program icon.
// Usage: lunivar_imagegen <repository root>

#include "generate.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <output root>\n";
        return 2;
    }
    try {
        const auto files = lunivar::imagegen::GenerateAll();
        lunivar::imagegen::WriteAll(argv[1], files);
        std::cout << "wrote " << files.size() << " files under " << argv[1] << '\n';
    } catch (const std::exception& e) {
        std::cerr << "lunivar_imagegen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
