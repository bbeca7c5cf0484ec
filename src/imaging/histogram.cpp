#include "imaging/histogram.h"

#include "imaging/gray.h"
#include "common/parallel.h"
#include "common/processor.h"

#include <algorithm>
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#include <array>
#include <cstring>
#include <vector>

namespace quorvel {

namespace {

// GrayOf of a 24-bit row by tables: the level of each weight sum t, with 0
// where t is a multiple of 100 (no other sum gives 0); those few pixels then
// take the extended format.
struct GrayTables {
    std::array<std::uint16_t, 256> red, green, blue;
    std::array<std::uint8_t, 25501> level;
};

constexpr GrayTables makeGrayTables() {
    GrayTables t{};
    for (unsigned v = 0; v < 256; ++v) {
        t.red[v] = static_cast<std::uint16_t>(grayWeightSum(v, 0, 0));
        t.green[v] = static_cast<std::uint16_t>(grayWeightSum(0, v, 0));
        t.blue[v] = static_cast<std::uint16_t>(grayWeightSum(0, 0, v));
    }
    for (unsigned sum = 0; sum < t.level.size(); ++sum)
        t.level[sum] = static_cast<std::uint8_t>(sum % 100 != 0 ? sum / 100 + 1 : 0);
    return t;
}

constexpr GrayTables kGrayTables = makeGrayTables();

// Gray levels by tables from pixel `from` on; true when some sum was a
// multiple of 100 (its level is left 0).
bool grayLevels24ByTables(const std::uint8_t* row, int from, int width, std::uint8_t* levels) {
    const GrayTables& t = kGrayTables;
    bool multiples = false;
    for (int x = from; x < width; ++x) {
        const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
        const std::uint8_t level = t.level[t.blue[p[0]] + t.green[p[1]] + t.red[p[2]]];
        levels[x] = level;
        multiples |= level == 0;
    }
    return multiples;
}

// The shuffle that gathers byte `channel` of sixteen 3-byte pixels from the
// 16 bytes at `part` * 16 of them (0x80 clears a lane).
__m128i channelShuffle(int channel, int part) {
    alignas(16) std::int8_t lanes[16];
    for (int i = 0; i < 16; ++i) {
        const int at = 3 * i + channel - 16 * part;
        lanes[i] = static_cast<std::int8_t>(at >= 0 && at < 16 ? at : 0x80);
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}

struct ChannelShuffles {
    __m128i of[3][3];
    ChannelShuffles() {
        for (int c = 0; c < 3; ++c)
            for (int part = 0; part < 3; ++part) of[c][part] = channelShuffle(c, part);
    }
};

// The same levels sixteen pixels at a time: the weight sum (at most 25500)
// in 16-bit lanes, its quotient by 100 as (sum * 5243) >> 19, which is exact
// for every sum up to 25500, and the remainder telling the multiples apart.
__attribute__((target("ssse3"))) bool grayLevels24Ssse3(const std::uint8_t* row, int width, std::uint8_t* levels) {
    static const ChannelShuffles shuffles;
    const __m128i zero = _mm_setzero_si128();
    const __m128i redWeight = _mm_set1_epi16(30), greenWeight = _mm_set1_epi16(59), blueWeight = _mm_set1_epi16(11);
    const __m128i reciprocal = _mm_set1_epi16(5243), hundred = _mm_set1_epi16(100), one = _mm_set1_epi16(1);
    __m128i multiples = zero;
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
        const __m128i parts[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))};
        __m128i channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(parts[0], shuffles.of[c][0]),
                                                   _mm_shuffle_epi8(parts[1], shuffles.of[c][1])),
                                      _mm_shuffle_epi8(parts[2], shuffles.of[c][2]));
        __m128i level[2];
        for (int half = 0; half < 2; ++half) {
            const auto widen = [&](__m128i v) { return half == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero); };
            const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(widen(channel[2]), redWeight),
                                                            _mm_mullo_epi16(widen(channel[1]), greenWeight)),
                                              _mm_mullo_epi16(widen(channel[0]), blueWeight));
            const __m128i quotient = _mm_srli_epi16(_mm_mulhi_epu16(sum, reciprocal), 3);
            const __m128i exact = _mm_cmpeq_epi16(_mm_mullo_epi16(quotient, hundred), sum);
            multiples = _mm_or_si128(multiples, exact);
            level[half] = _mm_andnot_si128(exact, _mm_add_epi16(quotient, one));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + x), _mm_packus_epi16(level[0], level[1]));
    }
    const bool tail = grayLevels24ByTables(row, x, width, levels);
    return tail || _mm_movemask_epi8(multiples) != 0;
}

