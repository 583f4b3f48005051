// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a Moon picture file: loaded the way the window loads it, then painted
// into the 100 x 100 box.
#include "platform/picture.h"

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// A private folder for the file. The path goes through the loader as the window builds it,
// with its backslash, but absolute: the fuzzer must not move the current directory under
// libFuzzer, which reads its corpus by relative paths.
struct PictureFile {
    std::filesystem::path onDisk;
    std::string asBuilt;
};

const PictureFile& File() {
    static const PictureFile file = [] {
        const auto folder = std::filesystem::temp_directory_path() /
                            ("lunivar-fuzz-" + std::to_string(::getpid())) / "images";
        std::filesystem::create_directories(folder);
        return PictureFile{folder / "moonphase7.jpg",
                           folder.parent_path().string() + "/images\\moonphase7.jpg"};
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PictureFile& target = File();
    std::FILE* file = std::fopen(target.onDisk.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    try {
        const auto picture =
            lunivar::platform::JpegPicture::LoadFromFile(target.asBuilt, QSize(100, 100));
        QImage box(100, 100, QImage::Format_RGB32);
        box.fill(Qt::black);
        QPainter painter(&box);
        painter.drawImage(0, 0, picture->visiblePart());
    } catch (const lunivar::platform::EPictureError&) {
        // The three load errors are expected answers, not findings.
    }
    return 0;
}
