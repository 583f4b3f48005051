// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "generate.h"

#include "calendar/moon.h"
#include "icon.h"
#include "moon_render.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <fstream>
#include <stdexcept>
#include <string>

namespace lunivar::imagegen {
namespace {

// Small files, still clean round the terminator.
constexpr int kPhaseQuality = 85;
// Chosen so the initial picture comes out at about 3.4 kB.
constexpr int kInitialMoonQuality = 87;

Bytes encodePng(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        throw std::runtime_error("PNG encoding failed: " + writer.errorString().toStdString());
    }
    return Bytes(data.begin(), data.end());
}

} // namespace

std::vector<GeneratedFile> generateAll() {
    const MoonRenderer renderer(kMoonSize);
    std::vector<GeneratedFile> files;
    for (int k = 0; k < PhaseCount; ++k) {
        const double phase = static_cast<double>(k) / (PhaseCount - 1);
        files.push_back(
            {std::filesystem::path("images") / ("moonphase" + std::to_string(k) + ".jpg"),
             encodeJpeg(renderer.render(phase), kPhaseQuality)});
    }
    files.push_back({std::filesystem::path("ui") / "resources" / "initial_moon.jpg",
                     encodeJpeg(renderer.render(0.5), kInitialMoonQuality)});
    files.push_back(
        {std::filesystem::path("ui") / "resources" / "lunivar.png", encodePng(makeIcon())});
    return files;
}

void writeAll(const std::filesystem::path& root, const std::vector<GeneratedFile>& files) {
    for (const GeneratedFile& file : files) {
        const std::filesystem::path target = root / file.relativePath;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()),
                  static_cast<std::streamsize>(file.bytes.size()));
        out.close();
        if (!out) {
            throw std::runtime_error("cannot write " + target.string());
        }
    }
}

} // namespace lunivar::imagegen