// The same levels thirty-two pixels at a time: each pixel's bytes spread to
// four (blue, green, red, 0), multiplied by (11, 59, 30, 0) and added in
// pairs (pmaddubsw: bytes by weights below 128, pair sums below 2^15), the
// pairs then added (pmaddwd by 1): the same weight sum in whole numbers, and
// the same quotient and remainder as above. Reads four bytes past the last
// pixel it takes.
__attribute__((target("avx2"))) bool grayLevels24Avx2(const std::uint8_t* row, int width, std::uint8_t* levels) {
    const __m256i spread = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128));
    const __m256i weights = _mm256_set1_epi32(11 | 59 << 8 | 30 << 16);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i reciprocal = _mm256_set1_epi16(5243), hundred = _mm256_set1_epi16(100), one = _mm256_set1_epi16(1);
    __m256i multiples = _mm256_setzero_si256();
    int x = 0;
    for (; x + 34 <= width; x += 32) {
        const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
        // Register j: pixels 4j to 4j + 3 in its low half, 16 + 4j to 19 + 4j
        // in its high half, so that the packs below leave the levels in order.
        __m256i sums[4];
        for (int j = 0; j < 4; ++j) {
            const __m256i bytes = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12 * j))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48 + 12 * j)), 1);
            sums[j] = _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(bytes, spread), weights), ones);
        }
        __m256i level[2];
        for (int half = 0; half < 2; ++half) {
            const __m256i sum = _mm256_packs_epi32(sums[2 * half], sums[2 * half + 1]);
            const __m256i quotient = _mm256_srli_epi16(_mm256_mulhi_epu16(sum, reciprocal), 3);
            const __m256i exact = _mm256_cmpeq_epi16(_mm256_mullo_epi16(quotient, hundred), sum);
            multiples = _mm256_or_si256(multiples, exact);
            level[half] = _mm256_andnot_si256(exact, _mm256_add_epi16(quotient, one));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(levels + x), _mm256_packus_epi16(level[0], level[1]));
    }
    const bool tail = grayLevels24ByTables(row, x, width, levels);
    return tail || _mm256_movemask_epi8(multiples) != 0;
}

void grayLevels24(const std::uint8_t* row, int width, std::uint8_t* levels) {
    const bool multiples = processorHasAvx2()    ? grayLevels24Avx2(row, width, levels)
                           : processorHasSsse3() ? grayLevels24Ssse3(row, width, levels)
                                                 : grayLevels24ByTables(row, 0, width, levels);
    if (!multiples) return;
    const std::uint8_t* end = levels + width;
    for (auto* at = static_cast<std::uint8_t*>(std::memchr(levels, 0, static_cast<std::size_t>(width))); at;
         at = static_cast<std::uint8_t*>(std::memchr(at + 1, 0, static_cast<std::size_t>(end - at - 1)))) {
        const std::size_t x = static_cast<std::size_t>(at - levels);
        *at = GrayOfExtended(rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
}

// Copies a 16 x 16 block of bytes transposed: dst[c * dstStride + r] =
// src[r * srcStride + c]. In SSE2 registers, so the columns are written 16
// bytes at a time.
void transpose16(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst, std::size_t dstStride) {
    __m128i a[16], b[16];
    for (int r = 0; r < 16; ++r) a[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + r * srcStride));
    for (int i = 0; i < 8; ++i) {
        b[2 * i] = _mm_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
        b[2 * i + 1] = _mm_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            a[4 * i + j] = _mm_unpacklo_epi16(b[4 * i + j], b[4 * i + j + 2]);
            a[4 * i + j + 2] = _mm_unpackhi_epi16(b[4 * i + j], b[4 * i + j + 2]);
        }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j) {
            b[8 * i + j] = _mm_unpacklo_epi32(a[8 * i + j], a[8 * i + j + 4]);
            b[8 * i + j + 4] = _mm_unpackhi_epi32(a[8 * i + j], a[8 * i + j + 4]);
        }
    for (int j = 0; j < 8; ++j) {
        a[j] = _mm_unpacklo_epi64(b[j], b[j + 8]);
        a[j + 8] = _mm_unpackhi_epi64(b[j], b[j + 8]);
    }
    // After the four stages register k holds column perm(k).
    static constexpr int kColumn[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int k = 0; k < 16; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + kColumn[k] * dstStride), a[k]);
}

