#include "imaging/filters.h"

#include "common/parallel.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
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

// The filter's colour at inner pixel (x, y) of `source`, read through pixel().
Colour filteredColour(const Bitmap& source, const Filter& filter, int x, int y) {
    int r = 0, g = 0, b = 0;
    for (const Tap& t : filter.taps) {
        const Colour c = source.pixel(x + t.dx, y + t.dy);
        r += t.weight * red(c);
        g += t.weight * green(c);
        b += t.weight * blue(c);
    }
    return rgb(channelValue(r, filter.divideBy12), channelValue(g, filter.divideBy12), channelValue(b, filter.divideBy12));
}

} // namespace

Bitmap applyFilterReference(const Bitmap& source, FilterKind kind) {
    Bitmap result = source;
    const Filter filter = filterOf(kind);
    for (int y = 1; y < source.height() - 1; ++y)
        for (int x = 1; x < source.width() - 1; ++x) result.setPixel(x, y, filteredColour(source, filter, x, y));
    return result;
}

namespace {

// One output row of a 24- or 32-bit picture, byte by byte: every channel of
// the inner pixels, at byte offsets kStep .. kStep * (width - 1). Neighbours
// left and right lie kStep bytes away. The sums modulo 256 are taken in 8
// bits, where unsigned arithmetic wraps exactly so.
constexpr std::size_t kLowPassChunk = 1024; // bytes of a row at a time
constexpr std::int64_t kRowsAtATime = 16;    // rows a thread takes at a time

template <std::size_t kStep>
void filterRow(FilterKind kind, const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down,
               std::uint8_t* out, std::size_t first, std::size_t last) {
    switch (kind) {
    case FilterKind::LowPass:
        // The nine taps as three column sums plus three more of the centre,
        // each column sum formed once for the three outputs that use it.
        for (std::size_t start = first; start < last; start += kLowPassChunk) {
            const std::size_t end = std::min(last, start + kLowPassChunk);
            std::uint16_t columns[kLowPassChunk + 2 * kStep];
            for (std::size_t i = start - kStep; i < end + kStep; ++i)
                columns[i - (start - kStep)] = static_cast<std::uint16_t>(up[i] + mid[i] + down[i]);
            for (std::size_t i = start, j = kStep; i < end; ++i, ++j) {
                const auto sum =
                    static_cast<std::uint16_t>(columns[j - kStep] + columns[j] + columns[j + kStep] + 3u * mid[i]);
                out[i] = static_cast<std::uint8_t>(sum / 12u);
            }
        }
        break;
    case FilterKind::HighPass:
        for (std::size_t i = first; i < last; ++i) {
            const unsigned around = up[i - kStep] + up[i] + up[i + kStep] + mid[i - kStep] + mid[i + kStep] +
                                    down[i - kStep] + down[i] + down[i + kStep];
            out[i] = static_cast<std::uint8_t>(9u * mid[i] - around);
        }
        break;
    case FilterKind::VerticalEdge:
        for (std::size_t i = first; i < last; ++i) out[i] = static_cast<std::uint8_t>(mid[i] - up[i]);
        break;
    case FilterKind::HorizontalEdge:
        for (std::size_t i = first; i < last; ++i) out[i] = static_cast<std::uint8_t>(mid[i] - mid[i - kStep]);
        break;
    case FilterKind::DiagonalEdge:
        for (std::size_t i = first; i < last; ++i) out[i] = static_cast<std::uint8_t>(mid[i] - up[i - kStep]);
        break;
    }
}

// The filter of a 32-bit picture row by row: the inner pixels' fourth bytes,
// filtered as a channel of their own above, are the source's again
// afterwards, as setPixel leaves them; the border keeps its four bytes.
Bitmap applyFilter32(const Bitmap& source, FilterKind kind) {
    Bitmap result = source;
    const std::size_t last = 4 * static_cast<std::size_t>(source.width() - 1);
    // Each row is written from the source alone: the rows go to the threads in runs.
    forEachChunk(source.height() - 2, kRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        for (int y = 1 + static_cast<int>(first); y < 1 + end; ++y) {
            std::uint8_t* out = result.row(y);
            filterRow<4>(kind, source.row(y - 1), source.row(y), source.row(y + 1), out, 4, last);
            for (std::size_t at = 4 + 3; at < last; at += 4) out[at] = source.row(y)[at];
        }
    });
    return result;
}

