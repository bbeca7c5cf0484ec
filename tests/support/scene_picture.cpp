/*
 * Draws two kinds of test picture by computing pixels one after another from formulas.
 * scenePicture adds two Fractal fields, one for brightness and one for warmth, then a dark disc
 * and slight noise; hueWheel turns a pixel's angle into a hue and its distance from the centre
 * into whiteness. Both start from an unfilled bitmap, so their loops must write every pixel.
 */
#include "support/scene_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace quorvel::test {

namespace {

// Value noise summed over octaves with amplitude growing with scale (the
// 1/f spectrum of photographs): a lattice of seeded values per octave,
// smoothly interpolated.
struct Fractal {
    std::uint32_t seed;
    double at(double x, double y) const {
        double sum = 0;
        for (int scale = 128; scale >= 2; scale /= 2) {
            const double fx = x / scale, fy = y / scale;
            const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            const double tx = fx - x0, ty = fy - y0;
            // Smoothing makes the slope zero at lattice points, so no creases show along cell
            // borders.
            const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
            const auto lattice = [&](int i, int j) {
                // The scale is part of the hash, so octaves do not repeat each other's values.
                std::uint32_t h = seed ^ (static_cast<std::uint32_t>(i) * 73856093u) ^ (static_cast<std::uint32_t>(j) * 19349663u) ^
                                  (static_cast<std::uint32_t>(scale) * 83492791u);
                h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
                return static_cast<double>(h & 0xFFFF) / 65535.0 - 0.5;
            };
            const double top = lattice(x0, y0) * (1 - sx) + lattice(x0 + 1, y0) * sx;
            const double bottom = lattice(x0, y0 + 1) * (1 - sx) + lattice(x0 + 1, y0 + 1) * sx;
            // Lattice values lie within 0.5 of zero and the scales 128 to 2 add up to 254, so the
            // sum stays within 127 of zero.
            sum += (top * (1 - sy) + bottom * sy) * scale;
        }
        return sum;
    }
};

} // namespace

Bitmap scenePicture(int width, int height, unsigned seed) {
    Bitmap b = Bitmap::unfilled(width, height);
    const Fractal light{seed * 2654435761u + 1}, tint{seed * 2246822519u + 2};
    std::uint32_t s = seed * 3266489917u + 3;
    const auto noise = [&s] {
        s = s * 1664525u + 1013904223u;
        // Gives -2 to 2, taken from the high byte because the low bits of such a generator repeat
        // quickly.
        return static_cast<int>((s >> 24) % 5) - 2;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double l = 120 + light.at(x, y) * 0.9;
            const double t = tint.at(x, y) * 0.4;
            // A hard-edged object, as photographs have.
            const double dx = x - width * 0.6, dy = y - height * 0.55;
            // A disc of radius 0.2 x sqrt(width x height): about 69 pixels at 400 x 300.
            if (dx * dx + dy * dy < width * height * 0.04) l = l * 0.45 + 10;
            const auto channel = [&](double c) { return std::clamp(static_cast<int>(c) + noise(), 0, 255); };
            b.setPixel(x, y, rgb(channel(l + 25 + t), channel(l), channel(l - 30 - t)));
        }
    return b;
}

Bitmap hueWheel(int width, int height, bool fading) {
    Bitmap wheel = Bitmap::unfilled(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5) / (width / 2.0) - 1, dy = (y + 0.5) / (height / 2.0) - 1, r = std::sqrt(dx * dx + dy * dy);
            const double sixths = (std::atan2(dy, dx) + std::numbers::pi) * 3 / std::numbers::pi;
            const auto channel = [&](double phase) {
                // Over six sixths of the circle a channel rises during the first, stays full for
                // two, falls during the fourth and is 0 for the last two. The phases 0, 4 and 2
                // spread the channels evenly.
                const double h = std::fmod(sixths + phase, 6.0);
                return static_cast<int>(255 * (1 - r + r * std::clamp(std::min(h, 4 - h), 0.0, 1.0)) + 0.5);
            };
            // Fading is full up to r = 0.7 and black from 0.95. Without it the cut is at r = 1,
            // beyond which the channel formula could go negative.
            const double fade = fading ? std::clamp((0.95 - r) * 4, 0.0, 1.0) : r < 1 ? 1.0 : 0.0;
            wheel.setPixel(x, y, rgb(static_cast<int>(channel(0) * fade), static_cast<int>(channel(4) * fade), static_cast<int>(channel(2) * fade)));
        }
    return wheel;
}

} // namespace quorvel::test