// Copies rows x columns transposed, by 16 x 16 blocks and the rest byte by byte.
void transpose(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst, std::size_t dstStride, int rows,
               int columns) {
    const int fullRows = rows / 16 * 16, fullColumns = columns / 16 * 16;
    // Column blocks outermost: the blocks that fill one run of destination
    // rows follow each other, so each run is finished while it is in cache.
    for (int c = 0; c < fullColumns; c += 16)
        for (int r = 0; r < fullRows; r += 16)
            transpose16(src + r * srcStride + c, srcStride, dst + c * dstStride + r, dstStride);
    for (int r = 0; r < rows; ++r)
        for (int c = (r < fullRows ? fullColumns : 0); c < columns; ++c) dst[c * dstStride + r] = src[r * srcStride + c];
}

// GrayOf of a picture's rows, row-major.
class RowLevels {
public:
    explicit RowLevels(const Bitmap& picture)
        : picture_(picture), colours_(picture.format() == PixelFormat::Rgb24 ? 0 : static_cast<std::size_t>(picture.width())) {}
    // The levels of rows y0 .. y0 + rows - 1 into out (rows * width bytes).
    void of(int y0, int rows, std::uint8_t* out) {
        const int width = picture_.width();
        for (int r = 0; r < rows; ++r) {
            std::uint8_t* levels = out + static_cast<std::size_t>(r) * width;
            if (picture_.format() == PixelFormat::Rgb24) {
                grayLevels24(picture_.row(y0 + r), width, levels);
                continue;
            }
            picture_.readRow(y0 + r, colours_.data());
            for (int x = 0; x < width; ++x) levels[x] = GrayOf(colours_[static_cast<std::size_t>(x)]);
        }
    }

private:
    const Bitmap& picture_;
    std::vector<Colour> colours_;
};

// Four tallies of every level, summed at the end, so that runs of one level
// do not wait on each other's increments.
using Tallies = std::array<std::array<std::int32_t, 256>, 4>;

void tally(const std::uint8_t* levels, std::size_t count, Tallies& counts) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        ++counts[0][levels[i]];
        ++counts[1][levels[i + 1]];
        ++counts[2][levels[i + 2]];
        ++counts[3][levels[i + 3]];
    }
    for (; i < count; ++i) ++counts[0][levels[i]];
}

// The totals of the tallies of every run; whole numbers add up to the same
// totals in any order.
void sumTallies(const std::vector<Tallies>& tallies, std::array<std::int32_t, 256>& histogram) {
    histogram = {};
    for (const Tallies& counts : tallies)
        for (std::size_t v = 0; v < 256; ++v) histogram[v] += counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
}

// Columns the histogram's threads take at a time.
constexpr std::int64_t kHistogramColumns = 256;

} // namespace

GrayLevelBuffers::GrayLevelBuffers()
    // Sized, not filled: the allocator's memory already reads as zeros.
    : GrayGrid(static_cast<std::size_t>(kGridColumns) * kGridRows) {}

std::array<std::int32_t, 256> grayLevelsByRows(const Bitmap& picture, std::uint8_t* levels) {
    const auto width = static_cast<std::size_t>(picture.width());
    const std::int64_t bands = picture.height() > 0 ? (picture.height() - 1) / kGridBandRows + 1 : 0;
    std::vector<Tallies> tallies(static_cast<std::size_t>(bands));
    // A run of bands writes and counts its own rows.
    forEachChunk(picture.height(), kGridBandRows, [&](std::int64_t first, std::int64_t end) {
        RowLevels rowLevels(picture);
        std::uint8_t* rows = levels + static_cast<std::size_t>(first) * width;
        const auto count = static_cast<std::size_t>(end - first);
        rowLevels.of(static_cast<int>(first), static_cast<int>(count), rows);
        tally(rows, count * width, tallies[static_cast<std::size_t>(first / kGridBandRows)]);
    });
    std::array<std::int32_t, 256> histogram{};
    sumTallies(tallies, histogram);
    return histogram;
}

