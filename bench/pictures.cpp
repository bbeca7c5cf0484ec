/*
 * Draws a synthetic photograph from formulas and seeded noise, and derives a gray and a raw
 * version from it. Each accessor keeps its results in a map by its arguments, so a picture is made
 * on first request and later returned by reference. The gray and raw versions call photo()
 * themselves, so no order of calls is needed. The maps are changed without a lock, so calls belong
 * on one thread.
 */
#include "bench/pictures.h"

#include "files/raw.h"
#include "imaging/gray.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace quorvel::bench {

namespace {

Bitmap makePhoto(int width, int height) {
    Bitmap b(width, height);
    std::uint32_t seed = 20261222u;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Four of the top eight bits give 0 to 15, shifted to -8 to 7.
        return static_cast<int>((seed >> 24) & 15) - 8;
    };
    std::vector<Colour> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const double v = static_cast<double>(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            // Sky to ground light, a textured surface, a dark object with hard edges.
            double r = 40 + 150 * (1 - v) + 30 * std::sin(u * 17 + v * 5);
            double g = 60 + 120 * (1 - v * 0.7) + 25 * std::sin(u * 41) * std::cos(v * 23);
            double bl = 90 + 140 * (1 - v) * (0.5 + 0.5 * u);
            const double dx = u - 0.62, dy = v - 0.58;
            // A radius of about 0.173 in relative units: at 1300 x 1000 an ellipse reaching 225
            // pixels sideways and 173 up and down.
            if (dx * dx + dy * dy < 0.03) r *= 0.35, g *= 0.3, bl *= 0.4;
            if (u > 0.1 && u < 0.3 && v > 0.6 && v < 0.9) r = 220, g = 210, bl = 190;
            // Noise comes before the clamp, so 220 becomes 212 to 227 and dark values stop at 0.
            const auto channel = [&](double c) { return std::clamp(static_cast<int>(c) + noise(), 0, 255); };
            b.setPixel(x, y, rgb(channel(r), channel(g), channel(bl)));
        }
    }
    return b;
}

} // namespace

const Bitmap& photo(int width, int height) {
    static std::map<std::pair<int, int>, Bitmap> made;
    auto [it, inserted] = made.try_emplace({width, height});
    if (inserted) it->second = makePhoto(width, height);
    return it->second;
}

const Bitmap& grayPhoto(int width, int height) {
    static std::map<std::pair<int, int>, Bitmap> made;
    auto [it, inserted] = made.try_emplace({width, height});
    if (inserted) {
        std::vector<Colour> table;
        for (int v = 0; v < 256; ++v) table.push_back(grayColour(v));
        // Entry v holds gray v, so a pixel's index is also its level.
        Bitmap gray(width, height, PixelFormat::Indexed8, table);
        const Bitmap& colour = photo(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) gray.setIndexAt(x, y, GrayOf(colour.pixel(x, y)));
        it->second = std::move(gray);
    }
    return it->second;
}

const std::vector<std::uint8_t>& rawPhoto(int width, int height, int bytesPerPixel) {
    static std::map<std::tuple<int, int, int>, std::vector<std::uint8_t>> made;
    auto [it, inserted] = made.try_emplace({width, height, bytesPerPixel});
    if (inserted) it->second = encodeRaw(photo(width, height), bytesPerPixel);
    return it->second;
}

} // namespace quorvel::bench
