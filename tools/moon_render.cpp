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
    double x = 0, y = 0, z = 0;
};

Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(double k, Vec3 a) {
    return {k * a.x, k * a.y, k * a.z};
}
double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalized(Vec3 a) {
    return (1.0 / std::sqrt(dot(a, a))) * a;
}

// Viewer frame: x to the right (lunar east, towards Mare Crisium), y north, z at the Earth.
// Libration is ignored: the disc's centre is latitude 0, longitude 0.
Vec3 fromSelenographic(double latDeg, double lonDeg) {
    const double lat = latDeg * kDeg;
    const double lon = lonDeg * kDeg;
    return {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
}

double angleBetween(Vec3 a, Vec3 b) {
    return std::acos(std::clamp(dot(a, b), -1.0, 1.0));
}

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// A fixed integer hash, so the surface is the same on every run and every machine.
std::uint32_t hash(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t seed) {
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

double lattice(int ix, int iy, int iz, std::uint32_t seed) {
    return hash(static_cast<std::uint32_t>(ix), static_cast<std::uint32_t>(iy),
                static_cast<std::uint32_t>(iz), seed) /
           4294967296.0;
}

// Value noise in [0, 1) on a unit lattice, smoothly interpolated.
double valueNoise(Vec3 p, std::uint32_t seed) {
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    const double tx = smoothstep(0, 1, p.x - fx);
    const double ty = smoothstep(0, 1, p.y - fy);
    const double tz = smoothstep(0, 1, p.z - fz);
    auto at = [&](int dx, int dy, int dz) {
        return lattice(ix + dx, iy + dy, iz + dz, seed);
    };
    const double x00 = mix(at(0, 0, 0), at(1, 0, 0), tx);
    const double x10 = mix(at(0, 1, 0), at(1, 1, 0), tx);
    const double x01 = mix(at(0, 0, 1), at(1, 0, 1), tx);
    const double x11 = mix(at(0, 1, 1), at(1, 1, 1), tx);
    return mix(mix(x00, x10, ty), mix(x01, x11, ty), tz);
}

// Fractal noise in [0, 1): octaves of value noise, each twice as fine and half as strong.
double fbm(Vec3 p, double frequency, int octaves, std::uint32_t seed) {
    double sum = 0, weight = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * valueNoise(frequency * p, seed + static_cast<std::uint32_t>(i));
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
    double lat, lon, radiusDeg;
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
    Vec3 centre;
    double radius;    // radians
    double depth;     // height drop per radius; the slopes scale with it
    double floorTone; // albedo factor of the floor (dark lava floors < 1)
    double halo;      // extra brightness of fresh ejecta around the rim
    double rays;      // strength of a ray system
    std::uint32_t seed;
};

Crater named(double lat, double lon, double diameterKm, double floorTone, double halo, double rays,
             std::uint32_t seed) {
    constexpr double kmPerRadian = 1737.4;
    return {fromSelenographic(lat, lon),
            diameterKm / 2.0 / kmPerRadian,
            0.22,
            floorTone,
            halo,
            rays,
            seed};
}

std::vector<Crater> craters() {
    std::vector<Crater> list{
        named(-43.3, -11.2, 86, 1.05, 0.55, 0.55, 1), // Tycho
        named(9.6, -20.1, 93, 1.0, 0.45, 0.35, 2),    // Copernicus
        named(8.1, -38.0, 31, 1.1, 0.55, 0.25, 3),    // Kepler
        named(23.7, -47.4, 40, 1.4, 0.9, 0.15, 4),    // Aristarchus
        named(16.1, 46.8, 28, 1.2, 0.6, 0.2, 5),      // Proclus
        named(51.6, -9.4, 101, 0.6, 0, 0, 6),         // Plato
        named(-5.2, -68.6, 173, 0.55, 0, 0, 7),       // Grimaldi
        named(29.7, -4.0, 83, 0.75, 0, 0, 8),         // Archimedes
        named(-58.4, -14.4, 225, 0.95, 0, 0, 9),      // Clavius
        named(-9.3, -1.9, 153, 0.9, 0, 0, 10),        // Ptolemaeus
        named(-13.4, -3.2, 108, 0.95, 0, 0, 11),      // Alphonsus
        named(-18.2, -1.9, 96, 1.0, 0, 0, 12),        // Arzachel
        named(-11.4, 26.4, 100, 1.0, 0.15, 0, 13),    // Theophilus
        named(-13.2, 24.0, 98, 1.0, 0, 0, 14),        // Cyrillus
        named(-18.1, 23.4, 100, 1.0, 0, 0, 15),       // Catharina
        named(-8.9, 61.0, 132, 1.0, 0.1, 0, 16),      // Langrenus
        named(-25.3, 60.4, 177, 0.95, 0, 0, 17),      // Petavius
        named(-50.0, -6.2, 194, 1.0, 0, 0, 18),       // Maginus
        named(-49.5, -21.7, 157, 1.0, 0, 0, 19),      // Longomontanus
        named(14.5, -11.3, 58, 1.0, 0.1, 0, 20),      // Eratosthenes
        named(-17.6, -40.1, 110, 0.85, 0, 0, 21),     // Gassendi
        named(46.7, 39.1, 90, 0.95, 0, 0, 22),        // Atlas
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

double mareCover(Vec3 p) {
    // Ragged shores: the patch edge moves with low-frequency noise.
    const double ragged = fbm(p, 5.0, 4, 77) - 0.5;
    double cover = 0;
    for (const MarePatch& m : kMaria) {
        const double t =
            angleBetween(p, fromSelenographic(m.lat, m.lon)) / (m.radiusDeg * kDeg) + 0.9 * ragged;
        cover = std::max(cover, 1.0 - smoothstep(0.7, 1.15, t));
    }
    return cover;
}

struct Surface {
    double albedo;
    Vec3 normal;
};

Surface surfaceAt(Vec3 p, const std::vector<Crater>& list) {
    const double mare = mareCover(p);
    const double highland =
        0.9 + 0.3 * (fbm(p, 4.0, 3, 11) - 0.5) + 0.22 * (fbm(p, 24.0, 2, 13) - 0.5);
    const double lowland =
        0.38 + 0.22 * (fbm(p, 5.0, 3, 17) - 0.5) + 0.08 * (fbm(p, 30.0, 2, 19) - 0.5);
    double albedo = mix(highland, lowland, mare);
    Vec3 normal = p;

    for (const Crater& c : list) {
        const double d = angleBetween(p, c.centre);
        const double reach = std::max(1.8 * c.radius, c.rays > 0 ? 14.0 * c.radius : 0.0);
        if (d > reach) {
            continue;
        }
        const double t = d / c.radius;
        // Slope of a bowl with a raised rim, along the direction away from the centre.
        double slope = 0;
        if (t < 1.0) {
            slope = 2.0 * c.depth * t;
            albedo *= mix(c.floorTone, 1.0, t * t);
        } else if (t < 1.6) {
            slope = -c.depth * 0.9 * (1.6 - t) / 0.6;
            albedo *= 1.0 + 0.06 * (1.6 - t) / 0.6;
        }
        if (slope != 0 && d > 1e-9) {
            const Vec3 away = normalized(p - dot(p, c.centre) * c.centre);
            normal = normal - slope * away;
        }
        if (c.halo > 0) {
            albedo *= 1.0 + c.halo * std::exp(-std::pow((t - 0.8) / 1.1, 2.0));
        }
        if (c.rays > 0 && t > 1.0) {
            // Narrow bright streaks at fixed bearings, fading with distance.
            const Vec3 east = normalized(cross(Vec3{0, 1, 0}, c.centre));
            const Vec3 north = cross(c.centre, east);
            const double bearing = std::atan2(dot(p, north), dot(p, east));
            double streak = 0;
            for (std::uint32_t k = 0; k < 11; ++k) {
                const double ray =
                    2.0 * kPi * (k + lattice(static_cast<int>(k), 0, 0, c.seed)) / 11;
                double gap = std::remainder(bearing - ray, 2.0 * kPi);
                const double width = 0.05 + 0.05 * lattice(static_cast<int>(k), 1, 0, c.seed);
                streak = std::max(streak, std::exp(-std::pow(gap / width, 2.0)));
            }
            albedo *= 1.0 + c.rays * streak * std::exp(-(t - 1.0) / 5.0);
        }
    }
    return {albedo, normalized(normal)};
}

} // namespace

MoonRenderer::MoonRenderer(int size)
    : size_(size)
    , samplesPerPixel_(4) {
    const std::vector<Crater> list = [] {
        std::vector<Crater> all = craters();
        std::vector<Crater> kept;
        Stream keep(0x6d617265ull);
        for (const Crater& c : all) {
            // Keep every named crater (seed < 100) and one in four unnamed ones on a mare.
            const bool onMare = mareCover(c.centre) > 0.5;
            const double draw = keep.next();
            if (c.seed < 100 || !onMare || draw < 0.25) {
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
            const Surface surf = surfaceAt(p, list);
            s = {p.x, p.y, p.z, surf.normal.x, surf.normal.y, surf.normal.z, surf.albedo, true};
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

    constexpr std::array sunTint{1.0, 0.975, 0.93};
    constexpr std::array earthTint{0.82, 0.9, 1.0};
    constexpr double exposure = 0.82;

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
                    if (!s.onDisc) {
                        continue;
                    }
                    double direct = 0;
                    // The smooth sphere decides light or shadow; crater slopes only shade.
                    if (s.x * sun.x + s.y * sun.y + s.z * sun.z > 0) {
                        const double mu0 =
                            std::max(0.0, s.nx * sun.x + s.ny * sun.y + s.nz * sun.z);
                        const double mu = std::max(0.05, s.nz);
                        // Mostly Lommel-Seeliger, as regolith scatters, plus some Lambert:
                        // the full disc darkens gently towards the limb.
                        direct = s.albedo * (0.72 * 2.0 * mu0 / (mu0 + mu) + 0.28 * mu0);
                    }
                    const double ambient = s.albedo * earthshine * (0.4 + 0.6 * s.z);
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += direct * sunTint[c] + ambient * earthTint[c];
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                const double linear = exposure * sum[c] * perPixel;
                const double encoded = 255.0 * std::pow(std::clamp(linear, 0.0, 1.0), 1.0 / 2.0);
                image.pixels[(static_cast<std::size_t>(py) * size_ + px) * 3 + c] =
                    static_cast<std::uint8_t>(std::lround(encoded));
            }
        }
    }
    return image;
}

} // namespace lunivar::imagegen
