#include "transform/zoom.h"

#include "common/parallel.h"
#include "common/processor.h"
#include "transform/lanes.h"
#include "transform/truncation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <vector>

namespace quorvel {

namespace {

Colour readAt(const Bitmap& bitmap, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height()) return CLR_INVALID;
    return bitmap.pixel(static_cast<int>(x), static_cast<int>(y));
}

// Indices 0, 1, ... while the index is below `extent` (a product in the
// extended format): one pass more than whole pixels when it is fractional.
std::int64_t passesBelow(long double extent) {
    std::int64_t n = 0;
    if (extent > 0) n = static_cast<std::int64_t>(std::ceil(extent));
    return n;
}

// The source coordinate nearest toward the top-left of result index i.
std::int64_t nearestSource(std::int64_t i, long double z) {
    return static_cast<std::int64_t>(static_cast<long double>(i) / z);
}

// The neighbours and weights of one result column (or row).
struct BlendAxis {
    std::int64_t first;  // x0
    std::int64_t second; // x1
    long double weight;  // wx, a float
    long double weight1; // wx1, a float
};

BlendAxis blendAxis(std::int64_t i, float zf) {
    const long double z = zf;
    const long double q = static_cast<long double>(i) / z;
    const double qd = static_cast<double>(q);
    const double below = std::floor(qd);
    const float fx = static_cast<float>((q - static_cast<long double>(below)) * z);
    const float wx = static_cast<float>(((z - 1) - static_cast<long double>(fx)) / (z - 1));
    const float wx1 = static_cast<float>(1 - static_cast<long double>(wx));
    return {static_cast<std::int64_t>(below), static_cast<std::int64_t>(std::ceil(qd)), wx, wx1};
}

// Truncated toward zero, then its low 8 bits as two's complement.
int wrapChannel(long double value) {
    // Only a factor of 1 or less, which never blends, could make it unbounded.
    if (!(value > -1.0e18L && value < 1.0e18L)) return 0;
    if (value > -1048576.0L && value < 1048576.0L) {
        // Truncated through a double, which lies within 2^-33 of the value,
        // then moved by one where the rounding crossed a whole number: exact
        // comparisons in the extended format decide. This avoids switching
        // the x87 unit's rounding mode for every channel, which costs more
        // than the blend itself.
        const auto rounded = static_cast<double>(value);
        auto whole = static_cast<std::int64_t>(rounded);
        const auto back = static_cast<long double>(whole);
        if (value >= 0) {
            if (back > value) --whole;
            else if (back + 1 <= value) ++whole;
        } else {
            if (back < value) ++whole;
            else if (back - 1 >= value) --whole;
        }
        return static_cast<int>(static_cast<std::uint64_t>(whole) & 0xFFu);
    }
    const auto whole = static_cast<std::int64_t>(value);
    return static_cast<int>(static_cast<std::uint64_t>(whole) & 0xFFu);
}

} // namespace

float zoomFactorAt(int position) {
    const double e = static_cast<double>((position - 10) * 0.1L);
    return static_cast<float>(std::pow(10.0L, static_cast<long double>(e)));
}

std::string ZoomFactorText(float z) {
    // %g keeps 4 significant digits and drops trailing zeros and a bare point;
    // the factors 0.1 to 10 never reach its exponent form.
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(z));
    return text;
}

ZoomSize zoomedSize(int width, int height, float z) {
    const long double wide = z;
    return {static_cast<std::int64_t>(static_cast<long double>(width) * wide),
            static_cast<std::int64_t>(static_cast<long double>(height) * wide)};
}