void fillGrayGrid(GrayLevelBuffers& working, const Bitmap& picture) {
    const std::int32_t columns = std::max(picture.width(), kGridColumns);
    working.GrayGridRows = std::max(picture.height(), kGridRows);
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(working.GrayGridRows);
    if (working.GrayGrid.size() < cells) working.GrayGrid.resize(cells); // the new cells are zeros
    const int width = picture.width();
    // A band of rows fills its own rows of every column.
    forEachChunk(picture.height(), kGridBandRows, [&](std::int64_t first, std::int64_t end) {
        RowLevels levels(picture);
        std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * kGridBandRows);
        for (int y0 = static_cast<int>(first); y0 < end; y0 += kGridBandRows) {
            const int rows = std::min(kGridBandRows, picture.height() - y0);
            levels.of(y0, rows, band.data());
            if (width > 0)
                transpose(band.data(), static_cast<std::size_t>(width), &working.GrayGrid[grayGridIndex(working, 0, y0)],
                          static_cast<std::size_t>(working.GrayGridRows), rows, width);
        }
    });
}

void readGridBand(const GrayLevelBuffers& working, std::int32_t y0, int rows, std::int32_t width, std::uint8_t* band) {
    if (width > 0)
        transpose(&working.GrayGrid[grayGridIndex(working, 0, y0)], static_cast<std::size_t>(working.GrayGridRows), band,
                  static_cast<std::size_t>(width), width, rows);
}

void countHistogram(GrayLevelBuffers& working, std::int32_t width, std::int32_t height) {
    // Column by column: each column's cells lie together. Each run of
    // columns counts into tallies of its own.
    const std::int64_t chunks = width > 0 ? (width - 1) / kHistogramColumns + 1 : 0;
    std::vector<Tallies> tallies(static_cast<std::size_t>(chunks));
    forEachChunk(width, kHistogramColumns, [&](std::int64_t first, std::int64_t end) {
        Tallies& counts = tallies[static_cast<std::size_t>(first / kHistogramColumns)];
        for (auto x = static_cast<std::int32_t>(first); x < end; ++x)
            tally(&working.GrayGrid[grayGridIndex(working, x, 0)], static_cast<std::size_t>(std::max(height, 0)), counts);
    });
    sumTallies(tallies, working.Histogram);
}

std::int32_t largestCount(const std::array<std::int32_t, 256>& histogram) {
    std::int32_t largest = 0;
    for (std::int32_t count : histogram) largest = std::max(largest, count);
    return largest;
}

Bitmap histogramGraph(const std::array<std::int32_t, 256>& histogram) {
    Bitmap graph(kGraphWidth, kGraphHeight);
    const std::int32_t largest = largestCount(histogram);
    if (largest == 0) return graph;
    const int bottom = kGraphHeight - 1;
    for (int v = 0; v < 256; ++v) {
        const long double share = static_cast<long double>(histogram[static_cast<std::size_t>(v)]) / largest;
        const long double scaled = share * bottom;
        const int h = static_cast<int>(scaled);
        // A line from the bottom row up to, not including, row bottom - h.
        for (int y = bottom; y > bottom - h; --y) graph.setPixel(v, y, kBlack);
    }
    return graph;
}

Bitmap histogramOf(GrayLevelBuffers& working, const Bitmap& picture) {
    fillGrayGrid(working, picture);
    countHistogram(working, picture.width(), picture.height());
    return histogramGraph(working.Histogram);
}

