#include "imaging/filters.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <vector>

namespace quorvel {

namespace {

struct Tap {
    int dx;
    int dy;
    int weight;
};

struct Filter {
    std::vector<Tap> taps; // the non-zero weights only
    bool divideBy12;       // otherwise the low 8 bits of the sum
};

Filter filterOf(FilterKind kind) {
    switch (kind) {
    case FilterKind::LowPass:
        return {{{-1, -1, 1}, {0, -1, 1}, {1, -1, 1}, {-1, 0, 1}, {0, 0, 4}, {1, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}}, true};
    case FilterKind::HighPass:
        return {{{-1, -1, -1}, {0, -1, -1}, {1, -1, -1}, {-1, 0, -1}, {0, 0, 9}, {1, 0, -1}, {-1, 1, -1}, {0, 1, -1}, {1, 1, -1}},
                false};
    case FilterKind::VerticalEdge: return {{{0, -1, -1}, {0, 0, 1}}, false};
    case FilterKind::HorizontalEdge: return {{{-1, 0, -1}, {0, 0, 1}}, false};
    case FilterKind::DiagonalEdge: return {{{-1, -1, -1}, {0, 0, 1}}, false};
    }
    return {{}, false};
}

int channelValue(int sum, bool divideBy12) { return divideBy12 ? sum / 12 : sum & 0xFF; }

} // namespace

Bitmap applyFilterReference(const Bitmap& source, FilterKind kind) {
    Bitmap result = source;
    const Filter filter = filterOf(kind);
    for (int y = 1; y < source.height() - 1; ++y) {
        for (int x = 1; x < source.width() - 1; ++x) {
            int r = 0, g = 0, b = 0;
            for (const Tap& t : filter.taps) {
                const Colour c = source.pixel(x + t.dx, y + t.dy);
                r += t.weight * red(c);
                g += t.weight * green(c);
                b += t.weight * blue(c);
            }
            result.setPixel(x, y,
                            rgb(channelValue(r, filter.divideBy12), channelValue(g, filter.divideBy12),
                                channelValue(b, filter.divideBy12)));
        }
    }
    return result;
}

namespace {

// One output row of a 24-bit picture, byte by byte: every channel of the
// inner pixels, at byte offsets 3 .. 3 * (width - 1). Neighbours left and
// right lie 3 bytes away. The sums modulo 256 are taken in 8 bits, where
// unsigned arithmetic wraps exactly so.
constexpr std::size_t kLowPassChunk = 1024; // bytes of a row at a time

void filterRow24(FilterKind kind, const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down,
                 std::uint8_t* out, std::size_t first, std::size_t last) {
    switch (kind) {
    case FilterKind::LowPass:
        // The nine taps as three column sums plus three more of the centre,
        // each column sum formed once for the three outputs that use it.
        for (std::size_t start = first; start < last; start += kLowPassChunk) {
            const std::size_t end = std::min(last, start + kLowPassChunk);
            std::uint16_t columns[kLowPassChunk + 6];
            for (std::size_t i = start - 3; i < end + 3; ++i)
                columns[i - (start - 3)] = static_cast<std::uint16_t>(up[i] + mid[i] + down[i]);
            for (std::size_t i = start, j = 3; i < end; ++i, ++j) {
                const auto sum = static_cast<std::uint16_t>(columns[j - 3] + columns[j] + columns[j + 3] + 3u * mid[i]);
                out[i] = static_cast<std::uint8_t>(sum / 12u);
            }
        }
        break;
    case FilterKind::HighPass:
        for (std::size_t i = first; i < last; ++i) {
            const unsigned around = up[i - 3] + up[i] + up[i + 3] + mid[i - 3] + mid[i + 3] + down[i - 3] + down[i] +
                                    down[i + 3];
            out[i] = static_cast<std::uint8_t>(9u * mid[i] - around);
        }
        break;
    case FilterKind::VerticalEdge:
        for (std::size_t i = first; i < last; ++i) out[i] = static_cast<std::uint8_t>(mid[i] - up[i]);
        break;
    case FilterKind::HorizontalEdge:
        for (std::size_t i = first; i < last; ++i) out[i] = static_cast<std::uint8_t>(mid[i] - mid[i - 3]);
        break;
    case FilterKind::DiagonalEdge:
        for (std::size_t i = first; i < last; ++i) out[i] = static_cast<std::uint8_t>(mid[i] - up[i - 3]);
        break;
    }
}

} // namespace

Bitmap applyFilter(const Bitmap& source, FilterKind kind) {
    if (source.format() != PixelFormat::Rgb24) return applyFilterReference(source, kind);
    if (source.empty()) return source;
    // The result starts unfilled: each row is written in full below, the
    // pixels the filter leaves alone (the edges) copied from the source.
    Bitmap result = Bitmap::unfilled(source.width(), source.height());
    const std::size_t stride = source.stride();
    const std::size_t last = 3 * static_cast<std::size_t>(std::max(source.width() - 1, 1));
    const int bottom = source.height() - 1;
    std::memcpy(result.row(0), source.row(0), stride);
    std::memcpy(result.row(bottom), source.row(bottom), stride);
    for (int y = 1; y < bottom; ++y) {
        std::memcpy(result.row(y), source.row(y), 3);
        std::memcpy(result.row(y) + last, source.row(y) + last, stride - last);
        filterRow24(kind, source.row(y - 1), source.row(y), source.row(y + 1), result.row(y), 3, last);
    }
    return result;
}

} // namespace quorvel