void ZoomNearestReference(const Bitmap& source, Bitmap& result, float zf) {
    const long double z = zf;
    const std::int64_t rows = passesBelow(static_cast<long double>(source.height()) * z);
    const std::int64_t columns = passesBelow(static_cast<long double>(source.width()) * z);
    // Passes beyond the result write nothing, so they are not made.
    const std::int64_t shownRows = std::min<std::int64_t>(rows, result.height());
    const std::int64_t shownColumns = std::min<std::int64_t>(columns, result.width());
    // A quotient depends on its own index only: formed once per column.
    std::vector<std::int64_t> sourceColumn(static_cast<std::size_t>(shownColumns));
    for (std::int64_t j = 0; j < shownColumns; ++j) sourceColumn[static_cast<std::size_t>(j)] = nearestSource(j, z);
    for (std::int64_t i = 0; i < shownRows; ++i) {
        const std::int64_t y = nearestSource(i, z);
        for (std::int64_t j = 0; j < shownColumns; ++j)
            result.setPixel(static_cast<int>(j), static_cast<int>(i),
                            readAt(source, sourceColumn[static_cast<std::size_t>(j)], y));
    }
}

void ZoomBilinearReference(const Bitmap& source, Bitmap& result, float zf) {
    const long double z = zf;
    const std::int64_t columns = passesBelow(static_cast<long double>(source.width()) * z);
    const std::int64_t rows = passesBelow(static_cast<long double>(source.height()) * z);
    const std::int64_t shownColumns = std::min<std::int64_t>(columns, result.width());
    const std::int64_t shownRows = std::min<std::int64_t>(rows, result.height());
    // Row values are the same in every column: formed once per row. Each
    // pixel is written once, so going row by row changes no result.
    std::vector<BlendAxis> column(static_cast<std::size_t>(shownColumns));
    for (std::int64_t i = 0; i < shownColumns; ++i) column[static_cast<std::size_t>(i)] = blendAxis(i, zf);
    for (std::int64_t j = 0; j < shownRows; ++j) {
        const BlendAxis ry = blendAxis(j, zf);
        for (std::int64_t i = 0; i < shownColumns; ++i) {
            const BlendAxis& cx = column[static_cast<std::size_t>(i)];
            const Colour c00 = readAt(source, cx.first, ry.first);
            const Colour c10 = readAt(source, cx.second, ry.first);
            const Colour c01 = readAt(source, cx.first, ry.second);
            const Colour c11 = readAt(source, cx.second, ry.second);
            const auto blend = [&](int (*channel)(Colour)) {
                const long double top = static_cast<long double>(channel(c00)) * cx.weight +
                                        static_cast<long double>(channel(c10)) * cx.weight1;
                const long double bottom = static_cast<long double>(channel(c01)) * cx.weight +
                                           static_cast<long double>(channel(c11)) * cx.weight1;
                return wrapChannel(top * ry.weight + bottom * ry.weight1);
            };
            result.setPixel(static_cast<int>(i), static_cast<int>(j), rgb(blend(red), blend(green), blend(blue)));
        }
    }
}

namespace {

// The source's rows as Colours, with one more column beyond the right edge
// and one more row beyond the bottom, where reads yield CLR_INVALID.
class PaddedRows {
public:
    explicit PaddedRows(const Bitmap& source)
        : source_(source), width_(static_cast<std::size_t>(source.width())), row_(width_ + 1, CLR_INVALID),
          beyond_(width_ + 1, CLR_INVALID) {}
    // y in 0 .. height.
    const Colour* at(std::int64_t y) {
        if (y >= source_.height()) return beyond_.data();
        if (y != loaded_) {
            source_.readRow(static_cast<int>(y), row_.data());
            loaded_ = y;
        }
        return row_.data();
    }

private:
    const Bitmap& source_;
    std::size_t width_;
    std::vector<Colour> row_;
    std::vector<Colour> beyond_;
    std::int64_t loaded_ = -1;
};

void putRgb24(std::uint8_t* out, Colour c) {
    // As a pixel write: CLR_INVALID (a read beyond the source) writes black.
    if (c & 0x80000000u) c = kBlack;
    out[0] = static_cast<std::uint8_t>(blue(c));
    out[1] = static_cast<std::uint8_t>(green(c));
    out[2] = static_cast<std::uint8_t>(red(c));
}

} // namespace

