// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moon_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace lunivar::imagegen {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

struct Vec3 {
    double X = 0, Y = 0, Z = 0;
};

Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
Vec3 operator*(double k, Vec3 a) {
    return {k * a.X, k * a.Y, k * a.Z};
}
double Dot(Vec3 a, Vec3 b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
Vec3 Normalized(Vec3 a) {
    return (1.0 / std::sqrt(Dot(a, a))) * a;
}

// Viewer frame: x to the right (lunar east, towards Mare Crisium), y north, z at the Earth.
// Libration is ignored: the disc's centre is latitude 0, longitude 0.
Vec3 FromSelenographic(double latDeg, double lonDeg) {
    const double lat = latDeg * kDeg;
    const double lon = lonDeg * kDeg;
    return {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
}

double AngleBetween(Vec3 a, Vec3 b) {
    return std::acos(std::clamp(Dot(a, b), -1.0, 1.0));
}

double Smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double Mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// A fixed integer hash, so the surface is the same on every run and every machine.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t seed) {
    std::uint32_t h = seed ^ 0x9e3779b9u;
    for (std::uint32_t v : {a, b, c}) {
        h ^= v * 0x85ebca6bu;
        h = (h << 13) | (h >> 19);
        h = h * 5u + 0xe6546b64u;
    }
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

double Lattice(int ix, int iy, int iz, std::uint32_t seed) {
    return Hash(static_cast<std::uint32_t>(ix), static_cast<std::uint32_t>(iy),
                static_cast<std::uint32_t>(iz), seed) /
           4294967296.0;
}

// Value noise in [0, 1) on a unit lattice, smoothly interpolated.
double ValueNoise(Vec3 p, std::uint32_t seed) {
    const double fx = std::floor(p.X), fy = std::floor(p.Y), fz = std::floor(p.Z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    const double tx = Smoothstep(0, 1, p.X - fx);
    const double ty = Smoothstep(0, 1, p.Y - fy);
    const double tz = Smoothstep(0, 1, p.Z - fz);
    auto at = [&](int dx, int dy, int dz) {
        return Lattice(ix + dx, iy + dy, iz + dz, seed);
    };
    const double x00 = Mix(at(0, 0, 0), at(1, 0, 0), tx);
    const double x10 = Mix(at(0, 1, 0), at(1, 1, 0), tx);
    const double x01 = Mix(at(0, 0, 1), at(1, 0, 1), tx);
    const double x11 = Mix(at(0, 1, 1), at(1, 1, 1), tx);
    return Mix(Mix(x00, x10, ty), Mix(x01, x11, ty), tz);
}

// Fractal noise in [0, 1): octaves of value noise, each twice as fine and half as strong.
double Fbm(Vec3 p, double frequency, int octaves, std::uint32_t seed) {
    double sum = 0, weight = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * ValueNoise(frequency * p, seed + static_cast<std::uint32_t>(i));
        total += weight;
        weight *= 0.5;
        frequency *= 2.0;
    }
    return sum / total;
}

// A deterministic stream of doubles in [0, 1) (splitmix64).
class Stream {
public:
    explicit Stream(std::uint64_t seed)
        : state_(seed) {}
    double next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / 9007199254740992.0;
    }

private:
    std::uint64_t state_;
};

// A mare as a soft round patch; several patches make the irregular ones.
struct MarePatch {
    double Lat, Lon, RadiusDeg;
};

// Approximate centres and sizes of the near side's maria (degrees).
constexpr std::array kMaria{
    // Oceanus Procellarum, the wide western plain
    MarePatch{22, -57, 18},
    MarePatch{6, -50, 15},
    MarePatch{36, -47, 12},
    MarePatch{-6, -57, 10},
    MarePatch{13, -38, 10},
    MarePatch{-8, -40, 8},
    MarePatch{45, -42, 7},
    // Imbrium, with Sinus Iridum on its north-west shore
    MarePatch{34, -16, 16},
    MarePatch{44, -31, 6},
    MarePatch{27, -30, 9},
    MarePatch{22, -5, 6},
    // Mare Insularum, Cognitum, Nubium, Humorum
    MarePatch{8, -25, 9},
    MarePatch{-10, -23, 7},
    MarePatch{-20, -16, 10},
    MarePatch{-17, -27, 6},
    MarePatch{-24, -39, 6.5},
    // Frigoris: a band at 55 degrees north
    MarePatch{54, -38, 5},
    MarePatch{57, -24, 5},
    MarePatch{57, -10, 5},
    MarePatch{57, 4, 5},
    MarePatch{56, 18, 4.5},
    MarePatch{55, 31, 4},
    // Serenitatis, Vaporum, Sinus Medii
    MarePatch{28, 17.5, 11},
    MarePatch{14, 4, 5},
    MarePatch{19, 9, 4.5},
    MarePatch{2, 1, 3},
    // Tranquillitatis and its lobes, Sinus Asperitatis towards Nectaris
    MarePatch{8.5, 30, 12.5},
    MarePatch{18, 25, 6},
    MarePatch{15, 38, 6},
    MarePatch{-3, 26, 6},
    // Crisium, Fecunditatis, Nectaris
    MarePatch{17, 59, 8.5},
    MarePatch{-4, 51, 9},
    MarePatch{-13, 52, 7},
    MarePatch{1, 42, 4},
    MarePatch{-15.2, 35.5, 5.5},
};

struct Crater {
    Vec3 Centre;
    double Radius;    // radians
    double Depth;     // height drop per radius; the slopes scale with it
    double FloorTone; // albedo factor of the floor (dark lava floors < 1)
    double Halo;      // extra brightness of fresh ejecta around the rim
    double Rays;      // strength of a ray system
    std::uint32_t Seed;
};

Crater Named(double lat, double lon, double diameterKm, double floorTone, double halo, double rays,
             std::uint32_t seed) {
    constexpr double kKmPerRadian = 1737.4;
    return {FromSelenographic(lat, lon),
            diameterKm / 2.0 / kKmPerRadian,
            0.22,
            floorTone,
            halo,
            rays,
            seed};
}

std::vector<Crater> Craters() {
    std::vector<Crater> list{
        Named(-43.3, -11.2, 86, 1.05, 0.55, 0.55, 1), // Tycho
        Named(9.6, -20.1, 93, 1.0, 0.45, 0.35, 2),    // Copernicus
        Named(8.1, -38.0, 31, 1.1, 0.55, 0.25, 3),    // Kepler
        Named(23.7, -47.4, 40, 1.4, 0.9, 0.15, 4),    // Aristarchus
        Named(16.1, 46.8, 28, 1.2, 0.6, 0.2, 5),      // Proclus
        Named(51.6, -9.4, 101, 0.6, 0, 0, 6),         // Plato
        Named(-5.2, -68.6, 173, 0.55, 0, 0, 7),       // Grimaldi
        Named(29.7, -4.0, 83, 0.75, 0, 0, 8),         // Archimedes
        Named(-58.4, -14.4, 225, 0.95, 0, 0, 9),      // Clavius
        Named(-9.3, -1.9, 153, 0.9, 0, 0, 10),        // Ptolemaeus
        Named(-13.4, -3.2, 108, 0.95, 0, 0, 11),      // Alphonsus
        Named(-18.2, -1.9, 96, 1.0, 0, 0, 12),        // Arzachel
        Named(-11.4, 26.4, 100, 1.0, 0.15, 0, 13),    // Theophilus
        Named(-13.2, 24.0, 98, 1.0, 0, 0, 14),        // Cyrillus
        Named(-18.1, 23.4, 100, 1.0, 0, 0, 15),       // Catharina
        Named(-8.9, 61.0, 132, 1.0, 0.1, 0, 16),      // Langrenus
        Named(-25.3, 60.4, 177, 0.95, 0, 0, 17),      // Petavius
        Named(-50.0, -6.2, 194, 1.0, 0, 0, 18),       // Maginus
        Named(-49.5, -21.7, 157, 1.0, 0, 0, 19),      // Longomontanus
        Named(14.5, -11.3, 58, 1.0, 0.1, 0, 20),      // Eratosthenes
        Named(-17.6, -40.1, 110, 0.85, 0, 0, 21),     // Gassendi
        Named(46.7, 39.1, 90, 0.95, 0, 0, 22),        // Atlas
    };
    // Unnamed craters: crowded in the highlands, scarcer on the younger maria (the caller
    // drops most of those that land on a mare).
    Stream stream(0x4c756e69766172ull);
    for (std::uint32_t i = 0; i < 420; ++i) {
        const double u = stream.next();
        const double v = stream.next();
        const double w = stream.next();
        // Uniform on the visible hemisphere, not crowding the limb where they would be slivers.
        const double z = 0.12 + 0.88 * u;
        const double ring = std::sqrt(1.0 - z * z);
        const double azimuth = 2.0 * kPi * v;
        const Vec3 centre{ring * std::cos(azimuth), ring * std::sin(azimuth), z};
        // Many small, few large.
        const double radiusDeg = std::min(1.0 * std::pow(w + 0.02, -0.55), 5.0);
        list.push_back({centre, radiusDeg * kDeg, 0.18 + 0.1 * stream.next(),
                        0.88 + 0.12 * stream.next(), 0, 0, 100 + i});
    }
    return list;
}

double MareCover(Vec3 p) {
    // Ragged shores: the patch edge moves with low-frequency noise.
    const double ragged = Fbm(p, 5.0, 4, 77) - 0.5;
    double cover = 0;
    for (const MarePatch& m : kMaria) {
        const double t =
            AngleBetween(p, FromSelenographic(m.Lat, m.Lon)) / (m.RadiusDeg * kDeg) + 0.9 * ragged;
        cover = std::max(cover, 1.0 - Smoothstep(0.7, 1.15, t));
    }
    return cover;
}

struct Surface {
    double Albedo;
    Vec3 Normal;
};

Surface SurfaceAt(Vec3 p, const std::vector<Crater>& list) {
    const double mare = MareCover(p);
    const double highland =
        0.9 + 0.3 * (Fbm(p, 4.0, 3, 11) - 0.5) + 0.22 * (Fbm(p, 24.0, 2, 13) - 0.5);
    const double lowland =
        0.38 + 0.22 * (Fbm(p, 5.0, 3, 17) - 0.5) + 0.08 * (Fbm(p, 30.0, 2, 19) - 0.5);
    double albedo = Mix(highland, lowland, mare);
    Vec3 normal = p;

    for (const Crater& c : list) {
        const double d = AngleBetween(p, c.Centre);
        const double reach = std::max(1.8 * c.Radius, c.Rays > 0 ? 14.0 * c.Radius : 0.0);
        if (d > reach) {
            continue;
        }
        const double t = d / c.Radius;
        // Slope of a bowl with a raised rim, along the direction away from the centre.
        double slope = 0;
        if (t < 1.0) {
            slope = 2.0 * c.Depth * t;
            albedo *= Mix(c.FloorTone, 1.0, t * t);
        } else if (t < 1.6) {
            slope = -c.Depth * 0.9 * (1.6 - t) / 0.6;
            albedo *= 1.0 + 0.06 * (1.6 - t) / 0.6;
        }
        if (slope != 0 && d > 1e-9) {
            const Vec3 away = Normalized(p - Dot(p, c.Centre) * c.Centre);
            normal = normal - slope * away;
        }
        if (c.Halo > 0) {
            albedo *= 1.0 + c.Halo * std::exp(-std::pow((t - 0.8) / 1.1, 2.0));
        }
        if (c.Rays > 0 && t > 1.0) {
            // Narrow bright streaks at fixed bearings, fading with distance.
            const Vec3 east = Normalized(Cross(Vec3{0, 1, 0}, c.Centre));
            const Vec3 north = Cross(c.Centre, east);
            const double bearing = std::atan2(Dot(p, north), Dot(p, east));
            double streak = 0;
            for (std::uint32_t k = 0; k < 11; ++k) {
                const double ray =
                    2.0 * kPi * (k + Lattice(static_cast<int>(k), 0, 0, c.Seed)) / 11;
                double gap = std::remainder(bearing - ray, 2.0 * kPi);
                const double width = 0.05 + 0.05 * Lattice(static_cast<int>(k), 1, 0, c.Seed);
                streak = std::max(streak, std::exp(-std::pow(gap / width, 2.0)));
            }
            albedo *= 1.0 + c.Rays * streak * std::exp(-(t - 1.0) / 5.0);
        }
    }
    return {albedo, Normalized(normal)};
}

} // namespace

