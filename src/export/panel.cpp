#include "export/panel.h"

#include "common/error.h"
#include "common/parallel.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <cstdint>
#include <vector>

namespace quorvel {

namespace {

// Pixels as `channels` samples each (red, green, blue, and alpha where there
// is one), rows top-down without padding.
template <class Sample>
struct BasicPlane {
    int width = 0, height = 0, channels = 3;
    std::vector<Sample> samples;
    Sample* at(int x, int y) { return samples.data() + (static_cast<std::size_t>(y) * width + x) * channels; }
    const Sample* at(int x, int y) const {
        return samples.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
    std::size_t rowSamples() const { return static_cast<std::size_t>(width) * channels; }
};
using Plane = BasicPlane<std::uint8_t>;

// Each row of the passes below is made from its own rows of the source, so
// the threads' runs give the bytes one thread does.
Plane planeOf(const Bitmap& picture) {
    Plane plane{picture.width(), picture.height(), 3, {}};
    plane.samples.resize(static_cast<std::size_t>(plane.width) * plane.height * 3);
    forEachChunk(plane.height, 16, [&](std::int64_t first, std::int64_t end) {
        std::vector<Colour> row(static_cast<std::size_t>(plane.width));
        for (auto y = static_cast<int>(first); y < end; ++y) {
            std::uint8_t* out = plane.at(0, y);
            if (picture.format() == PixelFormat::Rgb24) {
                const std::uint8_t* in = picture.row(y);
                for (int x = 0; x < plane.width; ++x, in += 3, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
                continue;
            }
            picture.readRow(y, row.data());
            for (const Colour c : row) {
                *out++ = static_cast<std::uint8_t>(red(c));
                *out++ = static_cast<std::uint8_t>(green(c));
                *out++ = static_cast<std::uint8_t>(blue(c));
            }
        }
    });
    return plane;
}

Bitmap bitmapOf(const Plane& plane) {
    Bitmap bitmap = Bitmap::unfilled(plane.width, plane.height, PixelFormat::Rgb24);
    for (int y = 0; y < plane.height; ++y) {
        const std::uint8_t* in = plane.at(0, y);
        std::uint8_t* out = bitmap.row(y);
        for (int x = 0; x < plane.width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return bitmap;
}

// Where output pixel (x, y) of the turned and mirrored picture comes from.
template <class Sample>
BasicPlane<Sample> turned(const BasicPlane<Sample>& in, int turn, bool flipAcross, bool flipUpDown) {
    const bool sideways = turn == 90 || turn == 270;
    BasicPlane<Sample> out{sideways ? in.height : in.width, sideways ? in.width : in.height, in.channels, {}};
    out.samples.resize(in.samples.size());
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const int tx = flipAcross ? out.width - 1 - x : x, ty = flipUpDown ? out.height - 1 - y : y;
            int sx = tx, sy = ty;
            if (turn == 90) sx = ty, sy = in.height - 1 - tx;
            else if (turn == 180) sx = in.width - 1 - tx, sy = in.height - 1 - ty;
            else if (turn == 270) sx = in.width - 1 - ty, sy = tx;
            std::copy_n(in.at(sx, sy), in.channels, out.at(x, y));
        }
    return out;
}

// The source pixels each of `to` output pixels takes along one side of `from`
// pixels, with their weights summing to `total`: the part of each source
// pixel the output covers when shrinking (in units of 1/to of a pixel, `total`
// from), the nearest one alone when growing, or with `linear` the two either
// side of the output pixel's centre in proportion to how near each is (in
// units of 1/(2 to) of a pixel, `total` 2 to; the edges take the edge pixel).
struct Tap {
    int source;
    std::int64_t weight;
};
struct SideTaps {
    std::vector<std::vector<Tap>> taps;
    std::int64_t total;
};
SideTaps tapsFor(int from, int to, bool linear = false) {
    SideTaps side{std::vector<std::vector<Tap>>(static_cast<std::size_t>(to)), to >= from && linear ? 2 * std::int64_t{to} : from};
    for (int i = 0; i < to; ++i) {
        auto& taps = side.taps[static_cast<std::size_t>(i)];
        if (to >= from && linear) {
            // The centre at ((2i + 1) from - to) / (2 to) source pixels.
            const std::int64_t centre = (2 * std::int64_t{i} + 1) * from - to, span = 2 * std::int64_t{to};
            const std::int64_t left = centre >= 0 ? centre / span : -1, part = centre - left * span;
            const auto clamped = [from](std::int64_t j) { return static_cast<int>(std::clamp<std::int64_t>(j, 0, from - 1)); };
            taps.push_back({clamped(left), span - part});
            if (part > 0) taps.push_back({clamped(left + 1), part});
            continue;
        }
        if (to >= from) {
            const int nearest = static_cast<int>((2 * std::int64_t{i} + 1) * from / (2 * std::int64_t{to}));
            taps.push_back({nearest, from});
            continue;
        }
        const std::int64_t start = std::int64_t{i} * from, end = start + from;
        for (int j = static_cast<int>(start / to); j < from && std::int64_t{j} * to < end; ++j) {
            const std::int64_t overlap = std::min(end, std::int64_t{j + 1} * to) - std::max(start, std::int64_t{j} * to);
            if (overlap > 0) taps.push_back({j, overlap});
        }
    }
    return side;
}

template <class Sample>
Sample weighed(std::int64_t sum, std::int64_t total) {
    return static_cast<Sample>((sum + total / 2) / total);
}

// One row shrunk from `from` to `to` pixels: the sums of tapsFor, source
// pixel by source pixel. Output pixel i covers [i * from, (i + 1) * from) in
// units of 1/to of a source pixel, and source pixel j covers [j * to,
// (j + 1) * to): a source pixel lies within one output pixel, adding `to`
// times itself, or across the border of two, adding each its overlap. These
// are tapsFor's weights, and whole-number sums are the same in any order.
template <class Sample, class Sum, int kChannels = 0>
void shrunkRow(const Sample* row, int from, int to, int givenChannels, Sample* result) {
    // A count known when compiling lets the channel loops unroll.
    const int channels = kChannels ? kChannels : givenChannels;
    Sum sums[4] = {};
    std::int64_t border = from; // where output pixel `i` ends
    int i = 0;
    for (int j = 0; j < from; ++j, row += channels) {
        const std::int64_t start = std::int64_t{j} * to, end = start + to;
        if (end <= border) {
            for (int c = 0; c < channels; ++c) sums[c] += static_cast<Sum>(to) * row[c];
        } else {
            const auto before = static_cast<Sum>(border - start), after = static_cast<Sum>(end - border);
            for (int c = 0; c < channels; ++c) {
                result[channels * i + c] = weighed<Sample>(static_cast<std::int64_t>(sums[c] + before * row[c]), from);
                sums[c] = after * row[c];
            }
            ++i;
            border += from;
        }
        if (end == border) {
            for (int c = 0; c < channels; ++c) result[channels * i + c] = weighed<Sample>(static_cast<std::int64_t>(sums[c]), from), sums[c] = 0;
            ++i;
            border += from;
        }
    }
}

template <class Sample>
BasicPlane<Sample> scaledAcross(BasicPlane<Sample> in, int width, bool linear = false) {
    if (width == in.width) return in;
    if (width < in.width) {
        BasicPlane<Sample> out{width, in.height, in.channels,
                               std::vector<Sample>(static_cast<std::size_t>(width) * in.height * in.channels)};
        // A sum is at most the largest sample times `from`: 32 bits hold it for 8-bit samples.
        const bool narrow = sizeof(Sample) == 1 && in.width < (1 << 23);
        forEachChunk(in.height, 4, [&](std::int64_t first, std::int64_t end) {
            for (auto y = static_cast<int>(first); y < end; ++y) {
                if (narrow) shrunkRow<Sample, std::uint32_t>(in.at(0, y), in.width, width, in.channels, out.at(0, y));
                else shrunkRow<Sample, std::int64_t>(in.at(0, y), in.width, width, in.channels, out.at(0, y));
            }
        });
        return out;
    }
    // Named, not bound: lambdas below take them (clang 14 cannot capture a structured binding).
    const SideTaps side = tapsFor(in.width, width, linear);
    const auto& taps = side.taps;
    const std::int64_t total = side.total;
    const int channels = in.channels;
    BasicPlane<Sample> out{width, in.height, channels,
                           std::vector<Sample>(static_cast<std::size_t>(width) * in.height * channels)};
    forEachChunk(in.height, 4, [&](std::int64_t first, std::int64_t end) {
        for (auto y = static_cast<int>(first); y < end; ++y) {
            const Sample* row = in.at(0, y);
            Sample* result = out.at(0, y);
            for (int x = 0; x < width; ++x) {
                std::int64_t sums[4] = {};
                for (const Tap& t : taps[static_cast<std::size_t>(x)]) {
                    const Sample* p = row + static_cast<std::size_t>(t.source) * channels;
                    for (int c = 0; c < channels; ++c) sums[c] += t.weight * p[c];
                }
                for (int c = 0; c < channels; ++c) result[channels * x + c] = weighed<Sample>(sums[c], total);
            }
        }
    });
    return out;
}

template <class Sample>
BasicPlane<Sample> scaledUpDown(BasicPlane<Sample> in, int height, bool linear = false) {
    if (height == in.height) return in;
    const SideTaps side = tapsFor(in.height, height, linear);
    const auto& taps = side.taps;
    const std::int64_t total = side.total;
    BasicPlane<Sample> out{in.width, height, in.channels, std::vector<Sample>(in.rowSamples() * height)};
    forEachChunk(height, 1, [&](std::int64_t first, std::int64_t end) {
        std::vector<std::int64_t> sums(in.rowSamples());
        for (auto y = static_cast<int>(first); y < end; ++y) {
            std::fill(sums.begin(), sums.end(), 0);
            for (const Tap& t : taps[static_cast<std::size_t>(y)]) {
                const Sample* row = in.at(0, t.source);
                for (std::size_t k = 0; k < sums.size(); ++k) sums[k] += t.weight * row[k];
            }
            Sample* row = out.at(0, y);
            for (std::size_t k = 0; k < sums.size(); ++k) row[k] = weighed<Sample>(sums[k], total);
        }
    });
    return out;
}

template <class Sample>
BasicPlane<Sample> scaled(BasicPlane<Sample> in, int width, int height, bool linear = false) {
    // The side that shrinks first: fewer pixels for the second pass.
    if (width < in.width) return scaledUpDown(scaledAcross(std::move(in), width, linear), height, linear);
    return scaledAcross(scaledUpDown(std::move(in), height, linear), width, linear);
}

int rounded(std::int64_t numerator, std::int64_t denominator) {
    return static_cast<int>(std::max<std::int64_t>(1, (2 * numerator + denominator) / (2 * denominator)));
}

// The size the picture is scaled to and where it goes on the panel.
struct Placement {
    int width, height, left, top;
};
Placement placementOf(int width, int height, const PanelOptions& o) {
    if (o.fit == PanelFit::Stretch) return {o.width, o.height, 0, 0};
    // Contain scales by the smaller of the two ratios, cover by the larger.
    const bool byWidth = (std::int64_t{o.width} * height <= std::int64_t{o.height} * width) == (o.fit == PanelFit::Contain);
    const int w = byWidth ? o.width : rounded(std::int64_t{width} * o.height, height);
    const int h = byWidth ? rounded(std::int64_t{height} * o.width, width) : o.height;
    return {w, h, o.align == PanelAlign::Center ? (o.width - w) / 2 : 0, o.align == PanelAlign::Center ? (o.height - h) / 2 : 0};
}

// The scaled picture on the panel; `background`: the samples of a margin pixel.
template <class Sample>
BasicPlane<Sample> placed(BasicPlane<Sample> picture, const PanelOptions& o, const Placement& p, const Sample* background) {
    if (o.fit == PanelFit::Stretch) return picture;
    const int channels = picture.channels;
    BasicPlane<Sample> panel{o.width, o.height, channels,
                             std::vector<Sample>(static_cast<std::size_t>(o.width) * o.height * channels)};
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) std::copy_n(background, channels, panel.at(x, y));
    for (int y = std::max(0, p.top); y < std::min(o.height, p.top + p.height); ++y)
        for (int x = std::max(0, p.left); x < std::min(o.width, p.left + p.width); ++x)
            std::copy_n(picture.at(x - p.left, y - p.top), channels, panel.at(x, y));
    return panel;
}

template <class Sample>
BasicPlane<Sample> fitted(BasicPlane<Sample> in, const PanelOptions& o, const Sample* background) {
    if (o.width <= 0 || o.height <= 0 || in.width == 0 || in.height == 0) return in;
    const Placement p = placementOf(in.width, in.height, o);
    return placed(scaled(std::move(in), p.width, p.height, o.resample), o, p, background);
}

// scaledAcross(planeOf(picture), width) for a 24-bit picture that shrinks
// across, read from its own rows: each channel is shrunk on its own, so the
// rows shrink in the bitmap's blue, green, red order and only the few output
// pixels trade blue and red.
Plane shrunkAcrossFromBitmap(const Bitmap& picture, int width) {
    Plane out{width, picture.height(), 3, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * picture.height() * 3)};
    forEachChunk(out.height, 4, [&](std::int64_t first, std::int64_t end) {
        for (auto y = static_cast<int>(first); y < end; ++y) {
            std::uint8_t* row = out.at(0, y);
            shrunkRow<std::uint8_t, std::uint32_t, 3>(picture.row(y), picture.width(), width, 3, row);
            for (int x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
        }
    });
    return out;
}

// The colours multiplied by their alpha, and the alpha, each in 0 .. 255 * 255:
// averaged so, a transparent pixel's colour weighs nothing in its neighbours'.
using PremultipliedPlane = BasicPlane<std::uint16_t>;

PremultipliedPlane premultipliedOf(const PixelsWithAlpha& pixels) {
    const Plane colours = planeOf(pixels.colours);
    PremultipliedPlane plane{colours.width, colours.height, 4, {}};
    plane.samples.resize(static_cast<std::size_t>(plane.width) * plane.height * 4);
    const std::size_t count = static_cast<std::size_t>(plane.width) * plane.height;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned alpha = pixels.opaque() ? 255 : pixels.alpha[i];
        for (int c = 0; c < 3; ++c) plane.samples[4 * i + c] = static_cast<std::uint16_t>(colours.samples[3 * i + c] * alpha);
        plane.samples[4 * i + 3] = static_cast<std::uint16_t>(255 * alpha);
    }
    return plane;
}

PixelsWithAlpha straightOf(const PremultipliedPlane& plane) {
    Plane colours{plane.width, plane.height, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(plane.width) * plane.height * 3)};
    PixelsWithAlpha pixels;
    pixels.alpha.resize(static_cast<std::size_t>(plane.width) * plane.height);
    for (std::size_t i = 0; i < pixels.alpha.size(); ++i) {
        const unsigned alpha = plane.samples[4 * i + 3];
        pixels.alpha[i] = static_cast<std::uint8_t>((alpha + 127) / 255);
        for (int c = 0; c < 3; ++c)
            colours.samples[3 * i + c] =
                alpha == 0 ? 0
                           : static_cast<std::uint8_t>(std::min<unsigned>(255, (plane.samples[4 * i + c] * 255u + alpha / 2) / alpha));
    }
    pixels.colours = bitmapOf(colours);
    return pixels;
}

void requirePanelTurn(const PanelOptions& options) {
    if (options.turn != 0 && options.turn != 90 && options.turn != 180 && options.turn != 270)
        throw Error("A panel turns by 90, 180 or 270 degrees, not " + std::to_string(options.turn));
    if (options.width > 0 && options.height > 0) requirePictureSize("The panel's picture", options.width, options.height);
}

} // namespace

Bitmap scaledForPanel(const Bitmap& picture, int width, int height) {
    requirePictureSize("The panel's picture", width, height);
    return bitmapOf(scaled(planeOf(picture), width, height));
}

Bitmap pictureForPanel(const Bitmap& picture, const PanelOptions& options) {
    if (!options.changesPicture() || picture.empty()) return picture;
    requirePanelTurn(options);
    const std::uint8_t background[3] = {static_cast<std::uint8_t>(red(options.background)),
                                         static_cast<std::uint8_t>(green(options.background)),
                                         static_cast<std::uint8_t>(blue(options.background))};
    const bool turns = options.turn != 0 || options.flipAcross || options.flipUpDown;
    if (!turns && options.width > 0 && options.height > 0 && picture.format() == PixelFormat::Rgb24 &&
        picture.width() < (1 << 23)) {
        // Shrinking across first, as scaled does, straight from the bitmap's rows.
        const Placement p = placementOf(picture.width(), picture.height(), options);
        if (p.width < picture.width())
            return bitmapOf(placed(scaledUpDown(shrunkAcrossFromBitmap(picture, p.width), p.height, options.resample), options, p,
                                   background));
    }
    Plane plane = planeOf(picture);
    if (turns) plane = turned(plane, options.turn, options.flipAcross, options.flipUpDown);
    return bitmapOf(fitted(std::move(plane), options, background));
}

Bitmap laidOver(const PixelsWithAlpha& picture, Colour background) {
    if (picture.opaque()) return picture.colours;
    Bitmap out = Bitmap::unfilled(picture.colours.width(), picture.colours.height());
    std::size_t i = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x, ++i) out.setPixel(x, y, colourOver(picture.colours.pixel(x, y), background, picture.alpha[i]));
    return out;
}