namespace {

// The result rows the zooms' threads take at a time.
constexpr std::int64_t kZoomRowsAtATime = 64;

// Both write every pixel of `result` when they return true; false: they
// cannot take this case and wrote nothing.
bool zoomNearestRows(const Bitmap& source, Bitmap& result, float zf) {
    const long double z = zf;
    const std::int64_t shownRows =
        std::min<std::int64_t>(passesBelow(static_cast<long double>(source.height()) * z), result.height());
    const std::int64_t shownColumns =
        std::min<std::int64_t>(passesBelow(static_cast<long double>(source.width()) * z), result.width());
    // Source columns as byte offsets into a row packed 3 bytes a pixel.
    std::vector<std::uint32_t> sourceOffset(static_cast<std::size_t>(shownColumns));
    bool inside = result.format() == PixelFormat::Rgb24;
    for (std::int64_t j = 0; j < shownColumns && inside; ++j) {
        const std::int64_t x = nearestSource(j, z);
        inside = x >= 0 && x <= source.width();
        sourceOffset[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(3 * x);
    }
    if (!inside || shownRows != result.height() || shownColumns != result.width()) return false;
    // Row by row: a result row that samples the same source row as the one
    // above it is the same bytes, copied.
    // Each run of rows starts from a source row of its own: a row is copied only from above it in the same run.
    forEachChunk(shownRows, kZoomRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        PaddedRows rows(source);
        std::vector<std::uint8_t> packed(3 * (static_cast<std::size_t>(source.width()) + 1));
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(shownColumns);
        std::int64_t previous = -1;
        for (std::int64_t i = first; i < end; ++i) {
            const std::int64_t y = nearestSource(i, z);
            std::uint8_t* out = result.row(static_cast<int>(i));
            if (y == previous) {
                std::memcpy(out, result.row(static_cast<int>(i - 1)), rowBytes);
                continue;
            }
            previous = y;
            // The source row as the bytes each pixel writes (a read outside writes black).
            const Colour* colours = y >= 0 ? rows.at(y) : nullptr;
            for (int x = 0; x <= source.width(); ++x) putRgb24(packed.data() + 3 * x, colours ? colours[x] : CLR_INVALID);
            const std::uint8_t* from = packed.data();
            for (std::int64_t j = 0; j < shownColumns; ++j, out += 3) {
                const std::uint8_t* p = from + sourceOffset[static_cast<std::size_t>(j)];
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
            }
        }
    });
    return true;
}

// Weights as whole multiples of 2^-27 (0 .. 2^27), when every weight of the
// axis is such a multiple within 0 .. 1.
constexpr int kWeightBits = 27;

bool asWholeWeights(const BlendAxis& a, std::uint64_t& w, std::uint64_t& w1) {
    const long double scale = static_cast<long double>(std::uint64_t{1} << kWeightBits);
    const long double sw = a.weight * scale, sw1 = a.weight1 * scale;
    if (!(sw >= 0 && sw <= scale && sw1 >= 0 && sw1 <= scale)) return false;
    w = static_cast<std::uint64_t>(sw);
    w1 = static_cast<std::uint64_t>(sw1);
    return static_cast<long double>(w) == sw && static_cast<long double>(w1) == sw1;
}

struct WholeAxis {
    std::int64_t first, second;
    std::uint64_t weight, weight1;
};


// One result row's values N >> 54 with N = T Wy + B Wy1, from the horizontal
// sums T above and B below (T = a Wx + b Wx1 < 255 * 2^28 < 2^36) and the
// row's weights (at most 2^27), each value's low 8 bits kept, in 32-bit
// lanes. T = t0 + 2^15 t1 + 2^30 t2 in 15-bit limbs (t2 < 2^6), B alike,
// Wy = w0 + 2^15 w1 (w1 <= 2^12), Wy1 alike; a lane holds the pair (t, b) of
// one limb and multiplies it by a pair of weight limbs, adding the two
// products (pmaddwd): P_ij = t_i w_j + b_i w1_j. Every operand is below 2^15,
// so the signed multiply is exact, and P00, P10 < 2 * 2^30 = 2^31,
// P01, P11 < 2^15 * 2^13 = 2^28, P20 < 2^22, P21 < 2^19: no lane overflows.
// N = P00 + 2^15 (P10 + P01) + 2^30 (P20 + P11) + 2^45 P21, so with
// s1 = P10 + P01 + (P00 >> 15) (below 2^32, unsigned) and
// s2 = P20 + P11 + (s1 >> 15) (below 2^29), each shift dropping only bits
// worth less than one step of what it is added to, N >> 30 = s2 + 2^15 P21,
// and N >> 54 is that >> 24, whose low 8 bits are bits 24 to 31 of
// s2 + 2^15 P21 taken modulo 2^32. The horizontal sums are formed the same
// way: with L0 = a (Wx & 0x7FFF) + b (Wx1 & 0x7FFF) and L1 of the high limbs,
// T = L0 + 2^15 L1, so t0 = L0 & 0x7FFF and t1, t2 come from L1 + (L0 >> 15).
// Sixteen (SSE2) or thirty-two (AVX2) values at a time.
namespace sse2 {
using Lanes = Sse2Lanes;
#include "transform/blend_kernel.inc"
} // namespace sse2
QUORVEL_BEGIN_AVX2
namespace avx2 {
using Lanes = Avx2Lanes;
#include "transform/blend_kernel.inc"
} // namespace avx2
QUORVEL_END_AVX2

// A channel of a Colour by its place in a 24-bit pixel (0 blue, 1 green, 2
// red); a read beyond the source (CLR_INVALID) gives 255.
inline unsigned channelAt(Colour c, std::size_t place) { return (c >> (16 - 8 * place)) & 0xFFu; }

// The bilinear blends go through blocks of this many result columns, all rows
// each: the horizontal sums of a block stay in cache.
constexpr std::int64_t kBlendBlock = 512;

// The horizontal blends of the source rows a result row reads, each formed
// once for all the result rows that read it; when a third row is needed, the
// one further up is done with.
template <class Sum>
class HorizontalSums {
public:
    explicit HorizontalSums(std::size_t values) {
        for (std::vector<Sum>& sums : sums_) sums.resize(values);
    }
    // The sums of source row y, formed by form(y, sums) when not at hand.
    template <class Form>
    const Sum* of(std::int64_t y, Form&& form) {
        for (int h = 0; h < 2; ++h)
            if (rows_[h] == y) return sums_[h].data();
        const int h = rows_[0] < rows_[1] ? 0 : 1;
        rows_[h] = y;
        form(y, sums_[h].data());
        return sums_[h].data();
    }

private:
    std::int64_t rows_[2] = {-1, -1};
    std::vector<Sum> sums_[2];
};

// The blend for weights of any size, in doubles, two values at a time in
// SSE2. The products of a channel by a weight are exact in doubles and in
// the extended format alike (8 bits by a float's 24); each of the three sums
// and two products after them rounds by at most 2^-53 (2^-64) of the
// magnitudes A = |T| |wy| + |B| |wy1|, so the double lies within 4 * 2^-53 * A
// of the extended value, and A is at most 255 (|wx| + |wx1|) (|wy| + |wy1|).
// Where the double lies farther than 16 * 2^-53 times the largest A from
// every whole number, both truncate alike; elsewhere the value is formed in
// the extended format exactly as the reference forms it.
void blendInDoubles(const Bitmap& source, const std::vector<BlendAxis>& columnAxes,
                    const std::vector<BlendAxis>& rowAxes, Bitmap& result) {
    const auto largestSum = [](const std::vector<BlendAxis>& axes) {
        long double largest = 0;
        for (const BlendAxis& a : axes) largest = std::max(largest, std::fabs(a.weight) + std::fabs(a.weight1));
        return static_cast<double>(largest);
    };
    // 1.01: forming the bound itself rounds three times, each by at most 2^-53.
    const double bound = kDoubleAllowance * 255.0 * largestSum(columnAxes) * largestSum(rowAxes) * 1.01;
    const auto columns = static_cast<std::int64_t>(columnAxes.size());
    // The weights are floats: as doubles they are the same numbers.
    std::vector<double> columnWeights(2 * columnAxes.size());
    for (std::size_t i = 0; i < columnAxes.size(); ++i) {
        columnWeights[2 * i] = static_cast<double>(columnAxes[i].weight);
        columnWeights[2 * i + 1] = static_cast<double>(columnAxes[i].weight1);
    }
    // The threads take runs of result rows, each with horizontal sums of its own.
    forEachChunk(static_cast<std::int64_t>(rowAxes.size()), kZoomRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        for (std::int64_t i0 = 0; i0 < columns; i0 += kBlendBlock) {
            const std::int64_t i1 = std::min(i0 + kBlendBlock, columns);
            const std::size_t bytes = 3 * static_cast<std::size_t>(i1 - i0);
            HorizontalSums<double> sums(bytes);
            // The source rows as Colours, the upper and the lower row of a result row each in its own.
            PaddedRows upperRows(source), lowerRows(source);
            std::int64_t upperY = -1;
            const auto form = [&](std::int64_t y, double* out) {
                const Colour* line = (y == upperY ? upperRows : lowerRows).at(y);
                for (std::int64_t i = i0; i < i1; ++i) {
                    const BlendAxis& cx = columnAxes[static_cast<std::size_t>(i)];
                    const Colour a = line[cx.first], b = line[cx.second];
                    const double wx = columnWeights[2 * static_cast<std::size_t>(i)];
                    const double wx1 = columnWeights[2 * static_cast<std::size_t>(i) + 1];
                    for (std::size_t place = 0; place < 3; ++place)
                        out[3 * static_cast<std::size_t>(i - i0) + place] =
                            static_cast<double>(channelAt(a, place)) * wx + static_cast<double>(channelAt(b, place)) * wx1;
                }
            };
            for (auto j = static_cast<std::size_t>(first); j < static_cast<std::size_t>(end); ++j) {
                const BlendAxis& ry = rowAxes[j];
                upperY = ry.first;
                const double* top = sums.of(ry.first, form);
                const double* bottom = sums.of(ry.second, form);
                const auto wy = static_cast<double>(ry.weight), wy1 = static_cast<double>(ry.weight1);
                std::uint8_t* out = result.row(static_cast<int>(j)) + 3 * i0;
                const Colour* upper = upperRows.at(ry.first);
                const Colour* lower = lowerRows.at(ry.second);
                const auto extended = [&](std::size_t k) {
                    const BlendAxis& cx = columnAxes[static_cast<std::size_t>(i0) + k / 3];
                    const std::size_t place = k % 3;
                    const long double t = static_cast<long double>(channelAt(upper[cx.first], place)) * cx.weight +
                                          static_cast<long double>(channelAt(upper[cx.second], place)) * cx.weight1;
                    const long double b = static_cast<long double>(channelAt(lower[cx.first], place)) * cx.weight +
                                          static_cast<long double>(channelAt(lower[cx.second], place)) * cx.weight1;
                    out[k] = static_cast<std::uint8_t>(wrapChannel(t * ry.weight + b * ry.weight1));
                };
                const __m128d wyV = _mm_set1_pd(wy), wy1V = _mm_set1_pd(wy1), boundV = _mm_set1_pd(bound);
                const __m128i lowByte = _mm_set1_epi32(0xFF);
                std::size_t k = 0;
                for (; k + 8 <= bytes; k += 8) {
                    __m128i truncated[4];
                    int pass = 0;
                    for (int q = 0; q < 4; ++q) {
                        const __m128d value = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(top + k + 2 * q), wyV),
                                                         _mm_mul_pd(_mm_loadu_pd(bottom + k + 2 * q), wy1V));
                        pass |= truncatesPair(value, boundV, truncated[q]) << (2 * q);
                    }
                    const __m128i four = _mm_and_si128(_mm_unpacklo_epi64(truncated[0], truncated[1]), lowByte);
                    const __m128i four1 = _mm_and_si128(_mm_unpacklo_epi64(truncated[2], truncated[3]), lowByte);
                    const __m128i words = _mm_packs_epi32(four, four1);
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
                    if (pass != 0xFF)
                        for (int l = 0; l < 8; ++l)
                            if (!(pass >> l & 1)) extended(k + static_cast<std::size_t>(l));
                }
                for (; k < bytes; ++k) extended(k);
            }
        }
    });
}