// The closest table index of each colour, found once: 2^24 entries of the
// index + 1, 0 for a colour not yet seen, in zeroed pages taken only where
// colours fall. The threads share it: an entry is only ever 0 or the one
// index its colour has, so a relaxed atomic store loses nothing when two
// threads find the same colour at once.
class ClosestIndexMemo {
public:
    explicit ClosestIndexMemo(const Bitmap& picture)
        : table_(picture), indices_(static_cast<std::uint16_t*>(std::calloc(std::size_t{1} << 24, sizeof(std::uint16_t)))) {
        if (!indices_) throw std::bad_alloc();
    }
    int closestIndex(Colour c) const {
        std::atomic_ref<std::uint16_t> memo(indices_.get()[c & 0x00FFFFFFu]);
        std::uint16_t known = memo.load(std::memory_order_relaxed);
        if (known == 0) {
            known = static_cast<std::uint16_t>(table_.closestIndex(c) + 1);
            memo.store(known, std::memory_order_relaxed);
        }
        return known - 1;
    }

private:
    struct Free {
        void operator()(std::uint16_t* p) const { std::free(p); }
    };
    const Bitmap& table_;
    std::unique_ptr<std::uint16_t, Free> indices_;
};

// The 24-bit row filter over each row's colours as blue, green, red bytes,
// for the pictures whose pixels are not such bytes (a colour table, 15 or 16
// bits): each result colour goes to `write(x, y, colour)`. Each run of rows
// reads the source alone and writes its own rows.
template <class Write>
void filterRowsAsBytes(const Bitmap& source, FilterKind kind, Write write) {
    const auto width = static_cast<std::size_t>(source.width());
    forEachChunk(source.height() - 2, kRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        std::vector<Colour> colours(width);
        std::vector<std::uint8_t> rows(4 * 3 * width); // rows y - 1, y, y + 1 at (y % 3), the result's row last
        auto rowAt = [&](int y) { return rows.data() + static_cast<std::size_t>(y % 3) * 3 * width; };
        auto readBytes = [&](int y) {
            source.readRow(y, colours.data());
            std::uint8_t* bytes = rowAt(y);
            for (std::size_t x = 0; x < width; ++x) {
                bytes[3 * x] = static_cast<std::uint8_t>(blue(colours[x]));
                bytes[3 * x + 1] = static_cast<std::uint8_t>(green(colours[x]));
                bytes[3 * x + 2] = static_cast<std::uint8_t>(red(colours[x]));
            }
        };
        std::uint8_t* out = rows.data() + 9 * width;
        const int top = 1 + static_cast<int>(first);
        readBytes(top - 1);
        readBytes(top);
        for (int y = top; y < 1 + end; ++y) {
            readBytes(y + 1);
            filterRow<3>(kind, rowAt(y - 1), rowAt(y), rowAt(y + 1), out, 3, 3 * (width - 1));
            for (std::size_t x = 1; x + 1 < width; ++x)
                write(static_cast<int>(x), y, rgb(out[3 * x + 2], out[3 * x + 1], out[3 * x]));
        }
    });
}

// With a colour table each result colour's index is looked up once:
// setPixel would search the table for every pixel.
Bitmap applyFilterIndexed(const Bitmap& source, FilterKind kind) {
    Bitmap result = source;
    const ClosestIndexMemo memo(result);
    filterRowsAsBytes(source, kind, [&](int x, int y, Colour c) { result.setIndexAt(x, y, memo.closestIndex(c)); });
    return result;
}

Bitmap applyFilter16(const Bitmap& source, FilterKind kind) {
    Bitmap result = source;
    filterRowsAsBytes(source, kind, [&](int x, int y, Colour c) { result.setPixel(x, y, c); });
    return result;
}

} // namespace

Bitmap applyFilter(const Bitmap& source, FilterKind kind) {
    if (source.width() < 3 || source.height() < 3) return source;
    if (hasColourTable(source.format())) return applyFilterIndexed(source, kind);
    if (source.format() == PixelFormat::Rgb32) return applyFilter32(source, kind);
    if (source.format() == PixelFormat::Rgb555 || source.format() == PixelFormat::Rgb565) return applyFilter16(source, kind);
    if (source.format() != PixelFormat::Rgb24) return applyFilterReference(source, kind);
    // The result starts unfilled: each row is written in full below, the
    // pixels the filter leaves alone (the edges) copied from the source.
    Bitmap result = Bitmap::unfilled(source.width(), source.height());
    const std::size_t stride = source.stride();
    const std::size_t last = 3 * static_cast<std::size_t>(std::max(source.width() - 1, 1));
    const int bottom = source.height() - 1;
    std::memcpy(result.row(0), source.row(0), stride);
    std::memcpy(result.row(bottom), source.row(bottom), stride);
    // Each row is written from the source alone: the rows go to the threads in runs.
    forEachChunk(bottom - 1, kRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        for (int y = 1 + static_cast<int>(first); y < 1 + end; ++y) {
            std::memcpy(result.row(y), source.row(y), 3);
            std::memcpy(result.row(y) + last, source.row(y) + last, stride - last);
            filterRow<3>(kind, source.row(y - 1), source.row(y), source.row(y + 1), result.row(y), 3, last);
        }
    });
    return result;
}

} // namespace quorvel