MoonRenderer::MoonRenderer(int size)
    : size_(size)
    , samplesPerPixel_(4) {
    const std::vector<Crater> list = [] {
        std::vector<Crater> all = Craters();
        std::vector<Crater> kept;
        Stream keep(0x6d617265ull);
        for (const Crater& c : all) {
            // Keep every named crater (seed < 100) and one in four unnamed ones on a mare.
            const bool onMare = MareCover(c.Centre) > 0.5;
            const double draw = keep.next();
            if (c.Seed < 100 || !onMare || draw < 0.25) {
                kept.push_back(c);
            }
        }
        return kept;
    }();

    const int n = size_ * samplesPerPixel_;
    const double centre = size_ / 2.0;
    const double radius = size_ * 0.46;
    samples_.resize(static_cast<std::size_t>(n) * n);
    for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
            Sample& s = samples_[static_cast<std::size_t>(sy) * n + sx];
            const double px = (sx + 0.5) / samplesPerPixel_;
            const double py = (sy + 0.5) / samplesPerPixel_;
            const double x = (px - centre) / radius;
            const double y = (centre - py) / radius;
            const double r2 = x * x + y * y;
            if (r2 >= 1.0) {
                s = {0, 0, 0, 0, 0, 0, 0, false};
                continue;
            }
            const Vec3 p{x, y, std::sqrt(1.0 - r2)};
            const Surface surf = SurfaceAt(p, list);
            s = {p.X, p.Y, p.Z, surf.Normal.X, surf.Normal.Y, surf.Normal.Z, surf.Albedo, true};
        }
    }
}