bool zoomBilinearRows(const Bitmap& source, Bitmap& result, float zf) {
    const long double z = zf;
    const std::int64_t shownColumns =
        std::min<std::int64_t>(passesBelow(static_cast<long double>(source.width()) * z), result.width());
    const std::int64_t shownRows =
        std::min<std::int64_t>(passesBelow(static_cast<long double>(source.height()) * z), result.height());
    if (result.format() != PixelFormat::Rgb24 || shownRows != result.height() || shownColumns != result.width())
        return false;
    std::vector<BlendAxis> columnAxes(static_cast<std::size_t>(shownColumns)), rowAxes(static_cast<std::size_t>(shownRows));
    const auto fill = [&](std::vector<BlendAxis>& axes, std::int64_t extent) {
        bool inside = true;
        for (std::size_t i = 0; i < axes.size() && inside; ++i) {
            axes[i] = blendAxis(static_cast<std::int64_t>(i), zf);
            inside = axes[i].first >= 0 && axes[i].second >= axes[i].first && axes[i].second <= extent;
        }
        return inside;
    };
    if (!fill(columnAxes, source.width()) || !fill(rowAxes, source.height())) return false;

    // When every weight is a multiple of 2^-27 within 0 .. 1 (so at factor
    // 10), the extended format computes the blend exactly: each product of a
    // channel by a weight is a multiple of 2^-27 below 2^8 (35 bits, as
    // 255 * 2^27 < 2^35); their sum is a multiple of 2^-27 below 2^9 (36
    // bits); times a row weight, a multiple of 2^-54 below 2^9 (63 bits), and
    // so is the final sum. All fit the 64-bit significand, so nothing is
    // rounded, and the value is exactly N / 2^54 with N the same sums in
    // whole numbers, below 2^63. Its truncation is N >> 54.
    const auto whole = [](const std::vector<BlendAxis>& axes, std::vector<WholeAxis>& out) {
        out.resize(axes.size());
        for (std::size_t i = 0; i < axes.size(); ++i) {
            out[i].first = axes[i].first;
            out[i].second = axes[i].second;
            if (!asWholeWeights(axes[i], out[i].weight, out[i].weight1)) return false;
        }
        return true;
    };
    std::vector<WholeAxis> column, row;
    if (!whole(columnAxes, column) || !whole(rowAxes, row)) {
        blendInDoubles(source, columnAxes, rowAxes, result);
        return true;
    }

    const bool avx2Lanes = processorHasAvx2();
    const std::size_t groupValues = avx2Lanes ? avx2::kGroupValues : sse2::kGroupValues;
    // For each value, in the order of the registers the kernels read: its
    // two neighbours' channels as offsets into the source pixels its block
    // spans, and its weights' limbs as pairs. A block's values are a whole
    // number of groups, but for the last block's.
    const std::size_t blockValues = 3 * static_cast<std::size_t>(kBlendBlock);
    const auto blocks = static_cast<std::size_t>((shownColumns + kBlendBlock - 1) / kBlendBlock);
    const std::size_t planned = blockValues * blocks;
    std::vector<std::uint32_t> firstAt(planned), secondAt(planned);
    std::vector<std::int32_t> lowWeights(planned), highWeights(planned);
    std::vector<std::int64_t> spanFirst(blocks), spanPixels(blocks);
    // When every column's second neighbour is the pixel after its first (or
    // weighs nothing), the two channels are read as one word.
    bool words = true;
    for (const WholeAxis& cx : column) words = words && (cx.second == cx.first + 1 || cx.weight1 == 0);
    for (std::size_t block = 0; block < blocks; ++block) {
        const auto i0 = static_cast<std::int64_t>(block) * kBlendBlock;
        const std::int64_t i1 = std::min(i0 + kBlendBlock, shownColumns);
        spanFirst[block] = column[static_cast<std::size_t>(i0)].first;
        spanPixels[block] = column[static_cast<std::size_t>(i1 - 1)].second - spanFirst[block] + 1;
        for (std::size_t k = 0; k < 3 * static_cast<std::size_t>(i1 - i0); ++k) {
            const std::size_t at = block * blockValues + (avx2Lanes ? avx2::registerPlace(k) : sse2::registerPlace(k));
            const WholeAxis& cx = column[static_cast<std::size_t>(i0) + k / 3];
            firstAt[at] = static_cast<std::uint32_t>(3 * (cx.first - spanFirst[block])) + static_cast<std::uint32_t>(k % 3);
            secondAt[at] = static_cast<std::uint32_t>(3 * (cx.second - spanFirst[block])) + static_cast<std::uint32_t>(k % 3);
            lowWeights[at] = static_cast<std::int32_t>((cx.weight & 0x7FFF) | (cx.weight1 & 0x7FFF) << 16);
            highWeights[at] = static_cast<std::int32_t>(cx.weight >> 15 | (cx.weight1 >> 15) << 16);
        }
    }
    // The threads take runs of result rows, each with horizontal sums of its own.
    forEachChunk(shownRows, kZoomRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        for (std::int64_t i0 = 0; i0 < shownColumns; i0 += kBlendBlock) {
            const auto block = static_cast<std::size_t>(i0 / kBlendBlock);
            const std::int64_t i1 = std::min(i0 + kBlendBlock, shownColumns);
            const std::size_t bytes = 3 * static_cast<std::size_t>(i1 - i0);
            // Separable: the blend along a source row depends on that row and the
            // column only, so it is formed once per source row (at factor 10 each
            // serves ten result rows), as whole numbers at scale 2^27 in limbs.
            const std::size_t groups = (bytes + groupValues - 1) / groupValues, whole = bytes / groupValues;
            HorizontalSums<std::uint16_t> sums(3 * groupValues * groups);
            std::vector<std::uint16_t> pairs(6 * groupValues * groups);
            // Three bytes more for the last pixel's word.
            std::vector<std::uint8_t> span(3 * static_cast<std::size_t>(spanPixels[block]) + 3);
            std::vector<std::int32_t> channels(groupValues * groups);
            std::int64_t pairedRows[2] = {-1, -1};
            PaddedRows upperRows(source), lowerRows(source);
            std::int64_t upperY = -1;
            const auto form = [&](std::int64_t y, std::uint16_t* limbs) {
                // The span's channels in the order channelAt numbers them (a
                // 24-bit row's own); beyond the right or bottom edge each reads 255.
                const std::int64_t x0 = spanFirst[block], count = spanPixels[block];
                if (source.format() == PixelFormat::Rgb24) {
                    const std::int64_t inside = y < source.height() ? std::min(count, source.width() - x0) : 0;
                    if (inside > 0) std::memcpy(span.data(), source.row(static_cast<int>(y)) + 3 * x0, 3 * static_cast<std::size_t>(inside));
                    std::fill(span.begin() + 3 * std::max<std::int64_t>(inside, 0), span.end() - 3, std::uint8_t{255});
                } else {
                    const Colour* line = (y == upperY ? upperRows : lowerRows).at(y);
                    for (std::int64_t x = 0; x < count; ++x)
                        for (std::size_t place = 0; place < 3; ++place)
                            span[3 * static_cast<std::size_t>(x) + place] = static_cast<std::uint8_t>(channelAt(line[x0 + x], place));
                }
                const std::size_t base = block * blockValues;
                if (words)
                    for (std::size_t r = 0; r < channels.size(); ++r) std::memcpy(&channels[r], span.data() + firstAt[base + r], 4);
                else
                    for (std::size_t r = 0; r < channels.size(); ++r)
                        channels[r] = static_cast<std::int32_t>(span[firstAt[base + r]] | span[secondAt[base + r]] << 16);
                if (avx2Lanes)
                    avx2::formLimbs(channels.data(), lowWeights.data() + base, highWeights.data() + base, limbs, groups, words);
                else
                    sse2::formLimbs(channels.data(), lowWeights.data() + base, highWeights.data() + base, limbs, groups, words);
            };
            // A row whose weights are 1 and 0 (or 0 and 1) holds T >> 27 of the
            // one source row it takes in full (N = T * 2^27), so a later row
            // taking the same source row in full is the same bytes, copied
            // (at factor 10 the last row of each ten and the first of the next).
            constexpr std::uint64_t kWhole = std::uint64_t{1} << kWeightBits;
            std::int64_t plainSource = -1, plainRow = -1;
            for (std::int64_t j = first; j < end; ++j) {
                const WholeAxis& ry = row[static_cast<std::size_t>(j)];
                std::uint8_t* out = result.row(static_cast<int>(j)) + 3 * i0;
                const bool takesFirst = ry.weight == kWhole && ry.weight1 == 0;
                if (takesFirst || (ry.weight == 0 && ry.weight1 == kWhole)) {
                    const std::int64_t taken = takesFirst ? ry.first : ry.second;
                    if (taken == plainSource) {
                        std::memcpy(out, result.row(static_cast<int>(plainRow)) + 3 * i0, bytes);
                        continue;
                    }
                    plainSource = taken;
                    plainRow = j;
                }
                upperY = ry.first;
                const std::uint16_t* top = sums.of(ry.first, form);
                const std::uint16_t* bottom = sums.of(ry.second, form);
                if (ry.first != pairedRows[0] || ry.second != pairedRows[1]) {
                    pairedRows[0] = ry.first;
                    pairedRows[1] = ry.second;
                    if (avx2Lanes)
                        avx2::pairUp(top, bottom, pairs.data(), groups);
                    else
                        sse2::pairUp(top, bottom, pairs.data(), groups);
                }
                const auto blend = avx2Lanes ? avx2::blendPairs : sse2::blendPairs;
                blend(pairs.data(), ry.weight, ry.weight1, out, whole);
                if (whole < groups) {
                    std::uint8_t rest[64];
                    blend(pairs.data() + 6 * groupValues * whole, ry.weight, ry.weight1, rest, 1);
                    std::memcpy(out + groupValues * whole, rest, bytes - groupValues * whole);
                }
            }
        }
    });
    return true;
}

} // namespace