PixelsWithAlpha pictureForPanel(const PixelsWithAlpha& picture, const PanelOptions& options) {
    if (!options.changesPicture() || picture.colours.empty()) return picture;
    requirePanelTurn(options);
    PremultipliedPlane plane = premultipliedOf(picture);
    if (options.turn != 0 || options.flipAcross || options.flipUpDown)
        plane = turned(plane, options.turn, options.flipAcross, options.flipUpDown);
    const bool clear = options.transparentBackground;
    const std::uint16_t background[4] = {static_cast<std::uint16_t>(clear ? 0 : red(options.background) * 255),
                                          static_cast<std::uint16_t>(clear ? 0 : green(options.background) * 255),
                                          static_cast<std::uint16_t>(clear ? 0 : blue(options.background) * 255),
                                          static_cast<std::uint16_t>(clear ? 0 : 255 * 255)};
    return straightOf(fitted(std::move(plane), options, background));
}

std::optional<PanelFit> panelFitNamed(std::string_view name) {
    if (name == "contain") return PanelFit::Contain;
    if (name == "cover") return PanelFit::Cover;
    if (name == "stretch") return PanelFit::Stretch;
    return std::nullopt;
}

std::optional<PanelAlign> panelAlignNamed(std::string_view name) {
    if (name == "center" || name == "centre") return PanelAlign::Center;
    if (name == "top-left") return PanelAlign::TopLeft;
    return std::nullopt;
}

std::optional<Colour> panelColourNamed(std::string_view text) {
    if (text == "white") return rgb(255, 255, 255);
    if (text == "black") return rgb(0, 0, 0);
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    unsigned value = 0;
    if (text.size() != 6) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 6, value, 16);
    if (error != std::errc() || end != text.data() + 6) return std::nullopt;
    return rgb(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
}

} // namespace quorvel
