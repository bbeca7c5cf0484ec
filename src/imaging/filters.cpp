#include "imaging/filters.h"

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

Bitmap applyFilter(const Bitmap& source, FilterKind kind) {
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

} // namespace quorvel