RgbImage MoonRenderer::render(double phase) const {
    // The Sun's direction in the viewer frame: behind the Moon at new moon, to the east (right)
    // at first quarter, behind the Earth at full. The terminator is then the lit great circle's
    // projection, an ellipse.
    const double angle = 2.0 * kPi * phase;
    const Vec3 sun{std::sin(angle), 0.0, -std::cos(angle)};
    // Earthlight falls from the viewer's side and is strongest when the Earth seen from the Moon
    // is full, i.e. at new moon.
    const double earthshine = 0.005 * (1.0 + std::cos(angle)) / 2.0;

    constexpr std::array kSunTint{1.0, 0.975, 0.93};
    constexpr std::array kEarthTint{0.82, 0.9, 1.0};
    constexpr double kExposure = 0.82;

    RgbImage image{size_, size_,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(size_) * size_ * 3)};
    const int n = samplesPerPixel_;
    const double perPixel = 1.0 / (n * n);
    for (int py = 0; py < size_; ++py) {
        for (int px = 0; px < size_; ++px) {
            std::array<double, 3> sum{};
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const Sample& s =
                        samples_[static_cast<std::size_t>(py * n + sy) * (size_ * n) + px * n + sx];
                    if (!s.OnDisc) {
                        continue;
                    }
                    double direct = 0;
                    // The smooth sphere decides light or shadow; crater slopes only shade.
                    if (s.X * sun.X + s.Y * sun.Y + s.Z * sun.Z > 0) {
                        const double mu0 =
                            std::max(0.0, s.Nx * sun.X + s.Ny * sun.Y + s.Nz * sun.Z);
                        const double mu = std::max(0.05, s.Nz);
                        // Mostly Lommel-Seeliger, as regolith scatters, plus some Lambert:
                        // the full disc darkens gently towards the limb.
                        direct = s.Albedo * (0.72 * 2.0 * mu0 / (mu0 + mu) + 0.28 * mu0);
                    }
                    const double ambient = s.Albedo * earthshine * (0.4 + 0.6 * s.Z);
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += direct * kSunTint[c] + ambient * kEarthTint[c];
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                const double linear = kExposure * sum[c] * perPixel;
                const double encoded = 255.0 * std::pow(std::clamp(linear, 0.0, 1.0), 1.0 / 2.0);
                image.Pixels[(static_cast<std::size_t>(py) * size_ + px) * 3 + c] =
                    static_cast<std::uint8_t>(std::lround(encoded));
            }
        }
    }
    return image;
}

} // namespace lunivar::imagegen
