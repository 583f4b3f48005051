// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "icon.h"

#include <array>
#include <string_view>

namespace lunivar::imagegen {
namespace {

// The 16 colours of the classic 4-bit palette, in its usual order, so the icon maps onto it
// exactly.
constexpr std::array<QRgb, 16> kPalette{
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};
constexpr int kBlack = 0;
constexpr int kFuchsia = 13;
constexpr int kWhite = 15;

struct Glyph {
    int Width;
    std::array<std::string_view, 9> Rows; // '#' is a lit pixel
};

// Bold capitals, nine rows high, for the block.
constexpr Glyph kJ{
    5, {".####", "...##", "...##", "...##", "...##", "...##", "##.##", "##.##", ".###."}};
constexpr Glyph kD{
    6, {"####..", "##.##.", "##..##", "##..##", "##..##", "##..##", "##..##", "##.##.", "####.."}};

// 3 x 5 capitals (N needs 4 columns to stay readable) for the bottom line; rows past the fifth
// stay empty.
constexpr Glyph kSmallL{3, {"#..", "#..", "#..", "#..", "###"}};
constexpr Glyph kSmallU{3, {"#.#", "#.#", "#.#", "#.#", "###"}};
constexpr Glyph kSmallN{4, {"#..#", "##.#", "#.##", "#..#", "#..#"}};
constexpr Glyph kSmallI{3, {"###", ".#.", ".#.", ".#.", "###"}};
constexpr Glyph kSmallV{3, {"#.#", "#.#", "#.#", "#.#", ".#."}};
constexpr Glyph kSmallA{3, {".#.", "#.#", "###", "#.#", "#.#"}};
constexpr Glyph kSmallR{3, {"##.", "#.#", "##.", "#.#", "#.#"}};

void Fill(QImage& image, int x0, int y0, int x1, int y1, int index) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            image.setPixel(x, y, static_cast<uint>(index));
        }
    }
}

// Draws the glyph with its top-left at (x, y); returns the x after it and a one-pixel gap.
int Draw(QImage& image, const Glyph& glyph, int x, int y) {
    for (int row = 0; row < static_cast<int>(glyph.Rows.size()); ++row) {
        const std::string_view line = glyph.Rows[static_cast<std::size_t>(row)];
        for (int col = 0; col < static_cast<int>(line.size()); ++col) {
            if (line[static_cast<std::size_t>(col)] == '#') {
                image.setPixel(x + col, y + row, kWhite);
            }
        }
    }
    return x + glyph.Width + 1;
}

} // namespace

QImage MakeIcon() {
    QImage image(32, 32, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(kPalette.begin(), kPalette.end()));
    image.fill(kFuchsia);

    // The black block: rows 2 to 22, the full width less a two-pixel fuchsia frame.
    Fill(image, 2, 2, 29, 22, kBlack);

    // A waning crescent, lit on the left: the outer disc less a disc shifted right and up.
    // Pixel centres decide, which keeps the edge hard.
    for (int y = 4; y <= 20; ++y) {
        for (int x = 3; x <= 16; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const double outer = (cx - 10.0) * (cx - 10.0) + (cy - 12.5) * (cy - 12.5);
            const double inner = (cx - 13.0) * (cx - 13.0) + (cy - 11.5) * (cy - 11.5);
            if (outer <= 7.3 * 7.3 && inner > 6.3 * 6.3) {
                image.setPixel(x, y, kWhite);
            }
        }
    }

    int x = Draw(image, kJ, 16, 8);
    Draw(image, kD, x, 8);

    // "LUNIVAR": 28 columns wide, from column 2 to 29 like the block above it.
    x = 2;
    for (const Glyph* g : {&kSmallL, &kSmallU, &kSmallN, &kSmallI, &kSmallV, &kSmallA, &kSmallR}) {
        x = Draw(image, *g, x, 25);
    }
    return image;
}

} // namespace lunivar::imagegen
