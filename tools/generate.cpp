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

// The writer fills data through buffer, which only points to it, so data is declared first and
// outlives both.
Bytes EncodePng(const QImage& image) {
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

std::vector<GeneratedFile> GenerateAll() {
    const MoonRenderer renderer(kMoonSize);
    std::vector<GeneratedFile> files;
    for (int k = 0; k < kPhaseCount; ++k) {
        // Both ends are included: with 59 phases the divisor is 58, so k = 0 gives 0.0, k = 29
        // gives 0.5 and k = 58 gives 1.0. The cast keeps the division from truncating to whole
        // numbers.
        const double phase = static_cast<double>(k) / (kPhaseCount - 1);
        files.push_back(
            {std::filesystem::path("images") / ("moonphase" + std::to_string(k) + ".jpg"),
             EncodeJpeg(renderer.render(phase), kPhaseQuality)});
    }
    // The same phase as picture 29 of the loop, encoded again at its own quality.
    files.push_back({std::filesystem::path("ui") / "resources" / "initial_moon.jpg",
                     EncodeJpeg(renderer.render(0.5), kInitialMoonQuality)});
    files.push_back(
        {std::filesystem::path("ui") / "resources" / "lunivar.png", EncodePng(MakeIcon())});
    return files;
}

// Files are replaced one by one in the given order; the first failure throws and leaves those
// already written in place.
void WriteAll(const std::filesystem::path& root, const std::vector<GeneratedFile>& files) {
    for (const GeneratedFile& file : files) {
        const std::filesystem::path target = root / file.RelativePath;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.Contents.data()),
                  static_cast<std::streamsize>(file.Contents.size()));
        // Closing flushes what the stream still buffers, so the test after it catches a failed
        // open, write or flush alike; testing earlier could miss a full disk.
        out.close();
        if (!out) {
            throw std::runtime_error("cannot write " + target.string());
        }
    }
}

} // namespace lunivar::imagegen
