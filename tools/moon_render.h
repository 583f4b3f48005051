// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jpeg_io.h"

#include <vector>

namespace lunivar::imagegen {

// The near side of the Moon, north up, as a lit sphere on black. The surface (albedo and small
// slopes) depends only on the picture size, so it is built once and relit for every phase.
class MoonRenderer {
public:
    // size: the square picture's edge in pixels; the disc leaves a small black margin.
    explicit MoonRenderer(int size);

    // phase: the fraction of a lunation since new moon, 0 to 1; 0.5 is full.
    RgbImage render(double phase) const;

private:
    struct Sample {
        double X, Y, Z;    // the sphere's surface normal; z points at the viewer
        double Nx, Ny, Nz; // that normal tilted by crater slopes
        double Albedo;
        bool OnDisc;
    };

    int size_;
    int samplesPerPixel_; // per axis
    // One entry per subsample, row-major over the whole picture.
    std::vector<Sample> samples_;
};

} // namespace lunivar::imagegen