Bitmap equalize(GrayLevelBuffers& working, const Bitmap& picture) {
    // Every pixel is written below: a 24-bit result need not copy the picture first.
    Bitmap result = picture.format() == PixelFormat::Rgb24 && !picture.empty()
                        ? Bitmap::unfilled(picture.width(), picture.height())
                        : picture;
    // The levels go by rows, not by columns: no command reads the grid
    // without filling it first, so its layout is of no use here, and the
    // levels need no transposes. A 24-bit result holds each row's levels in
    // the last third of its own row until the row is written (see below), so
    // no memory beyond the result is taken; other results use GrayGrid's.
    const auto width = static_cast<std::size_t>(picture.width());
    const bool levelsInResultRows = result.format() == PixelFormat::Rgb24 && !picture.empty();
    std::uint8_t* levelRows = nullptr;
    if (!levelsInResultRows) {
        const std::size_t cells = width * static_cast<std::size_t>(picture.height());
        if (working.GrayGrid.size() < cells) working.GrayGrid.resize(cells);
        levelRows = working.GrayGrid.data();
    }
    const auto levelsOfRow = [&](int y) {
        return levelsInResultRows ? result.row(y) + 2 * width : levelRows + static_cast<std::size_t>(y) * width;
    };
    if (levelsInResultRows) {
        const std::int64_t bands = picture.height() > 0 ? (picture.height() - 1) / kGridBandRows + 1 : 0;
        std::vector<Tallies> tallies(static_cast<std::size_t>(bands));
        forEachChunk(picture.height(), kGridBandRows, [&](std::int64_t first, std::int64_t end) {
            RowLevels levels(picture);
            Tallies& counts = tallies[static_cast<std::size_t>(first / kGridBandRows)];
            for (auto y = static_cast<int>(first); y < end; ++y) {
                levels.of(y, 1, levelsOfRow(y));
                tally(levelsOfRow(y), width, counts);
            }
        });
        sumTallies(tallies, working.Histogram);
    } else {
        working.Histogram = grayLevelsByRows(picture, levelRows);
    }
    std::int32_t running = 0;
    for (std::size_t v = 0; v < 256; ++v) working.CumulativeHistogram[v] = running += working.Histogram[v];
    working.HistogramMax = largestCount(working.CumulativeHistogram);
    if (working.HistogramMax == 0) return result;
    // The gray each level becomes, and how the result's format stores it.
    std::array<Colour, 256> grayOfLevel{};
    std::array<int, 256> indexOfLevel{};
    std::array<std::uint32_t, 256> grayBytesOfLevel{}; // blue, green, red of the gray, little-endian
    for (std::size_t v = 0; v < 256; ++v) {
        // In 64 bits: a photo of more than 8.4 million pixels would overflow 32.
        const auto level = static_cast<int>(std::int64_t{working.CumulativeHistogram[v]} * 255 / working.HistogramMax);
        grayOfLevel[v] = grayColour(level);
        indexOfLevel[v] = result.closestIndex(grayOfLevel[v]);
        grayBytesOfLevel[v] = static_cast<std::uint32_t>(level) * 0x010101u;
    }
    // A band of rows writes its own rows of the result.
    forEachChunk(picture.height(), kGridBandRows, [&, width = picture.width()](std::int64_t first, std::int64_t end) {
        for (int y0 = static_cast<int>(first); y0 < end; y0 += kGridBandRows) {
            const int rows = std::min(kGridBandRows, picture.height() - y0);
            for (int r = 0; r < rows; ++r) {
                const int y = y0 + r;
                const std::uint8_t* levels = levelsOfRow(y);
                std::uint8_t* out = result.row(y);
                switch (result.format()) {
                case PixelFormat::Rgb24:
                    // Four bytes at a time, the fourth overwritten by the next
                    // pixel; the last pixel of the row gets its three alone.
                    // Where the levels share the row (at 2 * width + x), the
                    // write of pixel x reaches byte 3x + 3, short of the next
                    // level still to be read at 2 * width + x + 1 while
                    // x < width - 1; the last level is read before its write.
                    for (int x = 0; x + 1 < width; ++x) {
                        const std::uint32_t gray = grayBytesOfLevel[levels[x]];
                        std::memcpy(out + 3 * static_cast<std::size_t>(x), &gray, 4);
                    }
                    if (width > 0) std::memcpy(out + 3 * static_cast<std::size_t>(width - 1), &grayBytesOfLevel[levels[width - 1]], 3);
                    break;
                case PixelFormat::Rgb32:
                    for (int x = 0; x < width; ++x) std::memcpy(out + 4 * static_cast<std::size_t>(x), &grayBytesOfLevel[levels[x]], 4);
                    break;
                case PixelFormat::Indexed1:
                case PixelFormat::Indexed4:
                case PixelFormat::Indexed8:
                    for (int x = 0; x < width; ++x) result.setIndexAt(x, y, indexOfLevel[levels[x]]);
                    break;
                default:
                    for (int x = 0; x < width; ++x) result.setPixel(x, y, grayOfLevel[levels[x]]);
                    break;
                }
            }
        }
    });
    return result;
}

} // namespace quorvel