void ZoomNearest(const Bitmap& source, Bitmap& result, float z) {
    if (!zoomNearestRows(source, result, z)) ZoomNearestReference(source, result, z);
}

void ZoomBilinear(const Bitmap& source, Bitmap& result, float z) {
    if (!zoomBilinearRows(source, result, z)) ZoomBilinearReference(source, result, z);
}

Bitmap zoomPicture(const Bitmap& source, float z, Interpolation interpolation) {
    Bitmap result;
    zoomPictureInto(source, z, interpolation, result);
    return result;
}

void zoomPictureInto(const Bitmap& source, float z, Interpolation interpolation, Bitmap& result) {
    const ZoomSize size = zoomedSize(source.width(), source.height(), z);
    requirePictureSize("The zoomed picture", size.width, size.height);
    const bool bilinear = z > 1.0f && interpolation == Interpolation::Bilinear;
    // The row-wise versions write every pixel: the result need not be made white first.
    if (result.width() != size.width || result.height() != size.height || result.format() != PixelFormat::Rgb24)
        result = Bitmap::unfilled(static_cast<int>(size.width), static_cast<int>(size.height));
    if (bilinear ? zoomBilinearRows(source, result, z) : zoomNearestRows(source, result, z)) return;
    result = Bitmap(static_cast<int>(size.width), static_cast<int>(size.height));
    if (bilinear)
        ZoomBilinearReference(source, result, z);
    else
        ZoomNearestReference(source, result, z);
}

} // namespace quorvel
