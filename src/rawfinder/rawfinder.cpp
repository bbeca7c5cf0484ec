#include "rawfinder/rawfinder.h"

#include "rawfinder/known_headers.h"

#include "common/parallel.h"
#include "common/processor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <emmintrin.h>
#include <immintrin.h>
#include <map>
#include <numeric>
#include <set>
#include <tuple>
#include <utility>

namespace quorvel {

namespace {

// ---- name hints ----------------------------------------------------------

std::optional<std::int64_t> digitsValue(std::string_view text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v > 0 ? std::optional<std::int64_t>(v) : std::nullopt;
}

std::vector<RawFormat> formatsOfToken(std::string_view t) {
    using F = RawFormat;
    static const std::map<std::string_view, std::vector<RawFormat>> tokens = {
        {"gray", {F::Gray8}},          {"grey", {F::Gray8}},         {"gray8", {F::Gray8}},
        {"grey8", {F::Gray8}},         {"y8", {F::Gray8}},           {"l8", {F::Gray8}},
        {"mono", {F::Gray8}},          {"gray16", {F::Gray16le, F::Gray16be}},
        {"y16", {F::Gray16le, F::Gray16be}}, {"gray16le", {F::Gray16le}}, {"gray16be", {F::Gray16be}},
        {"y16le", {F::Gray16le}},      {"y16be", {F::Gray16be}},     {"rgb565", {F::Rgb565le, F::Rgb565be}},
        {"565", {F::Rgb565le, F::Rgb565be, F::Rgb565beBgr}},        {"rgb565le", {F::Rgb565le}},
        {"rgb565be", {F::Rgb565be}},   {"bgr565", {F::Rgb565beBgr}}, {"rgb16", {F::Rgb565le, F::Rgb565be}},
        {"rgb555", {F::Rgb555le}},     {"rgb555le", {F::Rgb555le}},  {"rgb15", {F::Rgb555le}},
        {"rgb", {F::Rgb24}},           {"rgb24", {F::Rgb24}},        {"rgb888", {F::Rgb24}},
        {"bgr", {F::Bgr24}},           {"bgr24", {F::Bgr24}},        {"bgr888", {F::Bgr24}},
        {"rgba", {F::Rgba32}},         {"rgba32", {F::Rgba32}},      {"rgba8888", {F::Rgba32}},
        {"bgra", {F::Bgra32}},         {"bgra32", {F::Bgra32}},      {"bgra8888", {F::Bgra32}},
        {"argb", {F::Argb32}},         {"argb32", {F::Argb32}},      {"argb8888", {F::Argb32}},
        {"bgrx", {F::Bgrx32}},         {"bgrx32", {F::Bgrx32}},      {"bgrx8888", {F::Bgrx32}},
        {"bgr0", {F::Bgrx32}},         {"rgbx", {F::Rgbx32}},        {"rgbx32", {F::Rgbx32}},
        {"rgb0", {F::Rgbx32}},         {"xrgb", {F::Xrgb32}},        {"xrgb32", {F::Xrgb32}},
        {"xrgb8888", {F::Xrgb32}},     {"0rgb", {F::Xrgb32}},        {"xbgr", {F::Xbgr32}},
        {"xbgr32", {F::Xbgr32}},       {"0bgr", {F::Xbgr32}},
    };
    std::string lower(t);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "rgb565be-bgr") return {F::Rgb565beBgr};
    const auto it = tokens.find(lower);
    return it == tokens.end() ? std::vector<RawFormat>{} : it->second;
}

// ---- sampling ------------------------------------------------------------

struct Block {
    std::size_t begin, end;
};

// Up to `count` blocks of `size` bytes spread evenly over [from, length).
std::vector<Block> spreadBlocks(std::size_t from, std::size_t length, std::size_t count, std::size_t size) {
    if (from >= length) return {};
    const std::size_t span = length - from;
    if (span <= count * size) return {{from, length}};
    std::vector<Block> blocks;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t start = from + k * (span - size) / (count - 1);
        blocks.push_back({start, start + size});
    }
    return blocks;
}

std::uint64_t sumAbsDiff(const std::uint8_t* a, const std::uint8_t* b, std::size_t n);

// Of four times `count` blocks spread over [from, length), the `count` whose
// bytes change most: flat background (a drawing's paper, a star field's
// black) says nothing about rows.
std::vector<Block> activeBlocks(const std::uint8_t* a, std::size_t from, std::size_t length, std::size_t count, std::size_t size) {
    std::vector<Block> all = spreadBlocks(from, length, count * 4, size);
    if (all.size() <= count) return all;
    std::vector<std::pair<std::uint64_t, std::size_t>> activity;
    for (std::size_t i = 0; i < all.size(); ++i)
        activity.push_back({sumAbsDiff(a + all[i].begin + 1, a + all[i].begin, all[i].end - all[i].begin - 1), i});
    std::stable_sort(activity.begin(), activity.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<Block> chosen;
    for (std::size_t i = 0; i < count; ++i) chosen.push_back(all[activity[i].second]);
    std::sort(chosen.begin(), chosen.end(), [](const Block& x, const Block& y) { return x.begin < y.begin; });
    // Blocks may overlap when the span is short; overlapping bytes would count twice.
    std::vector<Block> merged;
    for (const Block& b : chosen)
        if (!merged.empty() && b.begin <= merged.back().end) merged.back().end = std::max(merged.back().end, b.end);
        else merged.push_back(b);
    return merged;
}

std::uint64_t sumAbsDiff(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::uint32_t sum = 0; // n <= 2^16 blocks keep this within 32 bits
    for (std::size_t i = 0; i < n; ++i) sum += static_cast<std::uint32_t>(std::abs(int{a[i]} - int{b[i]}));
    return sum;
}

// ---- the width scan --------------------------------------------------------

struct Scan {
    std::size_t maxStride = 0;
    std::vector<double> vertical;                 // mean |p - up| by stride in bytes
    std::array<std::vector<double>, 5> gradient;  // [bytes per pixel]: mean |(p - up) - (left - upleft)|
    // [bytes per pixel]: mean |p - up| of the smoothest byte lane, against that
    // lane's mean over all strides (16-bit samples keep noise in one byte).
    std::array<std::vector<double>, 5> laneVertical;
};

// Σ |here[j] - here[j - lag]| over j < n, added to sums[i] for each lag
// first + i * step, i < count. The plain form, lag by lag, is the reference
// the vector forms are held to: every sum is a whole number, so any order of
// adding gives the same.
template <class Sample>
void addAbsDiffSumsPlain(const Sample* here, std::size_t n, std::size_t first, std::size_t step, std::size_t count,
                         std::uint64_t* sums) {
    for (std::size_t i = 0; i < count; ++i) {
        const Sample* there = here - (first + i * step);
        std::uint64_t sum = 0;
        for (std::size_t j = 0; j < n; ++j) sum += static_cast<std::uint64_t>(std::abs(int{here[j]} - int{there[j]}));
        sums[i] += sum;
    }
}

// The vector registers the width scans' sums are taken over: SSE2 (every
// x86-64 has it) and AVX2, each with the kernels of rawfinder_sums.inc.
struct Sse2Vectors {
    using Vector = __m128i;
    static Vector load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Vector load(const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    // |x - y| of each byte, eight at a time added into each 64-bit lane.
    static Vector sumAbsDiff8(Vector x, Vector y) { return _mm_sad_epu8(x, y); }
    static Vector add64(Vector x, Vector y) { return _mm_add_epi64(x, y); }
    static std::uint64_t total64(Vector v) {
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)) + static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
    }
    static Vector absDiff16(Vector x, Vector y) {
        const __m128i d = _mm_sub_epi16(x, y);
        return _mm_max_epi16(d, _mm_sub_epi16(_mm_setzero_si128(), d));
    }
    static Vector add16(Vector x, Vector y) { return _mm_add_epi16(x, y); }
    // The sum of the 16-bit lanes, each at most 32,767.
    static std::uint64_t total16(Vector v) {
        const __m128i pairs = _mm_madd_epi16(v, _mm_set1_epi16(1));
        const __m128i two = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
        const __m128i one = _mm_add_epi32(two, _mm_shuffle_epi32(two, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<std::uint64_t>(_mm_cvtsi128_si32(one));
    }
};

QUORVEL_BEGIN_AVX2
struct Avx2Vectors {
    using Vector = __m256i;
    static Vector load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Vector load(const std::int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Vector sumAbsDiff8(Vector x, Vector y) { return _mm256_sad_epu8(x, y); }
    static Vector add64(Vector x, Vector y) { return _mm256_add_epi64(x, y); }
    static std::uint64_t total64(Vector v) {
        return Sse2Vectors::total64(_mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
    }
    static Vector absDiff16(Vector x, Vector y) { return _mm256_abs_epi16(_mm256_sub_epi16(x, y)); }
    static Vector add16(Vector x, Vector y) { return _mm256_add_epi16(x, y); }
    static std::uint64_t total16(Vector v) {
        const __m256i pairs = _mm256_madd_epi16(v, _mm256_set1_epi16(1));
        const __m128i four = _mm_add_epi32(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
        const __m128i two = _mm_add_epi32(four, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 3, 2)));
        const __m128i one = _mm_add_epi32(two, _mm_shuffle_epi32(two, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<std::uint64_t>(_mm_cvtsi128_si32(one));
    }
};
QUORVEL_END_AVX2

namespace sse2 {
using Vectors = Sse2Vectors;
#include "rawfinder/width_sums.inc"
} // namespace sse2
QUORVEL_BEGIN_AVX2
namespace avx2 {
using Vectors = Avx2Vectors;
#include "rawfinder/width_sums.inc"
} // namespace avx2
QUORVEL_END_AVX2

// The sums a width scan is made of.
struct AbsDiffSums {
    void (*bytes)(const std::uint8_t*, std::size_t, std::size_t, std::size_t, std::size_t, std::uint64_t*);
    void (*samples)(const std::int16_t*, std::size_t, std::size_t, std::size_t, std::size_t, std::uint64_t*);
};
constexpr AbsDiffSums kPlainSums = {addAbsDiffSumsPlain<std::uint8_t>, addAbsDiffSumsPlain<std::int16_t>};

const AbsDiffSums& vectorSums() {
    static const AbsDiffSums sums =
        processorHasAvx2() ? AbsDiffSums{avx2::addByteSums, avx2::addSampleSums} : AbsDiffSums{sse2::addByteSums, sse2::addSampleSums};
    return sums;
}

// The width scans, their sums added by `add` (every stride's sums whole
// numbers, the same by any of them).
Scan scanStrides(const std::uint8_t* a, std::size_t length, const AbsDiffSums& add) {
    Scan s;
    s.maxStride = std::min<std::size_t>(static_cast<std::size_t>(kFinderMaxWidth) * 4, length / 2);
    const std::size_t reach = s.maxStride + 4;
    const std::vector<Block> blocks = activeBlocks(a, std::max(length / 4, reach), length, 8, 2048);
    std::size_t counted = 0;
    for (const Block& b : blocks) counted += b.end - b.begin;
    s.vertical.assign(s.maxStride + 1, 0.0);
    for (auto& g : s.gradient) g.assign(s.maxStride + 1, 0.0);
    if (counted == 0) return s;
    // Every stride's sums are its own: the runs split the strides, and each
    // adds its blocks in their order, so any split gives the same figures.
    constexpr std::int64_t kStridesARun = 64;
    forEachChunk(static_cast<std::int64_t>(s.maxStride), kStridesARun, [&](std::int64_t first, std::int64_t end) {
        const auto count = static_cast<std::size_t>(end - first);
        std::vector<std::uint64_t> sums(count, 0);
        for (const Block& b : blocks)
            add.bytes(a + b.begin, b.end - b.begin, static_cast<std::size_t>(first) + 1, 1, count, sums.data());
        for (std::size_t i = 0; i < count; ++i)
            s.vertical[static_cast<std::size_t>(first) + 1 + i] = static_cast<double>(sums[i]) / static_cast<double>(counted);
    });
    for (std::size_t bpp = 1; bpp <= 4; ++bpp) {
        const std::size_t lowest = kFinderMinWidth * bpp;
        const std::size_t highest = std::min(s.maxStride, static_cast<std::size_t>(kFinderMaxWidth) * bpp);
        if (lowest > highest) continue;
        // Horizontal differences from `highest` bytes before each block to its end.
        std::vector<std::vector<std::int16_t>> lefts(blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const Block& b = blocks[i];
            const std::size_t from = b.begin - highest;
            lefts[i].resize(b.end - from);
            for (std::size_t j = from; j < b.end; ++j)
                lefts[i][j - from] = static_cast<std::int16_t>(int{a[j]} - int{a[j - bpp]});
        }
        // Stride i is lowest + i * bpp; a run goes through its strides block by
        // block, so that one block's differences stay in the cache.
        const std::size_t strideCount = (highest - lowest) / bpp + 1;
        std::vector<std::uint64_t> sums(strideCount, 0);
        forEachChunk(static_cast<std::int64_t>(strideCount), kStridesARun, [&](std::int64_t first, std::int64_t end) {
            const auto firstStride = static_cast<std::size_t>(first), endStride = static_cast<std::size_t>(end);
            for (std::size_t k = 0; k < blocks.size(); ++k)
                add.samples(lefts[k].data() + highest, blocks[k].end - blocks[k].begin, lowest + firstStride * bpp, bpp,
                            endStride - firstStride, sums.data() + firstStride);
            for (std::size_t i = firstStride; i < endStride; ++i)
                s.gradient[bpp][lowest + i * bpp] = static_cast<double>(sums[i]) / static_cast<double>(counted);
        });
        if (bpp != 2 && bpp != 4) continue;
        // Each byte lane on its own: lane k holds the bytes at k, k + bpp, ...
        s.laneVertical[bpp].assign(s.maxStride + 1, 0.0);
        const std::size_t laneReach = highest / bpp;
        std::vector<std::vector<std::uint8_t>> lanes; // [block * bpp + lane]
        for (const Block& b : blocks)
            for (std::size_t k = 0; k < bpp; ++k) {
                std::vector<std::uint8_t>& lane = lanes.emplace_back();
                for (std::size_t i = (b.begin - highest) / bpp * bpp + k; i < b.end; i += bpp) lane.push_back(a[i]);
            }
        std::vector<std::vector<std::uint64_t>> laneSums(bpp, std::vector<std::uint64_t>(laneReach + 1, 0));
        const std::size_t lowestRows = lowest / bpp;
        forEachChunk(static_cast<std::int64_t>(laneReach - lowestRows + 1), kStridesARun, [&](std::int64_t first, std::int64_t end) {
            for (std::size_t n = 0; n < lanes.size(); ++n) {
                const std::vector<std::uint8_t>& lane = lanes[n];
                if (lane.size() <= laneReach) continue;
                const std::size_t firstRows = lowestRows + static_cast<std::size_t>(first);
                add.bytes(lane.data() + laneReach, lane.size() - laneReach, firstRows, 1, static_cast<std::size_t>(end - first),
                          laneSums[n % bpp].data() + firstRows);
            }
        });
        for (std::size_t k = 0; k < bpp; ++k) {
            const double mean =
                static_cast<double>(std::accumulate(laneSums[k].begin(), laneSums[k].end(), std::uint64_t{0})) /
                    static_cast<double>(highest / bpp - lowest / bpp + 1) + 1;
            for (std::size_t m = lowest / bpp; m <= highest / bpp; ++m) {
                const double v = static_cast<double>(laneSums[k][m]) / mean;
                double& best = s.laneVertical[bpp][m * bpp];
                best = k == 0 ? v : std::min(best, v);
            }
        }
    }
    return s;
}

// The tail bytes, and how many of their largest jumps, that row starts are
// looked for in.
constexpr std::size_t kRowStartSpan = std::size_t{1} << 18;
constexpr std::size_t kRowStartJumps = 256;

// Strides at the bottom of their valleys in `cost` (checked every `step`
// bytes from `lowest` to `highest`): the `byValue` lowest and the `byDepth`
// deepest against their neighbours.
void valleyStrides(const std::vector<double>& cost, std::size_t lowest, std::size_t highest, std::size_t step,
                   std::size_t byValue, std::size_t byDepth, std::set<std::size_t>& out) {
    std::vector<std::pair<double, std::size_t>> values, depths;
    for (std::size_t r = lowest + 2 * step; r + 2 * step <= highest; r += step) {
        const double c = cost[r];
        bool lowestAround = true;
        double around = 0;
        for (std::size_t k = 1; k <= 2; ++k) {
            lowestAround = lowestAround && c <= cost[r - k * step] && c < cost[r + k * step];
            around += cost[r - k * step] + cost[r + k * step];
        }
        if (!lowestAround) continue;
        values.push_back({c, r});
        depths.push_back({(c + 0.01) / (around / 4 + 0.01), r});
    }
    std::sort(values.begin(), values.end());
    std::sort(depths.begin(), depths.end());
    for (std::size_t i = 0; i < std::min(byValue, values.size()); ++i) out.insert(values[i].second);
    for (std::size_t i = 0; i < std::min(byDepth, depths.size()); ++i) out.insert(depths[i].second);
}

// Strides at which rows start: the jump from one row's right edge to the next
// row's left edge recurs every stride, and in a picture whose rows are
// smooth across (a strip, a picture stretched wide) those jumps are the
// largest byte changes there are, where the valleys of the width scans are
// too broad to place the stride to a pixel. The `count` lags most often found
// between the tail's largest jumps at `bpp` bytes, each against the mean jump
// of its byte lane (a 16-bit sample's noisy low byte jumps everywhere).
void rowStartStrides(const std::uint8_t* a, std::size_t length, std::size_t bpp, std::size_t maxStride, std::size_t count,
                     std::set<std::size_t>& out) {
    const std::size_t from = std::max(length / 8, length - std::min<std::size_t>(length, kRowStartSpan));
    if (from < bpp || length - from < 4 * kRowStartJumps) return;
    std::array<double, 4> laneMean{};
    for (std::size_t i = from; i < length; ++i) laneMean[i % bpp] += std::abs(int{a[i]} - int{a[i - bpp]});
    for (double& m : laneMean) m = m * static_cast<double>(bpp) / static_cast<double>(length - from) + 1;
    std::vector<std::pair<float, std::size_t>> jumps;
    jumps.reserve(length - from);
    for (std::size_t i = from; i < length; ++i)
        jumps.push_back({static_cast<float>(std::abs(int{a[i]} - int{a[i - bpp]}) / laneMean[i % bpp]), i});
    std::nth_element(jumps.begin(), jumps.begin() + kRowStartJumps, jumps.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < kRowStartJumps; ++k) at.push_back(jumps[k].second);
    std::sort(at.begin(), at.end());
    std::vector<std::uint32_t> lags(maxStride + 1, 0);
    for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t j = i + 1; j < at.size() && at[j] - at[i] <= maxStride; ++j) ++lags[at[j] - at[i]];
    std::vector<std::pair<std::uint32_t, std::size_t>> best;
    for (std::size_t r = static_cast<std::size_t>(kFinderMinWidth) * bpp; r <= maxStride; ++r)
        if (lags[r] >= 3) best.push_back({lags[r], r});
    std::sort(best.begin(), best.end(), [](const auto& x, const auto& y) { return x.first != y.first ? x.first > y.first : x.second < y.second; });
    for (std::size_t k = 0; k < std::min(count, best.size()); ++k) out.insert(best[k].second);
}

// Rows the row-start comb reads, from the file's end.
constexpr std::size_t kCombRows = 32;
// How many times the median stride's comb a row-start comb must be.
constexpr double kCombSharpness = 5;
// How sharp a divisor's comb must be, against its multiple's, to be the rows.
constexpr double kCombWholeRows = 0.8;
// The share of rows whose start a row and a divisor's part of it are told apart by.
constexpr double kCombMostRows = 2.0 / 3.0;
// The most parts (rows side by side) a comb compares a stride's with.
constexpr std::size_t kCombMaxParts = 8;

// The jump from one `bpp`-byte pixel to the next, each byte against the mean
// jump of its lane, at the starts of the last rows of a stride, counted back
// from the file's end: the true stride puts every one at the picture's edge, a
// stride a byte off puts them at pixels inside its rows, so the comb is as
// sharp as the row starts are clear, however much larger the picture's own
// jumps elsewhere (a strip of texture, where the width scans' valleys are too
// broad to place the stride to a pixel).
struct RowStartComb {
    const std::uint8_t* a;
    std::size_t length, bpp;
    std::array<double, 4> perLaneMean{}; // 1 / (the lane's mean jump + 1)

    RowStartComb(const std::uint8_t* bytes, std::size_t size, std::size_t pixelBytes) : a(bytes), length(size), bpp(pixelBytes) {
        const std::size_t from = std::max(bpp, length - std::min<std::size_t>(length, kRowStartSpan));
        std::array<std::uint64_t, 4> sums{};
        for (std::size_t i = from; i < length; ++i) sums[i % bpp] += static_cast<std::uint64_t>(std::abs(int{a[i]} - int{a[i - bpp]}));
        for (std::size_t k = 0; k < 4; ++k)
            perLaneMean[k] = 1 / (static_cast<double>(sums[k]) * static_cast<double>(bpp) / static_cast<double>(std::max<std::size_t>(1, length - from)) + 1);
    }
    // The jump that a `share` of `rows` rows (at most kCombMaxParts * kCombRows) start
    // with at least: half of them, so that a few rows that meet a star or an
    // edge make no comb; two in three, so that every other row does not
    // either (a reading of half rows). 0 when the file holds too few rows of
    // `stride` for chance not to make a comb.
    double at(std::size_t stride, std::size_t rows = kCombRows, double share = 0.5) const {
        if (stride < bpp || rows > kCombMaxParts * kCombRows || length / stride < rows + 1) return 0;
        std::array<double, kCombMaxParts * kCombRows> jumps;
        for (std::size_t m = 1; m <= rows; ++m) {
            const std::size_t i = length - m * stride;
            double sum = 0;
            for (std::size_t k = 0; k < bpp; ++k) sum += std::abs(int{a[i + k]} - int{a[i + k - bpp]}) * perLaneMean[(i + k) % bpp];
            jumps[m - 1] = sum;
        }
        const auto rank = static_cast<std::size_t>(static_cast<double>(rows) * (1 - share));
        std::nth_element(jumps.begin(), jumps.begin() + static_cast<std::ptrdiff_t>(rank), jumps.begin() + static_cast<std::ptrdiff_t>(rows));
        return jumps[rank];
    }
};

// Strides whose rows begin with a jump: the `count` sharpest combs above
// their neighbours, a stride and its multiple counting once.
void rowStartComb(const RowStartComb& comb, std::size_t maxStride, std::size_t count, std::set<std::size_t>& out) {
    const std::size_t bpp = comb.bpp, length = comb.length;
    const std::size_t lowest = static_cast<std::size_t>(kFinderMinWidth) * bpp;
    if (length <= bpp || lowest + 2 * bpp > maxStride) return;
    std::vector<double> value(maxStride + bpp + 1, 0.0);
    // Each stride's comb is its own: the runs split the strides.
    const std::size_t first = lowest - bpp, strideCount = (maxStride + bpp - first) / bpp + 1;
    forEachChunk(static_cast<std::int64_t>(strideCount), 256, [&](std::int64_t begin, std::int64_t end) {
        for (auto i = static_cast<std::size_t>(begin); i < static_cast<std::size_t>(end); ++i) value[first + i * bpp] = comb.at(first + i * bpp);
    });
    std::vector<std::pair<double, std::size_t>> peaks;
    for (std::size_t r = lowest; r <= maxStride; r += bpp)
        if (value[r] > value[r - bpp] && value[r] > value[r + bpp]) peaks.push_back({value[r], r});
    std::sort(peaks.begin(), peaks.end(), [](const auto& x, const auto& y) { return x.first != y.first ? x.first > y.first : x.second < y.second; });
    // A comb no sharper than a few times the typical stride's is chance.
    std::vector<double> sorted;
    for (std::size_t r = lowest; r <= std::min(maxStride, length / (kCombRows + 1)); r += bpp) sorted.push_back(value[r]);
    if (sorted.empty()) return;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double typical = sorted[sorted.size() / 2];
    std::vector<std::size_t> taken;
    for (const auto& [v, r] : peaks) {
        if (v < kCombSharpness * std::max(typical, 1.0)) break;
        // Rows side by side start at the edge as often as the rows themselves,
        // the parts of a row only as often as the row: of a stride and its
        // multiple, the divisor when, over the same rows of the file, most of
        // its rows begin about as sharply.
        const auto related = std::find_if(taken.begin(), taken.end(), [r = r](std::size_t t) { return t % r == 0 || r % t == 0; });
        if (related != taken.end()) {
            const std::size_t divisor = std::min(r, *related), multiple = std::max(r, *related), parts = multiple / divisor;
            if (parts <= kCombMaxParts && length / divisor > parts * kCombRows)
                *related = comb.at(divisor, parts * kCombRows, kCombMostRows) >= kCombWholeRows * comb.at(multiple, kCombRows, kCombMostRows)
                               ? divisor
                               : multiple;
            continue;
        }
        if (taken.size() < count) taken.push_back(r);
    }
    out.insert(taken.begin(), taken.end());
}

// ---- code length ---------------------------------------------------------

struct Lanes {
    int count;
    std::array<int, 4> bits;
    std::size_t pixelBytes;
};

constexpr Lanes lanesOf(RawFormat f) {
    switch (f) {
    case RawFormat::Gray8: return {1, {8, 0, 0, 0}, 1};
    case RawFormat::Gray16le:
    case RawFormat::Gray16be: return {2, {8, 8, 0, 0}, 2};
    case RawFormat::Rgb565beBgr:
    case RawFormat::Rgb565le:
    case RawFormat::Rgb565be: return {3, {5, 6, 5, 0}, 2};
    case RawFormat::Rgb555le: return {4, {5, 5, 5, 1}, 2};
    case RawFormat::Rgb24:
    case RawFormat::Bgr24: return {3, {8, 8, 8, 0}, 3};
    case RawFormat::Rgba32:
    case RawFormat::Bgra32:
    case RawFormat::Argb32:
    case RawFormat::Bgrx32:
    case RawFormat::Rgbx32:
    case RawFormat::Xrgb32:
    case RawFormat::Xbgr32: return {4, {8, 8, 8, 8}, 4};
    }
    return {1, {8, 0, 0, 0}, 1};
}

// The lanes of one pixel, in an order where each follows the one it is most
// like (the top byte of 16-bit gray first, alpha last).
inline void readLanes(const std::uint8_t* p, RawFormat f, int* out) {
    switch (f) {
    case RawFormat::Gray8: out[0] = p[0]; return;
    case RawFormat::Gray16le: out[0] = p[1], out[1] = p[0]; return;
    case RawFormat::Gray16be: out[0] = p[0], out[1] = p[1]; return;
    case RawFormat::Rgb565le: {
        const int w = p[0] | (p[1] << 8);
        out[0] = w >> 11, out[1] = (w >> 5) & 63, out[2] = w & 31;
        return;
    }
    case RawFormat::Rgb565beBgr:
    case RawFormat::Rgb565be: {
        const int w = (p[0] << 8) | p[1];
        out[0] = w >> 11, out[1] = (w >> 5) & 63, out[2] = w & 31;
        return;
    }
    case RawFormat::Rgb555le: {
        const int w = p[0] | (p[1] << 8);
        out[0] = (w >> 10) & 31, out[1] = (w >> 5) & 31, out[2] = w & 31, out[3] = w >> 15;
        return;
    }
    case RawFormat::Rgb24:
    case RawFormat::Bgr24: out[0] = p[0], out[1] = p[1], out[2] = p[2]; return;
    case RawFormat::Rgba32:
    case RawFormat::Bgra32:
    case RawFormat::Bgrx32:
    case RawFormat::Rgbx32: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3]; return;
    case RawFormat::Argb32:
    case RawFormat::Xrgb32:
    case RawFormat::Xbgr32: out[0] = p[1], out[1] = p[2], out[2] = p[3], out[3] = p[0]; return;
    }
}

// left, up, gradient, each of those corrected by the previous lane's own
// error under it (channels of one pixel move together), up-right and the
// gradient along it (so that a diagonal texture favours no sheared reading).
constexpr int kPredictors = 8;
constexpr int kContexts = 8;
constexpr std::size_t kLogEntries = std::size_t{1} << 18;

const std::vector<float>& log2Table() {
    static const std::vector<float> table = [] {
        std::vector<float> t(kLogEntries);
        t[0] = 0;
        for (std::size_t i = 1; i < kLogEntries; ++i) t[i] = static_cast<float>(std::log2(static_cast<double>(i)));
        return t;
    }();
    return table;
}

inline int contextOf(int activity) {
    if (activity == 0) return 0;
    if (activity <= 2) return 1;
    if (activity <= 5) return 2;
    if (activity <= 10) return 3;
    if (activity <= 20) return 4;
    if (activity <= 40) return 5;
    if (activity <= 80) return 6;
    return 7;
}

// Adaptive codes of byte-sized symbols (counts start at one half): the bits
// of each symbol as it is seen, out of the `symbols` values it can take, then
// the symbol is counted.
struct AdaptiveCodes {
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> totals;

    void reset(std::size_t models) {
        counts.assign(models * 256, 0);
        totals.assign(models, 0);
    }
    float code(std::size_t model, int symbol, int symbols, const std::vector<float>& lg) {
        std::uint32_t& n = counts[model * 256 + static_cast<std::size_t>(symbol)];
        std::uint32_t& total = totals[model];
        const std::size_t whole = std::min<std::size_t>(2 * std::size_t{total} + static_cast<std::size_t>(symbols), kLogEntries - 1);
        const float bits = lg[whole] - lg[std::min<std::size_t>(2 * std::size_t{n} + 1, kLogEntries - 1)];
        ++n;
        ++total;
        return bits;
    }
};

using CodeLength = RawCodeLength;

struct Coder {
    AdaptiveCodes shared;  // models [predictor][context], all lanes
    AdaptiveCodes padding;              // models [repeats, change][context]
};

// Codes the padding bytes [from, to) of a row, each against the byte above
// it: whether it repeats it, then its change if not, so that constant padding
// costs next to nothing once it is learnt. Its bits go on `bits` one by one,
// in the order of the bytes; one code for the reference and the shortcuts.
void codePadding(const std::uint8_t* a, std::size_t from, std::size_t to, std::size_t stride, Coder& coder,
                 const std::vector<float>& lg, double& bits, std::size_t& bytes) {
    for (std::size_t p = from; p < to; ++p) {
        const int context = contextOf(std::abs(int{a[p - stride]} - int{a[p - 1]}));
        const int change = (a[p] - a[p - stride]) & 255;
        bits += coder.padding.code(static_cast<std::size_t>(context), change != 0, 2, lg);
        if (change != 0) bits += coder.padding.code(static_cast<std::size_t>(kContexts + context), change - 1, 255, lg);
        ++bytes;
    }
}

using LaneBitsByPredictor = std::array<std::array<double, 4>, kPredictors>; // [predictor][lane]

// The code length from the bits each predictor took for each lane.
CodeLength summedCodeLength(int laneCount, const LaneBitsByPredictor& laneBits, double paddingBits, std::size_t bytes,
                            std::size_t pixels, const std::array<std::size_t, 4>& sameAsLeft) {
    CodeLength result;
    result.bytes = bytes;
    if (bytes == 0) {
        result.bitsPerByte = 8;
        return result;
    }
    // Each lane takes its best predictor; the statistics under a predictor are
    // shared by all lanes, so splitting bytes into more lanes buys nothing.
    double bits = paddingBits;
    for (int c = 0; c < laneCount; ++c) {
        double best = laneBits[0][static_cast<std::size_t>(c)];
        for (int k = 1; k < kPredictors; ++k) best = std::min(best, laneBits[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)]);
        bits += best;
        if (pixels) result.laneBits[static_cast<std::size_t>(c)] = best / static_cast<double>(pixels);
    }
    result.bitsPerByte = bits / static_cast<double>(bytes);
    for (std::size_t k = 0; k < 4; ++k)
        result.laneSameAsLeft[k] = pixels ? static_cast<double>(sameAsLeft[k]) / static_cast<double>(pixels) : 0;
    return result;
}

// The code length of the sample blocks read as `format`, `width` pixels a row
// every `stride` bytes from byte `phase`, pixel by pixel as the code is
// defined: the reference codeLength is tested against.
CodeLength codeLengthReference(const std::uint8_t* a, const std::vector<Block>& blocks, RawFormat format, std::size_t width,
                               std::size_t stride, std::size_t phase, Coder& coder) {
    const Lanes lanes = lanesOf(format);
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    const std::vector<float>& lg = log2Table();
    coder.shared.reset(kPredictors * kContexts);
    coder.padding.reset(2 * kContexts);
    LaneBitsByPredictor laneBits{};
    double paddingBits = 0;
    std::size_t bytes = 0, pixels = 0;
    std::array<std::size_t, 4> sameAsLeft{};
    const std::size_t row = width * bpp;
    for (const Block& b : blocks) {
        if (b.begin < phase + stride) continue;
        const std::size_t firstRow = (b.begin - phase) / stride;
        for (std::size_t y = firstRow;; ++y) {
            const std::size_t rowStart = phase + y * stride;
            if (rowStart >= b.end) break;
            if (rowStart < stride + bpp) continue;
            // Pixels wholly inside the block.
            std::size_t x = rowStart >= b.begin ? 0 : (b.begin - rowStart + bpp - 1) / bpp;
            for (; x < width; ++x) {
                const std::size_t q = rowStart + x * bpp;
                if (q + bpp > b.end) break;
                int cur[4]{}, up[4]{}, left[4]{}, upLeft[4]{}, upRight[4]{};
                readLanes(a + q, format, cur);
                readLanes(a + q - stride, format, up);
                if (x + 1 < width) readLanes(a + q - stride + bpp, format, upRight);
                else std::copy(up, up + 4, upRight);
                if (x > 0) {
                    readLanes(a + q - bpp, format, left);
                    readLanes(a + q - stride - bpp, format, upLeft);
                } else {
                    std::copy(up, up + 4, left);
                    std::copy(up, up + 4, upLeft);
                }
                for (int c = 0; c < lanes.count; ++c) {
                    const std::size_t lane = static_cast<std::size_t>(c);
                    const int bits = lanes.bits[lane];
                    const int mask = (1 << bits) - 1, half = 1 << (bits - 1);
                    const int shift = bits < 8 ? 8 - bits : 0;
                    const int context =
                        contextOf((std::abs(left[c] - upLeft[c]) + std::abs(up[c] - upLeft[c])) << shift);
                    const int gradient = std::clamp(left[c] + up[c] - upLeft[c], 0, mask);
                    const int diagonal = std::clamp(left[c] + upRight[c] - up[c], 0, mask);
                    int predictions[kPredictors] = {left[c], up[c], gradient, gradient, gradient, gradient, upRight[c], diagonal};
                    if (c > 0) {
                        const int previousBits = lanes.bits[lane - 1];
                        const auto scaled = [&](int d) {
                            return bits >= previousBits ? d * (1 << (bits - previousBits)) : d / (1 << (previousBits - bits));
                        };
                        const int p = c - 1;
                        const int previousGradient = std::clamp(left[p] + up[p] - upLeft[p], 0, (1 << previousBits) - 1);
                        predictions[3] = std::clamp(left[c] + scaled(cur[p] - left[p]), 0, mask);
                        predictions[4] = std::clamp(up[c] + scaled(cur[p] - up[p]), 0, mask);
                        predictions[5] = std::clamp(gradient + scaled(cur[p] - previousGradient), 0, mask);
                    }
                    for (int k = 0; k < kPredictors; ++k) {
                        const int residual = (cur[c] - predictions[k]) & mask;
                        const int signedResidual = residual >= half ? residual - (mask + 1) : residual;
                        const std::size_t model = static_cast<std::size_t>(k * kContexts + context);
                        // A lane of `bits` bits leaves 2^bits residuals: a code
                        // over all 256 would make five-bit lanes pay for more.
                        laneBits[static_cast<std::size_t>(k)][lane] +=
                            coder.shared.code(model, std::clamp(signedResidual + 128, 0, 255), mask + 1, lg);
                    }
                }
                if (bpp == 4 || bpp == 2)
                    for (std::size_t k = 0; k < bpp; ++k) sameAsLeft[k] += a[q + k] == a[q + k - bpp];
                bytes += bpp;
                ++pixels;
            }
            codePadding(a, std::max(rowStart + row, b.begin), std::min(rowStart + stride, b.end), stride, coder, lg, paddingBits, bytes);
        }
    }
    return summedCodeLength(lanes.count, laneBits, paddingBits, bytes, pixels, sameAsLeft);
}

// contextOf of every activity a lane can show: |left - upleft| + |up - upleft|
// of two 8-bit values, or of fewer bits shifted up to 8.
constexpr std::size_t kActivities = 511;
const std::array<std::uint8_t, kActivities>& contextTable() {
    static const std::array<std::uint8_t, kActivities> table = [] {
        std::array<std::uint8_t, kActivities> t{};
        for (std::size_t i = 0; i < kActivities; ++i) t[i] = static_cast<std::uint8_t>(contextOf(static_cast<int>(i)));
        return t;
    }();
    return table;
}

// codeLengthReference for one format, the same floats added in the same
// order. It differs only in what it reads and counts:
//  - the format is known, so the switch of readLanes and each lane's bit
//    widths fold into constants;
//  - a pixel reads its own lanes and the ones up-right of it; left, up-left
//    and up are the lanes of the pixel before, its up and its up-right, which
//    hold the very bytes the reference reads again (at a row's first pixel,
//    or the first in a block, they are read as the reference reads them);
//  - every lane codes one symbol under each predictor in the same context,
//    so a context's total is the same in all eight predictors' models: it is
//    counted once a lane and its bits looked up once;
//  - contexts come from a table of contextOf.
template <RawFormat Format>
CodeLength codeLengthOf(const std::uint8_t* a, const std::vector<Block>& blocks, std::size_t width, std::size_t stride,
                        std::size_t phase, Coder& coder) {
    constexpr Lanes lanes = lanesOf(Format);
    constexpr std::size_t bpp = lanes.pixelBytes;
    const std::vector<float>& lg = log2Table();
    const std::array<std::uint8_t, kActivities>& contexts = contextTable();
    coder.shared.reset(kPredictors * kContexts);
    coder.padding.reset(2 * kContexts);
    std::uint32_t* const counts = coder.shared.counts.data(); // [predictor][context][symbol]
    std::array<std::uint32_t, kContexts> seen{};              // symbols coded in each context, by each predictor
    LaneBitsByPredictor laneBits{};
    double paddingBits = 0;
    std::size_t bytes = 0, pixels = 0;
    std::array<std::size_t, 4> sameAsLeft{};
    const std::size_t row = width * bpp;
    using Pixel = std::array<int, 4>;
    Pixel cur{}, up{}, left{}, upLeft{}, upRight{};
    const auto codeLane = [&](auto laneConstant) {
        constexpr int c = decltype(laneConstant)::value;
        constexpr int bits = lanes.bits[c];
        constexpr int mask = (1 << bits) - 1, half = 1 << (bits - 1);
        constexpr int shift = bits < 8 ? 8 - bits : 0;
        const std::size_t context =
            contexts[static_cast<std::size_t>((std::abs(left[c] - upLeft[c]) + std::abs(up[c] - upLeft[c])) << shift)];
        const int gradient = std::clamp(left[c] + up[c] - upLeft[c], 0, mask);
        const int diagonal = std::clamp(left[c] + upRight[c] - up[c], 0, mask);
        int predictions[kPredictors] = {left[c], up[c], gradient, gradient, gradient, gradient, upRight[c], diagonal};
        if constexpr (c > 0) {
            constexpr int previousBits = lanes.bits[c - 1];
            const auto scaled = [](int d) {
                if constexpr (bits >= previousBits) return d * (1 << (bits - previousBits));
                else return d / (1 << (previousBits - bits));
            };
            constexpr int p = c - 1;
            const int previousGradient = std::clamp(left[p] + up[p] - upLeft[p], 0, (1 << previousBits) - 1);
            predictions[3] = std::clamp(left[c] + scaled(cur[p] - left[p]), 0, mask);
            predictions[4] = std::clamp(up[c] + scaled(cur[p] - up[p]), 0, mask);
            predictions[5] = std::clamp(gradient + scaled(cur[p] - previousGradient), 0, mask);
        }
        const float whole = lg[std::min<std::size_t>(2 * std::size_t{seen[context]} + mask + 1, kLogEntries - 1)];
        ++seen[context];
        for (int k = 0; k < kPredictors; ++k) {
            const int residual = (cur[c] - predictions[k]) & mask;
            const int signedResidual = residual >= half ? residual - (mask + 1) : residual;
            std::uint32_t& n = counts[(static_cast<std::size_t>(k) * kContexts + context) * 256 +
                                      static_cast<std::size_t>(std::clamp(signedResidual + 128, 0, 255))];
            const float symbolBits = whole - lg[std::min<std::size_t>(2 * std::size_t{n} + 1, kLogEntries - 1)];
            ++n;
            laneBits[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] += symbolBits;
        }
    };
    const auto codeLanes = [&]<int... C>(std::integer_sequence<int, C...>) { (codeLane(std::integral_constant<int, C>{}), ...); };
    for (const Block& b : blocks) {
        if (b.begin < phase + stride) continue;
        const std::size_t firstRow = (b.begin - phase) / stride;
        for (std::size_t y = firstRow;; ++y) {
            const std::size_t rowStart = phase + y * stride;
            if (rowStart >= b.end) break;
            if (rowStart < stride + bpp) continue;
            // Pixels wholly inside the block.
            std::size_t x = rowStart >= b.begin ? 0 : (b.begin - rowStart + bpp - 1) / bpp;
            const std::size_t xEnd = std::min(width, (b.end - rowStart) / bpp);
            if (x < xEnd) {
                const std::uint8_t* q = a + rowStart + x * bpp;
                readLanes(q - stride, Format, up.data());
                if (x > 0) {
                    readLanes(q - bpp, Format, left.data());
                    readLanes(q - stride - bpp, Format, upLeft.data());
                } else {
                    left = up;
                    upLeft = up;
                }
                for (; x < xEnd; ++x, q += bpp) {
                    readLanes(q, Format, cur.data());
                    if (x + 1 < width) readLanes(q - stride + bpp, Format, upRight.data());
                    else upRight = up;
                    codeLanes(std::make_integer_sequence<int, lanes.count>{});
                    if constexpr (bpp == 4 || bpp == 2)
                        for (std::size_t k = 0; k < bpp; ++k) sameAsLeft[k] += q[k] == (q - bpp)[k];
                    bytes += bpp;
                    ++pixels;
                    left = cur;
                    upLeft = up;
                    up = upRight;
                }
            }
            codePadding(a, std::max(rowStart + row, b.begin), std::min(rowStart + stride, b.end), stride, coder, lg, paddingBits, bytes);
        }
    }
    return summedCodeLength(lanes.count, laneBits, paddingBits, bytes, pixels, sameAsLeft);
}

// codeLengthReference through the shortcut of its format.
CodeLength codeLength(const std::uint8_t* a, const std::vector<Block>& blocks, RawFormat format, std::size_t width,
                      std::size_t stride, std::size_t phase, Coder& coder) {
    switch (format) {
    case RawFormat::Gray8: return codeLengthOf<RawFormat::Gray8>(a, blocks, width, stride, phase, coder);
    case RawFormat::Gray16le: return codeLengthOf<RawFormat::Gray16le>(a, blocks, width, stride, phase, coder);
    case RawFormat::Gray16be: return codeLengthOf<RawFormat::Gray16be>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgb565beBgr: return codeLengthOf<RawFormat::Rgb565beBgr>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgb565le: return codeLengthOf<RawFormat::Rgb565le>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgb565be: return codeLengthOf<RawFormat::Rgb565be>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgb555le: return codeLengthOf<RawFormat::Rgb555le>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgb24: return codeLengthOf<RawFormat::Rgb24>(a, blocks, width, stride, phase, coder);
    case RawFormat::Bgr24: return codeLengthOf<RawFormat::Bgr24>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgba32: return codeLengthOf<RawFormat::Rgba32>(a, blocks, width, stride, phase, coder);
    case RawFormat::Bgra32: return codeLengthOf<RawFormat::Bgra32>(a, blocks, width, stride, phase, coder);
    case RawFormat::Argb32:
    case RawFormat::Xrgb32:
    case RawFormat::Xbgr32: return codeLengthOf<RawFormat::Argb32>(a, blocks, width, stride, phase, coder);
    case RawFormat::Bgrx32:
    case RawFormat::Rgbx32: return codeLengthOf<RawFormat::Rgba32>(a, blocks, width, stride, phase, coder);
    }
    return codeLengthReference(a, blocks, format, width, stride, phase, coder);
}

// ---- candidates ------------------------------------------------------------

// How often a layout a file's own header gives was right on the tuning corpus.
constexpr double kKnownHeaderScore = 0.99;

// The evidence a reading is ranked by beyond its code length, each a figure
// of its own; a reading's cost is their sum under the weights fitted on the
// tuning corpus (rawfinder_weights.inc, made by scripts/fit_raw_finder.py).
struct Evidence {
    enum : std::size_t {
        BitsPerByte,      // the code length of the full sample
        PixelBytes,       // bytes a pixel
        EdgeLead,         // rows begin at the picture's edge more clearly than the sheared readings' (log2, up to 2)
        ValleyBottom,     // the stride's lead over its neighbours in the width scan (log2, up to 0.5)
        InnerRowStart,    // a row start a half or third into the row, as clear as the reading's own (log2, up to 2)
        PaddingExplained, // rows end in zero bytes exactly where this width puts the padding
        PaddingElsewhere, // another phase of this width finds zero padding, this one does not
        SplitsPixel,      // the zero padding begins inside the last pixel, in nine rows of ten
        SideBySide,       // bytes a half, third or quarter of the stride apart differ below 0.7 of those a stride apart
        SteadyColumns,    // columns hold still twice as often as those of the readings drifting up to a pixel a row
        ValleySide,       // how far up its valley's side the stride sits, within a 64th of it (log2, up to 0.5)
        NoisyTopByte,     // 16-bit grey whose top byte costs more than a low byte that varies
        NeighbourBytes,   // 16-bit grey whose two bytes are 1 to 4 apart in over a quarter of its pixels
        DoubledAsGray8,   // one-byte grey whose every pair of columns is alike: 16-bit grey widened from 8 bits
        DoubledAsGray16,  // 16-bit grey whose two bytes are alike in nearly every pixel
        Interleaved,      // one-byte grey over bytes that look like channels side by side (0 to 1)
        ForeignPeriod,    // the rows repeat a byte pattern the pixel holds no whole number of (0 to 1)
        GreyColour,       // a 16-bit colour reading whose pixels are nearly all grey
        NoSteadyLane,     // a 32-bit reading none of whose byte lanes holds still
        FewRows,          // halvings of the rows below 32 (up to 2)
        ConstantPadding,  // bytes after the row that hold still down the rows: padding, not pixels
        PaddingLikeRow,   // of those rows, the share whose last pixel is the padding's own bytes: a border, not padding
        TallPicture,      // halvings of the width below a quarter of the rows (up to 8): few pictures are that tall
        WidePicture,      // halvings of the rows below a quarter of the width (up to 8): strips
        LongZeroPadding,  // the zero padding this width explains is 16 bytes or more
        HeaderIsPicture,  // the bytes before the first row carry on the picture below them
        Count
    };
};
constexpr std::size_t kEvidenceCount = Evidence::Count;
constexpr std::array<const char*, kEvidenceCount> kEvidenceNames = {
    "BitsPerByte",   "PixelBytes",      "EdgeLead",       "ValleyBottom",   "InnerRowStart",   "PaddingExplained",
    "PaddingElsewhere", "SplitsPixel",  "SideBySide",     "SteadyColumns",  "ValleySide",      "NoisyTopByte",
    "NeighbourBytes", "DoubledAsGray8", "DoubledAsGray16", "Interleaved",   "ForeignPeriod",   "GreyColour",
    "NoSteadyLane",  "FewRows",         "ConstantPadding", "PaddingLikeRow", "TallPicture", "WidePicture",
    "LongZeroPadding", "HeaderIsPicture"};

// Rows side by side: bytes a part of the stride apart below this share of the difference a stride apart.
constexpr double kSideBySideRatio = 0.7;
constexpr double kFewRows = 32;
// Columns that hold still in at least this share of a reading are looked at for margins.
constexpr double kSteadyColumnsLeast = 0.02;
constexpr double kValleySideMost = 0.5;
constexpr std::size_t kValleySideReach = 64;

// How far the bytes of `blocks` look like channels side by side, 0 to 1: a
// grey picture's bytes differ least from their neighbours, while 24- and
// 32-bit pixels put another channel next to each byte and the same channel
// three or four bytes on. Independent of the width, so one figure serves
// every one-byte reading.
double interleavedChannels(const std::uint8_t* a, const std::vector<Block>& blocks) {
    std::uint64_t next = 0, third = 0, fourth = 0;
    for (const Block& b : blocks) {
        if (b.begin < 4 || b.end <= b.begin) continue;
        const std::size_t n = b.end - b.begin;
        next += sumAbsDiff(a + b.begin, a + b.begin - 1, n);
        third += sumAbsDiff(a + b.begin, a + b.begin - 3, n);
        fourth += sumAbsDiff(a + b.begin, a + b.begin - 4, n);
    }
    const double channelLag = static_cast<double>(std::min(third, fourth)) + 1;
    return std::clamp(std::log2((static_cast<double>(next) + 1) / channelLag), 0.0, 1.0);
}

// A byte pattern the pixel holds no whole number of counts from a spread
// 16 times that of the periods prime to it (true readings stay within a few
// times) up to 32 times.
constexpr double kForeignPeriodFloor = 16;

// Byte sums by position modulo 420 (every period of 2 to 7 divides it).
struct PeriodSums {
    static constexpr std::size_t kColumns = 420;
    std::array<double, kColumns> sums{};
    std::array<std::size_t, kColumns> counts{};
    void add(const std::uint8_t* p, std::size_t n, int ceiling) {
        for (std::size_t x = 0, j = 0; x < n; ++x, j = j + 1 == kColumns ? 0 : j + 1)
            sums[j] += std::min<int>(p[x], ceiling), ++counts[j];
    }
};

// How far the bytes repeat their level every 2, 3 or 4 bytes where a pixel of
// `bpp` bytes does not: the channels of a colour pixel keep levels of their
// own (a night sky's black is not the same black in every channel), a grey
// picture's columns do not. Each period's spread of the means, beyond what
// the periods it shares with the pixel explain, against the spread at
// periods prime to it; 1 or below when nothing stands out.
double foreignPeriod(const PeriodSums& s, std::size_t bpp) {
    constexpr std::size_t kColumns = PeriodSums::kColumns;
    double total = 0;
    std::size_t count = 0;
    for (std::size_t j = 0; j < kColumns; ++j) total += s.sums[j], count += s.counts[j];
    if (count < 4 * kColumns) return 1;
    const double grand = total / static_cast<double>(count);
    const auto spread = [&](std::size_t m) {
        double sum2 = 0;
        for (std::size_t r = 0; r < m && m > 1; ++r) {
            double sum = 0;
            std::size_t n = 0;
            for (std::size_t j = r; j < kColumns; j += m) sum += s.sums[j], n += s.counts[j];
            const double mean = sum / static_cast<double>(n);
            sum2 += static_cast<double>(n) * (mean - grand) * (mean - grand);
        }
        return sum2;
    };
    double worst = 1;
    for (const std::size_t p : {2u, 3u, 4u}) {
        if (bpp % p == 0) continue;
        const std::size_t shared = std::gcd(p, bpp);
        const double own = (spread(p) - spread(shared)) / static_cast<double>(p - shared);
        double control = 0;
        std::size_t freedom = 0;
        for (const std::size_t m : {2u, 3u, 5u, 7u})
            if (std::gcd(m, p) == 1) control += spread(m), freedom += m - 1;
        worst = std::max(worst, (own + 1) / (control / static_cast<double>(freedom) + 1));
    }
    return worst;
}

// The sums of a reading's columns, over rows of the last half (a header may
// fill the first half).
PeriodSums columnSums(const std::uint8_t* a, std::size_t length, std::size_t rowBytes, std::size_t stride, std::size_t phase) {
    PeriodSums s;
    const std::size_t rows = (length - phase - rowBytes) / stride + 1;
    std::size_t sampled = std::min<std::size_t>(48, rows / 2);
    if (sampled == 0) return s;
    if (sampled > 12) sampled = sampled / 12 * 12;
    // About as many bytes whatever the width: the spread of a true period grows with them.
    const std::size_t columns = std::min(rowBytes, std::max<std::size_t>(2 * PeriodSums::kColumns, 96 * PeriodSums::kColumns / sampled));
    // Four runs of twelve rows in a row: a reading a byte off the true
    // stride moves its columns a byte a row, through every phase of 2, 3
    // and 4 alike in each run (rows further apart could keep some in step).
    const std::size_t run = std::min<std::size_t>(12, sampled), runs = sampled / run;
    const auto row = [&](std::size_t k) {
        return a + phase + (rows - 1 - (k / run) * ((rows / 2) / runs) - k % run) * stride;
    };
    // Bytes count at most the level the brightest tenth begins at: sparse
    // bright points (stars) would swamp the levels of the background.
    std::array<std::size_t, 256> histogram{};
    for (std::size_t k = 0; k < sampled; ++k)
        for (const std::uint8_t* p = row(k); p < row(k) + columns; ++p) ++histogram[*p];
    int ceiling = 255;
    for (std::size_t above = 0; ceiling > 0 && (above + histogram[static_cast<std::size_t>(ceiling)]) * 10 <= sampled * columns; --ceiling)
        above += histogram[static_cast<std::size_t>(ceiling)];
    for (std::size_t k = 0; k < sampled; ++k) s.add(row(k), columns, ceiling);
    return s;
}

// A reading's stride, phase and bytes a row.
using ColumnsKey = std::tuple<std::size_t, std::size_t, std::size_t>;

// A reading that finds pixels where another phase of its width finds zero
// padding: its zero "pixels" at each row's end code as cheaply as padding
// does, and the next row's first pixels, which it takes for padding, nearly
// so: the cost leaves it little to tell, and zero bytes in every row where
// the other phase puts its padding are the surer sign (PaddingElsewhere).

struct Trial {
    RawFormat format;
    std::size_t width, stride, phase;
    double cost = 0;      // bits per byte, less the tie-break and the hints
    double bitsPerByte = 0;
    bool nameHint = false;
    bool alphaConstant = false;
    std::int64_t hintedOffset = -1;
    bool paddingExplained = false; // rows end in zero bytes exactly where this width puts the padding
    bool paddingInside = false;    // a narrower width reads the zero bytes at the rows' end as padding
    bool paddingElsewhere = false; // another phase of this width finds zero padding, this one does not
    bool splitsPixel = false;      // the zero padding begins inside the last pixel
    bool paddingConstant = false;  // the bytes after the row hold still down the rows
    bool orderUncertain = false;   // the evidence hardly tells red from blue
    double paddingLikeRow = 0;     // the share of rows whose last pixel is the still padding's bytes
    std::array<double, kEvidenceCount> evidence{};
};

std::vector<RawFormat> formatsOfPixelSize(std::size_t bpp) {
    switch (bpp) {
    case 1: return {RawFormat::Gray8};
    case 2: return {RawFormat::Gray16le, RawFormat::Gray16be, RawFormat::Rgb565le, RawFormat::Rgb565be, RawFormat::Rgb555le};
    case 3: return {RawFormat::Rgb24};
    default: return {RawFormat::Rgba32};
    }
}

// Up to 64 whole rows of `stride` bytes from `phase`, spread over the file's
// second half: a header sits at its start, and a picture on black (a disc, a
// star field) has nothing but black in its first and last rows.
std::vector<const std::uint8_t*> spreadRows(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    const std::size_t rows = (length - phase) / stride;
    std::vector<const std::uint8_t*> starts;
    if (rows == 0) return starts;
    const std::size_t half = length / 2 > phase ? (length / 2 - phase + stride - 1) / stride : 0;
    const std::size_t first = std::min(half, rows - 1), count = std::min<std::size_t>(64, rows - first);
    for (std::size_t k = 0; k < count; ++k) starts.push_back(a + phase + (first + k * (rows - first) / count) * stride);
    return starts;
}

const auto kNonZero = [](std::uint8_t v) { return v != 0; };

// Whether the bytes after each row's `row` bytes, up to the next row, are
// zero in rows that show something: padding where this reading puts it.
bool paddingIsZero(const std::uint8_t* a, std::size_t length, std::size_t row, std::size_t stride, std::size_t phase) {
    std::size_t shown = 0;
    for (const std::uint8_t* p : spreadRows(a, length, stride, phase)) {
        if (std::any_of(p + row, p + stride, kNonZero)) return false;
        shown += std::any_of(p, p + row, kNonZero);
    }
    return shown >= 2;
}

// The fewest trailing zero bytes of a `stride`-byte row among rows that are
// not all zero: the row's padding, when there is any. Rows of black alone
// (above and below a disc on black) say nothing of it.
std::size_t zeroTail(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    const std::vector<const std::uint8_t*> rows = spreadRows(a, length, stride, phase);
    std::size_t tail = stride / 2, shown = 0;
    for (const std::uint8_t* p : rows) {
        std::size_t zeros = 0;
        while (zeros < tail && p[stride - 1 - zeros] == 0) ++zeros;
        if (zeros == tail && std::none_of(p, p + stride, kNonZero)) continue;
        tail = zeros;
        ++shown;
    }
    return shown >= 4 ? tail : 0;
}

// The longest run of byte columns, around the row's end and on into the
// next row's start, that are zero in every `stride`-byte row showing
// something: zero padding, wherever the rows begin (a file whose last row
// lacks its padding moves it to their start), and any black edge beside it.
// Its length is 0 when rows of two or three pictures' rows side by side
// repeat it a half or a third of the stride on, each with its padding.
std::size_t zeroPaddingRun(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    std::vector<std::uint8_t> any(stride, 0);
    std::size_t shown = 0;
    for (const std::uint8_t* p : spreadRows(a, length, stride, phase)) {
        if (std::none_of(p, p + stride, kNonZero)) continue;
        for (std::size_t c = 0; c < stride; ++c) any[c] |= p[c];
        ++shown;
    }
    if (shown < 4) return 0;
    const auto first = std::find_if(any.begin(), any.end(), kNonZero);
    if (first == any.end()) return 0;
    // Start counting after a shown column, so that a run across the row's end counts whole.
    std::size_t longest = 0, run = 0, longestEnd = 0;
    const auto start = static_cast<std::size_t>(first - any.begin());
    for (std::size_t k = 1; k <= stride; ++k) {
        run = any[(start + k) % stride] == 0 ? run + 1 : 0;
        if (run > longest) longest = run, longestEnd = start + k;
    }
    for (const std::size_t parts : {2u, 3u}) {
        if (stride % parts != 0 || stride / parts <= longest) continue;
        bool repeated = true;
        for (std::size_t part = 1; part < parts && repeated; ++part)
            for (std::size_t i = 0; i < longest && repeated; ++i) repeated = any[(longestEnd + part * stride / parts - i) % stride] == 0;
        if (repeated) return 0;
    }
    return longest;
}

// How many bytes at the end of a `stride`-byte row hold the same value in
// every row spread over the file's second half, rows that differ elsewhere:
// padding, whatever its bytes (zeros, or what the writer's buffer held).
std::size_t constantTail(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    const std::vector<const std::uint8_t*> rows = spreadRows(a, length, stride, phase);
    if (rows.size() < 8) return 0;
    std::size_t tail = 0;
    while (tail < stride / 2 && std::all_of(rows.begin(), rows.end(), [&](const std::uint8_t* p) { return p[stride - 1 - tail] == rows[0][stride - 1 - tail]; }))
        ++tail;
    const bool rowsDiffer = std::any_of(rows.begin(), rows.end(), [&](const std::uint8_t* p) { return !std::equal(p, p + stride, rows[0]); });
    return rowsDiffer ? tail : 0;
}

// How many bytes at the start of a `stride`-byte row from `phase` hold the
// same value in every row spread over the file's second half, rows that
// differ elsewhere: the padding of the row before, when the file's last row
// lacks its padding and `phase` is that many bytes before the rows' starts.
std::size_t constantHead(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    const std::vector<const std::uint8_t*> rows = spreadRows(a, length, stride, phase);
    if (rows.size() < 8) return 0;
    std::size_t head = 0;
    while (head < stride / 2 && std::all_of(rows.begin(), rows.end(), [&](const std::uint8_t* p) { return p[head] == rows[0][head]; }))
        ++head;
    const bool rowsDiffer = std::any_of(rows.begin(), rows.end(), [&](const std::uint8_t* p) { return !std::equal(p, p + stride, rows[0]); });
    return rowsDiffer ? head : 0;
}

// Whether the bytes [row, stride) of every row spread over the file's second
// half hold the same values, rows that differ before them.
bool paddingHoldsStill(const std::uint8_t* a, std::size_t length, std::size_t row, std::size_t stride, std::size_t phase) {
    if (row >= stride) return false;
    const std::vector<const std::uint8_t*> rows = spreadRows(a, length, stride, phase);
    if (rows.size() < 8) return false;
    for (const std::uint8_t* p : rows)
        if (!std::equal(p + row, p + stride, rows[0] + row)) return false;
    return std::any_of(rows.begin(), rows.end(), [&](const std::uint8_t* p) { return !std::equal(p, p + row, rows[0]); });
}

// The share of rows spread over the file's second half whose `bpp` bytes
// before byte `row` are the bytes from it on: a row that runs on into its
// still tail in the same colour has a border there, not padding.
double tailContinuesRow(const std::uint8_t* a, std::size_t length, std::size_t row, std::size_t bpp, std::size_t stride,
                        std::size_t phase) {
    if (row < bpp || row + bpp > stride) return 0;
    const std::vector<const std::uint8_t*> rows = spreadRows(a, length, stride, phase);
    std::size_t alike = 0;
    for (const std::uint8_t* p : rows) alike += std::equal(p + row - bpp, p + row, p + row);
    return rows.empty() ? 0 : static_cast<double>(alike) / static_cast<double>(rows.size());
}

// Of the places where a byte differs from the one before it, in rows of
// `rowBytes` from `phase`, the share at an even place of the row: 1 for a
// 16-bit grey picture that repeats each byte (v * 257), about a half for
// one-byte grey, 0 when too few bytes change to tell.
double doubledByteShare(const std::uint8_t* a, std::size_t length, std::size_t rowBytes, std::size_t stride, std::size_t phase) {
    if (rowBytes < 4 || rowBytes > stride) return 0;
    std::size_t even = 0, changes = 0;
    for (const std::uint8_t* p : spreadRows(a, length, stride, phase))
        for (std::size_t i = 1; i < rowBytes; ++i)
            if (p[i] != p[i - 1]) ++changes, even += i % 2 == 0;
    return changes >= 64 ? static_cast<double>(even) / static_cast<double>(changes) : 0;
}

// The share of pixels not zero whose two bytes differ by 1 to 4. A 16-bit
// sample's low byte runs through its whole range under each step of the top
// byte, and one widened from 8 bits repeats it exactly; two neighbours of an
// 8-bit grey picture read as one pixel sit close together but often not equal.
double neighbourByteShare(const std::uint8_t* a, std::size_t length, std::size_t width, std::size_t stride, std::size_t phase) {
    if (2 * width > stride) return 0;
    std::size_t near = 0, shown = 0;
    for (const std::uint8_t* p : spreadRows(a, length, stride, phase))
        for (std::size_t x = 0; x < width; ++x) {
            const int first = p[2 * x], second = p[2 * x + 1];
            if (first == 0 && second == 0) continue;
            ++shown;
            const int d = std::abs(first - second);
            near += d >= 1 && d <= 4;
        }
    return shown ? static_cast<double>(near) / static_cast<double>(shown) : 0;
}

// Whether the zero bytes at the rows' end begin inside this reading's last
// pixel in nearly every row that shows something: padding begins where a
// pixel ends, so it is the bytes of narrower pixels that this one splits.
bool zerosSplitLastPixel(const std::uint8_t* a, std::size_t length, std::size_t width, std::size_t bpp, std::size_t stride,
                         std::size_t phase) {
    const std::size_t row = width * bpp;
    if (bpp < 2 || row > stride) return false;
    std::vector<std::size_t> inPixel;
    for (const std::uint8_t* p : spreadRows(a, length, stride, phase)) {
        if (std::any_of(p + row, p + stride, kNonZero)) return false;
        if (std::none_of(p, p + row, kNonZero)) continue;
        std::size_t zeros = 0;
        while (zeros < bpp && p[row - 1 - zeros] == 0) ++zeros;
        inPixel.push_back(zeros);
    }
    if (inPixel.size() < 4) return false;
    const std::size_t fewest = *std::min_element(inPixel.begin(), inPixel.end());
    if (fewest == 0 || fewest == bpp) return false;
    return 10 * static_cast<std::size_t>(std::count(inPixel.begin(), inPixel.end(), fewest)) >= 9 * inPixel.size();
}

inline int colourDistance(Colour a, Colour b) {
    return std::abs(static_cast<int>(red(a)) - static_cast<int>(red(b))) +
           std::abs(static_cast<int>(green(a)) - static_cast<int>(green(b))) +
           std::abs(static_cast<int>(blue(a)) - static_cast<int>(blue(b)));
}

// How much more a row's first pixel differs from the previous row's last one
// than neighbours inside a row do: large where rows begin at the picture's
// edge, near 1 for a sheared reading, whose wrap runs diagonally through it;
// 0 when too few rows begin and end in pixels that are not zero to tell.
// `parts` > 1: the same at byte stride / parts instead, where a reading
// of `parts` rows side by side has its hidden row starts.
double edgeEvidence(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                    std::size_t phase, std::size_t parts = 1) {
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    if (length < phase + width * bpp) return 1;
    const std::size_t rows = (length - phase - width * bpp) / stride + 1;
    if (rows < 3 || width < 16) return 1;
    if (parts > 1 && stride / parts + bpp > width * bpp) return 1; // the hidden start lies in the padding
    // Black pixels (padding, black borders, whatever their alpha) say nothing
    // about where rows begin.
    const auto zero = [format](const std::uint8_t* p) { return decodeRawLayoutPixel(p, format) == 0; };
    double wrap = 0, inside = 0;
    std::vector<double> wraps, insides;
    std::size_t counted = 0;
    for (std::size_t y = rows - 1; y >= 1 && counted < 96; --y) {
        const std::uint8_t* start = a + phase + y * stride;
        const std::uint8_t* row = start + (parts > 1 ? stride / parts : 0);
        const std::uint8_t* previousEnd = parts > 1 ? row - bpp : row - stride + (width - 1) * bpp;
        // Back over zero padding to the last pixel of the row before.
        for (int back = 0; back < 16 && zero(previousEnd) && previousEnd - bpp >= a; ++back) previousEnd -= bpp;
        if (zero(row) || zero(previousEnd)) continue;
        wraps.push_back(colourDistance(decodeRawLayoutPixel(row, format), decodeRawLayoutPixel(previousEnd, format)));
        wrap += wraps.back();
        row = start;
        for (std::size_t k = 1; k < 8; ++k) {
            const std::size_t x = k * width / 8;
            insides.push_back(colourDistance(decodeRawLayoutPixel(row + x * bpp, format), decodeRawLayoutPixel(row + (x - 1) * bpp, format)));
            inside += insides.back() / 7.0;
        }
        ++counted;
    }
    if (counted < 8) return 0; // unknown: black borders hide where rows start
    const double meanRatio = (wrap / static_cast<double>(counted) + 1) / (inside / static_cast<double>(counted) + 1);
    // The typical wrap against the typical step inside as well: a bright
    // point or two at the wraps (stars on a black sky) lift a mean of few
    // rows as far as an edge in every row does.
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return std::min(meanRatio, (median(wraps) + 1) / (median(insides) + 1));
}

// Below the mean distance of two random colours (about 255, 85 a channel),
// that neighbours in a row of random header bytes reach.
constexpr double kRandomRowDistance = 200;

// Whole rows of header after `phase`: leading rows that are mostly zero or
// unlike the row after them, up to the last row unlike the one before it or
// the first busy row after mostly-zero ones (a header's fields, then zeros).
// Rows are compared as colours, so noisy low bits do not hide a header.
std::size_t headerRows(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                       std::size_t phase) {
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    const std::size_t row = width * bpp;
    const std::size_t rows = (length - phase - row) / stride + 1;
    if (rows < 8) return 0;
    const std::size_t step = std::max<std::size_t>(1, width / 512);
    const auto rowDifference = [&](std::size_t y) {
        const std::uint8_t* p = a + phase + y * stride;
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t x = 0; x < width; x += step, ++n)
            sum += colourDistance(decodeRawLayoutPixel(p + x * bpp, format), decodeRawLayoutPixel(p + x * bpp - stride, format));
        return sum / static_cast<double>(n);
    };
    // Random header bytes differ from their left neighbours as much as from
    // the row above; a picture's rows do not.
    const auto rowNoise = [&](std::size_t y) {
        const std::uint8_t* p = a + phase + y * stride;
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t x = 1; x < width; x += step, ++n)
            sum += colourDistance(decodeRawLayoutPixel(p + x * bpp, format), decodeRawLayoutPixel(p + (x - 1) * bpp, format));
        return sum / static_cast<double>(n);
    };
    const auto plainRow = [&](std::size_t y) {
        const std::uint8_t* p = a + phase + y * stride;
        for (std::size_t x = bpp; x < row; x += bpp)
            if (!std::equal(p + x, p + x + bpp, p)) return false;
        return true;
    };
    // The picture's own rows set the thresholds: the last 16 that show
    // something (rows of black below a sprite would set them at nothing).
    std::vector<double> tail, tailNoise;
    for (std::size_t y = rows - 1; y >= rows / 2 && tail.size() < 16; --y) {
        const std::uint8_t* p = a + phase + y * stride;
        if (std::none_of(p, p + row, [](std::uint8_t v) { return v != 0; })) continue;
        tail.push_back(rowDifference(y));
        tailNoise.push_back(rowNoise(y));
    }
    for (std::size_t y = rows - std::min<std::size_t>(16, rows / 2); tail.empty() && y < rows; ++y) {
        tail.push_back(rowDifference(y));
        tailNoise.push_back(rowNoise(y));
    }
    std::nth_element(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(tail.size() / 2), tail.end());
    std::nth_element(tailNoise.begin(), tailNoise.begin() + static_cast<std::ptrdiff_t>(tailNoise.size() / 2), tailNoise.end());
    const double threshold = 4 * tail[tail.size() / 2] + 24;
    // A busy picture sets no threshold across its rows beyond what random
    // header bytes reach (rows that differ down as much may be a strip's).
    const double noiseThreshold = std::min(2 * tailNoise[tailNoise.size() / 2] + 40, kRandomRowDistance);
    const std::size_t lastRow = std::min(rows / 2, 8192 / stride + 2);
    std::size_t header = 0;
    const auto nonZero = [](std::uint8_t v) { return v != 0; };
    const auto mostlyZero = [row](std::size_t zeros) { return zeros * 10 >= row * 9; };
    const std::uint8_t* first = a + phase;
    bool previousMostlyZero = mostlyZero(static_cast<std::size_t>(std::count(first, first + row, std::uint8_t{0})));
    // Fields before the zeros: zero rows at the file's very start may as well
    // be a black border.
    // Fields that run up to the first row's start end the header there: the
    // zero rows after them are the picture's black (a sprite on black).
    const bool fieldsEndAtRow = phase > 0 && a[phase - 1] != 0 && mostlyZero(static_cast<std::size_t>(std::count(first, first + row, std::uint8_t{0})));
    if (fieldsEndAtRow) return 0;
    bool fieldsBefore = std::any_of(a, first + row, nonZero);
    if (rowNoise(0) > noiseThreshold) header = 1;
    for (std::size_t y = 1; y <= lastRow; ++y) {
        const std::uint8_t* p = a + phase + y * stride;
        const auto zeros = static_cast<std::size_t>(std::count(p, p + row, std::uint8_t{0}));
        // A header padded with zeros ends where the zeros do, however dark
        // or busy the picture's first row. But a row that begins in black
        // after black rows carries on their black, the picture's own (a disc
        // on black): zeros that end inside a row are no header's.
        const bool continuesBlack =
            previousMostlyZero && std::all_of(p, p + std::min<std::size_t>(row, 4 * bpp), [](std::uint8_t v) { return v == 0; });
        // A row of one colour that is not black is the picture's (white
        // paper, a plain sky): the change after it is inside the picture.
        const bool afterPlainRow = !previousMostlyZero && plainRow(y - 1);
        const bool unlike = !continuesBlack && !afterPlainRow &&
                            (rowDifference(y) > threshold || (previousMostlyZero && fieldsBefore && !mostlyZero(zeros)));
        const bool noisy = rowNoise(y) > noiseThreshold;
        if (unlike) header = y;
        if (noisy) header = y + 1;
        if (!unlike && !noisy && !mostlyZero(zeros)) break;
        previousMostlyZero = mostlyZero(zeros);
        fieldsBefore = fieldsBefore || zeros < row;
    }
    return header;
}


struct Swap {
    RawFormat from, to;
};
constexpr std::array<Swap, 5> kRedBlueSwaps = {{{RawFormat::Rgb24, RawFormat::Bgr24},
                                                 {RawFormat::Rgba32, RawFormat::Bgra32},
                                                 {RawFormat::Rgb565be, RawFormat::Rgb565beBgr},
                                                 {RawFormat::Rgbx32, RawFormat::Bgrx32},
                                                 {RawFormat::Xrgb32, RawFormat::Xbgr32}}};

// What tells red from blue in rows spread over a reading, each figure the
// opposite for the reading with the two swapped: photographs lean warm;
// blue, which sensors see least of, is the noisier channel and the one that
// reaches black first in shadows; a sky is above the ground; bright lights
// and skin, wood and earth run red over green over blue; green follows red
// more closely than blue in most scenes. Rows spread over the whole picture
// (after its first sixteenth, which may be header).
struct RedBlue {
    enum : std::size_t { Warm, Noise, Crushed, SkyAbove, GreenFollowsRed, BrightWarm, WarmOrder, StrongBlue, Count };
};
constexpr std::size_t kRedBlueCount = RedBlue::Count;
using RedBlueEvidence = std::array<double, kRedBlueCount>;
constexpr std::array<const char*, kRedBlueCount> kRedBlueNames = {"Warm",           "Noise",      "Crushed",   "SkyAbove",
                                                                   "GreenFollowsRed", "BrightWarm", "WarmOrder", "StrongBlue"};

#include "rawfinder/weights.inc"

// How often a first answer of softmax score `score` was right on the tuning
// corpus: the fitted points, straight lines between them.
double calibrationMap(double score) {
    static_assert(kCalibrationScores.size() == kCalibrationRight.size() && kCalibrationScores.size() >= 2);
    if (score <= kCalibrationScores.front()) return kCalibrationRight.front();
    for (std::size_t k = 1; k < kCalibrationScores.size(); ++k)
        if (score <= kCalibrationScores[k]) {
            const double span = kCalibrationScores[k] - kCalibrationScores[k - 1];
            const double along = span > 0 ? (score - kCalibrationScores[k - 1]) / span : 1;
            return kCalibrationRight[k - 1] + along * (kCalibrationRight[k] - kCalibrationRight[k - 1]);
        }
    return kCalibrationRight.back();
}

// The calibrated chance, with a fiftieth of the softmax score kept so that
// scores the map puts on one level stay in their order.
double calibratedScore(double score) { return 0.98 * calibrationMap(score) + 0.02 * score; }

// The order of red and blue is uncertain within this of even chances; no
// order is surer than this of being wrong.
constexpr double kOrderUncertainWithin = 0.2;
constexpr double kLeastOrderChance = 0.001;

RedBlueEvidence redBlueEvidence(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                                std::size_t phase) {
    RedBlueEvidence f{};
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    const std::size_t rows = (length - phase - width * bpp) / stride + 1;
    if (rows < 2 || width < 2) return f;
    const std::size_t step = std::max<std::size_t>(1, width / 128);
    const std::size_t firstRow = std::max<std::size_t>(1, rows / 16), sampledRows = std::min<std::size_t>(rows - firstRow, 64);
    std::size_t n = 0, bright = 0;
    std::array<double, 3> top{}, bottom{}; // sums of blue - red, and counts, in the first and last third
    double sumR = 0, sumG = 0, sumB = 0, sumRG = 0, sumBG = 0, sumRR = 0, sumBB = 0, sumGG = 0;
    const auto at = [&](std::size_t x, std::size_t y) { return decodeRawLayoutPixel(a + phase + y * stride + x * bpp, format); };
    for (std::size_t k = 0; k < sampledRows; ++k) {
        const std::size_t y = firstRow + k * (rows - firstRow) / sampledRows;
        for (std::size_t x = 1; x < width; x += step, ++n) {
            const Colour c = at(x, y), left = at(x - 1, y), up = at(x, y - 1), upLeft = at(x - 1, y - 1);
            const auto residual = [&](int (*channel)(Colour)) {
                return std::abs(channel(c) - (channel(left) + channel(up) - channel(upLeft)));
            };
            const double r = red(c), g = green(c), b = blue(c);
            f[RedBlue::Warm] += (r - b) / 64;
            f[RedBlue::Noise] += residual([](Colour v) { return static_cast<int>(blue(v)); }) - residual([](Colour v) { return static_cast<int>(red(v)); });
            // Below 8: zero in 5 bits as in 8.
            f[RedBlue::Crushed] += 100.0 * ((b < 8) - (r < 8));
            if (3 * k < sampledRows) top[0] += b - r, ++top[1];
            if (3 * k >= 2 * sampledRows) bottom[0] += b - r, ++bottom[1];
            sumR += r, sumG += g, sumB += b, sumRG += r * g, sumBG += b * g, sumRR += r * r, sumBB += b * b, sumGG += g * g;
            if (std::max({r, g, b}) >= 160) f[RedBlue::BrightWarm] += (r - b) / 64, ++bright;
            f[RedBlue::WarmOrder] += (r > g && g > b) - (b > g && g > r);
            f[RedBlue::StrongBlue] += (b > r + 64 && b > g) - (r > b + 64 && r > g);
        }
    }
    if (n == 0) return f;
    const double count = static_cast<double>(n);
    for (const std::size_t k : {RedBlue::Warm, RedBlue::Noise, RedBlue::Crushed, RedBlue::WarmOrder, RedBlue::StrongBlue}) f[k] /= count;
    f[RedBlue::Noise] /= 4;
    if (bright) f[RedBlue::BrightWarm] /= static_cast<double>(bright);
    if (top[1] > 0 && bottom[1] > 0) f[RedBlue::SkyAbove] = (top[0] / top[1] - bottom[0] / bottom[1]) / 64;
    const auto correlation = [&](double sumXG, double sumX, double sumXX) {
        const double cov = sumXG / count - sumX / count * sumG / count;
        const double varX = sumXX / count - (sumX / count) * (sumX / count), varG = sumGG / count - (sumG / count) * (sumG / count);
        return varX > 1 && varG > 1 ? cov / std::sqrt(varX * varG) : 1.0;
    };
    f[RedBlue::GreenFollowsRed] = correlation(sumRG, sumR, sumRR) - correlation(sumBG, sumB, sumBB);
    return f;
}

// The chance that a reading's own order of red and blue is the right one,
// from its evidence under the fitted weights.
double ownOrderChance(const RedBlueEvidence& f) {
    double z = 0;
    for (std::size_t k = 0; k < kRedBlueCount; ++k) z += kRedBlueWeights[k] * f[k];
    return 1 / (1 + std::exp(-z / kRedBlueTemperature));
}

// The share of a reading's columns (every column, or every n-th for rows of
// over 1023 pixels, at least 512 in all) whose colour
// holds within 2 levels over 32 rows spread over the file's second half: the
// margins of a picture on black or on paper, which a reading a pixel narrower
// or wider slides across. Columns of zero bytes at the rows' end are left out:
// padding read as pixels holds still too.
double steadyColumnShare(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                         std::size_t phase) {
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    if (width * bpp > stride || phase + width * bpp > length) return 0;
    const std::size_t rows = (length - phase - width * bpp) / stride + 1;
    if (rows < 8) return 0;
    const std::size_t firstRow = rows / 2, sampledRows = std::min<std::size_t>(rows - firstRow, 32);
    const std::size_t step = std::max<std::size_t>(1, width / 512);
    std::size_t steady = 0, columns = 0, zeroSteady = 0, zeroColumns = 0; // the last two: the trailing run of zero columns
    for (std::size_t x = 0; x < width; x += step) {
        int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
        bool zero = true;
        for (std::size_t k = 0; k < sampledRows; ++k) {
            const std::size_t y = firstRow + k * (rows - firstRow) / sampledRows;
            const std::uint8_t* pixel = a + phase + y * stride + x * bpp;
            zero = zero && std::all_of(pixel, pixel + bpp, [](std::uint8_t v) { return v == 0; });
            const Colour c = decodeRawLayoutPixel(pixel, format);
            const int channel[3] = {red(c), green(c), blue(c)};
            for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], channel[i]), high[i] = std::max(high[i], channel[i]);
        }
        const bool still = high[0] - low[0] <= 2 && high[1] - low[1] <= 2 && high[2] - low[2] <= 2;
        if (!zero) steady += zeroSteady, columns += zeroColumns, zeroSteady = zeroColumns = 0;
        (zero ? zeroSteady : steady) += still;
        ++(zero ? zeroColumns : columns);
    }
    return columns ? static_cast<double>(steady) / static_cast<double>(columns) : 0;
}

// The share of non-black pixels, in rows spread over the reading, whose red,
// green and blue agree: a grey picture written as 16-bit colour shows it in
// every pixel, while 16-bit grey read as colour spreads its low byte, and its
// noise, over green and blue.
double greyShare(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                 std::size_t phase) {
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    const std::size_t rows = (length - phase - width * bpp) / stride + 1;
    const std::size_t step = std::max<std::size_t>(1, width / 128), sampledRows = std::min<std::size_t>(rows, 64);
    std::size_t grey = 0, n = 0;
    for (std::size_t k = 0; k < sampledRows; ++k) {
        const std::uint8_t* row = a + phase + (rows - 1 - k * rows / sampledRows) * stride;
        for (std::size_t x = 0; x < width; x += step) {
            const Colour c = decodeRawLayoutPixel(row + x * bpp, format);
            const int r = red(c), g = green(c), b = blue(c);
            if (r + g + b == 0) continue;
            ++n;
            grey += std::abs(r - g) <= 8 && std::abs(b - g) <= 8;
        }
    }
    return n ? static_cast<double>(grey) / static_cast<double>(n) : 0;
}

// What the less likely of two readings pays that differ only in whether the
// header takes the black rows after it.
constexpr double kThroughZerosCost = 0.01;

// The offset of the first row holding a byte that is not zero, when rows of
// nothing but zeros follow `offset` after a header's fields (before it, or in
// the first quarter of its first row alone), up to a header's length; -1
// otherwise.
std::int64_t endOfZeroRows(const std::uint8_t* a, std::size_t length, std::size_t stride, std::int64_t offset) {
    const auto from = static_cast<std::size_t>(offset);
    const std::size_t lastRow = 8192 / stride + 2;
    std::size_t y = 0;
    if (from + 8 * stride > length) return -1;
    if (std::none_of(a + from + stride / 4, a + from + stride, kNonZero) && std::any_of(a + from, a + from + stride / 4, kNonZero))
        y = 1; // the first row holds the fields
    else if (std::none_of(a, a + from, kNonZero))
        return -1;
    const std::size_t zerosFrom = y;
    for (; y <= lastRow && from + (y + 8) * stride <= length; ++y) {
        const std::uint8_t* p = a + from + y * stride;
        if (std::any_of(p, p + stride, kNonZero)) return y > zerosFrom ? static_cast<std::int64_t>(from + y * stride) : -1;
    }
    return -1;
}

// Whether the bytes before a reading's first row, `phase` of them, carry on
// the picture below them: they differ from the bytes a stride on about as
// little as the first rows differ from each other. A header's fields, zeros
// or noise do not; a picture's own bytes do, as they are when a reading a few
// bytes off the true stride or at a part of it begins rows inside the picture.
constexpr double kSmoothRowsMost = 40; // of 85, the mean difference of random bytes
bool headerCarriesOnPicture(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    constexpr std::size_t kLeast = 16, kMost = 2048;
    if (phase < kLeast || phase + 2 * stride + phase > length) return false;
    const std::size_t n = std::min(phase, kMost);
    const std::uint8_t* header = a + phase - n;
    const double toRow = static_cast<double>(sumAbsDiff(header + stride, header, n));
    const double betweenRows = static_cast<double>(sumAbsDiff(header + 2 * stride, header + stride, n));
    // Rows as busy as noise (16-bit samples' low bytes) tell nothing.
    const double bytes = static_cast<double>(n);
    return std::any_of(header, header + n, kNonZero) && betweenRows < kSmoothRowsMost * bytes && toRow <= 1.25 * betweenRows + bytes;
}

// Whether lane `lane` of 32-bit pixels is a spare byte, not alpha: a name
// that gives a spare byte (or alpha) says so; else a steady lane whose usual
// value is not 255 (opaque) is spare. Xvfb's and X11's 24-bit screens keep 0 there.
bool spareByte(const std::uint8_t* a, std::size_t length, std::size_t width, std::size_t stride, std::size_t phase,
               std::size_t lane, bool steady, const std::vector<RawFormat>& named) {
    const auto isSpare = [](RawFormat f) {
        return f == RawFormat::Bgrx32 || f == RawFormat::Rgbx32 || f == RawFormat::Xrgb32 || f == RawFormat::Xbgr32;
    };
    const bool spareNamed = std::any_of(named.begin(), named.end(), isSpare);
    const bool alphaNamed = std::any_of(named.begin(), named.end(), [&](RawFormat f) { return rawBytesPerPixel(f) == 4 && !isSpare(f); });
    if (spareNamed != alphaNamed) return spareNamed;
    if (!steady) return false;
    std::size_t opaque = 0, seen = 0;
    for (const std::uint8_t* row : spreadRows(a, length, stride, phase))
        for (std::size_t x = 0; x < width; x += std::max<std::size_t>(1, width / 64), ++seen) opaque += row[4 * x + lane] == 255;
    return 2 * opaque < seen;
}

// The readings the finder tries: the candidate strides of each pixel size
// (the valleys of the width scans, where the largest jumps recur, the
// row-start combs, the hinted width), each at its packed and its padded
// width, at its phases, in each format of its pixel size.
std::vector<Trial> readingsToTry(const std::uint8_t* a, std::size_t length, const RawNameHints& hints, const Scan& scan) {
    const std::array<RowStartComb, 4> combs = {RowStartComb(a, length, 1), RowStartComb(a, length, 2), RowStartComb(a, length, 3),
                                               RowStartComb(a, length, 4)};
    // Candidate strides for each pixel size.
    std::array<std::set<std::size_t>, 5> strides;
    std::array<std::set<std::size_t>, 5> combStrides; // each pixel size's own: a comb of another size's pixels cuts rows in parts
    std::set<std::size_t> anyStride;
    valleyStrides(scan.vertical, kFinderMinWidth, scan.maxStride, 1, 6, 6, anyStride);
    for (std::size_t bpp = 1; bpp <= 4; ++bpp) {
        const std::size_t lowest = kFinderMinWidth * bpp;
        const std::size_t highest = std::min(scan.maxStride, static_cast<std::size_t>(kFinderMaxWidth) * bpp);
        if (lowest > highest) continue;
        valleyStrides(scan.gradient[bpp], lowest, highest, bpp, 4, 3, strides[bpp]);
        valleyStrides(scan.vertical, lowest, highest, bpp, 3, 2, strides[bpp]);
        if (!scan.laneVertical[bpp].empty()) valleyStrides(scan.laneVertical[bpp], lowest, highest, bpp, 3, 2, strides[bpp]);
        rowStartStrides(a, length, bpp, highest, 3, strides[bpp]);
        rowStartComb(combs[bpp - 1], highest, 3, combStrides[bpp]);
    }
    for (std::size_t bpp = 1; bpp <= 4; ++bpp) {
        for (std::size_t r : anyStride) strides[bpp].insert(r);
        for (std::size_t other = 1; other <= 4; ++other)
            for (std::size_t r : strides[other])
                if (r % bpp == 0) strides[bpp].insert(r);
        if (hints.width && *hints.width <= kFinderMaxWidth && static_cast<std::size_t>(*hints.width) * bpp <= length)
            strides[bpp].insert(static_cast<std::size_t>(*hints.width) * bpp);
    }

    for (std::size_t bpp = 1; bpp <= 4; ++bpp) strides[bpp].insert(combStrides[bpp].begin(), combStrides[bpp].end());
    std::vector<Trial> trials;
    for (std::size_t bpp = 1; bpp <= 4; ++bpp) {
        for (std::size_t stride : strides[bpp]) {
            if (stride > length / 2) continue;
            std::set<std::size_t> widths;
            const std::size_t packed = stride / bpp;
            if (stride % bpp == 0 || stride % 4 == 0) widths.insert(packed);
            // Rows rounded up to 2, 4, ... 64 bytes end in fewer zero bytes than that.
            const std::size_t tail = zeroTail(a, length, stride, length % stride);
            std::size_t alignment = 1;
            while (alignment < 128 && stride % (alignment * 2) == 0) alignment *= 2;
            std::size_t padded = 0;
            bool longPadding = false;
            // Longer zero tails are more often a dark border than padding.
            if (tail > 0 && tail < std::min<std::size_t>(alignment, 16)) {
                padded = (stride - tail + bpp - 1) / bpp;
                widths.insert(padded);
            } else if (const std::size_t run = zeroPaddingRun(a, length, stride, length % stride); run > 0 && run < alignment) {
                // Zero columns short of the stride's alignment, at the rows' end
                // or, when the last row lacks its padding, at their start.
                padded = (stride - run + bpp - 1) / bpp;
                longPadding = run >= 16;
                widths.insert(padded);
            }
            // Rows rounded up to as much as 128 bytes: the last bytes that hold
            // still down the rows, whatever they hold, stop being pixels.
            // A row that runs on in the still bytes' colour (a picture within
            // black margins) has a border there, not padding.
            const std::size_t phase0 = length % stride;
            const std::size_t still = constantTail(a, length, stride, phase0);
            if (still > 0 && still < alignment) {
                const std::size_t w = (stride - still + bpp - 1) / bpp;
                if (tailContinuesRow(a, length, w * bpp, bpp, stride, phase0) < 0.5) widths.insert(w);
            }
            // A file whose last row lacks its padding puts it at the rows' start.
            const std::size_t stillHead = constantHead(a, length, stride, phase0);
            if (still == 0 && stillHead > 0 && stillHead < alignment && (stride - stillHead) % bpp == 0 &&
                tailContinuesRow(a, length, stride - stillHead, bpp, stride, (phase0 + stillHead) % stride) < 0.5)
                widths.insert((stride - stillHead) / bpp);
            for (std::size_t width : widths) {
                if (width < static_cast<std::size_t>(kFinderMinWidth) || width > static_cast<std::size_t>(kFinderMaxWidth)) continue;
                std::set<std::size_t> phases = {length % stride};
                if (width * bpp < stride) phases.insert((length - width * bpp) % stride);
                std::int64_t hintedOffset = -1;
                if (hints.width && hints.height && static_cast<std::size_t>(*hints.width) == width) {
                    // The last row whole, or else without its padding.
                    std::int64_t needed = *hints.height * static_cast<std::int64_t>(stride);
                    if (needed > static_cast<std::int64_t>(length))
                        needed = (*hints.height - 1) * static_cast<std::int64_t>(stride) + static_cast<std::int64_t>(width * bpp);
                    if (needed <= static_cast<std::int64_t>(length)) {
                        hintedOffset = static_cast<std::int64_t>(length) - needed;
                        phases.insert(static_cast<std::size_t>(hintedOffset) % stride);
                    }
                }
                std::set<std::size_t> zeroPaddedPhases;
                if (width * bpp < stride)
                    for (std::size_t phase : phases)
                        if (paddingIsZero(a, length, width * bpp, stride, phase)) zeroPaddedPhases.insert(phase);
                for (std::size_t phase : phases)
                    for (RawFormat f : formatsOfPixelSize(bpp)) {
                        Trial t{f, width, stride, phase};
                        t.paddingExplained = width == padded && width * bpp < stride &&
                                             paddingIsZero(a, length, width * bpp, stride, phase);
                        t.evidence[Evidence::LongZeroPadding] = t.paddingExplained && longPadding;
                        t.paddingConstant = paddingHoldsStill(a, length, width * bpp, stride, phase);
                        // Zero padding after black is weighed by the rules of zero padding.
                        if (t.paddingConstant && zeroPaddedPhases.count(phase) == 0)
                            t.paddingLikeRow = tailContinuesRow(a, length, width * bpp, bpp, stride, phase);
                        t.paddingInside = padded != 0 && width > padded;
                        t.splitsPixel = zerosSplitLastPixel(a, length, width, bpp, stride, phase);
                        t.paddingElsewhere = !zeroPaddedPhases.empty() && zeroPaddedPhases.count(phase) == 0;
                        t.hintedOffset = hintedOffset >= 0 && static_cast<std::size_t>(hintedOffset) % stride == phase ? hintedOffset : -1;
                        trials.push_back(t);
                    }
            }
        }
    }
    return trials;
}

// The tail blocks every reading codes, the same file bytes for all: the full
// sample and the quick one.
std::vector<Block> fullSampleOf(const std::uint8_t* a, std::size_t length) { return activeBlocks(a, length / 2, length, 4, 4096); }
std::vector<Block> quickSampleOf(const std::uint8_t* a, std::size_t length) { return activeBlocks(a, length / 2, length, 2, 1024); }

} // namespace

RawNameHints rawNameHints(std::string_view fileName) {
    RawNameHints hints;
    const auto slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos) fileName = fileName.substr(slash + 1);
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= fileName.size(); ++i) {
        const bool separator = i == fileName.size() || fileName[i] == '_' || fileName[i] == '.' || fileName[i] == ' ' ||
                               (fileName[i] == '-' && fileName.substr(start, i - start) != "rgb565be");
        if (!separator) continue;
        if (i > start) tokens.push_back(fileName.substr(start, i - start));
        start = i + 1;
    }
    for (std::string_view t : tokens) {
        const auto x = t.find_first_of("xX");
        if (x != std::string_view::npos && !hints.width) {
            const auto w = digitsValue(t.substr(0, x)), h = digitsValue(t.substr(x + 1));
            if (w && h) {
                hints.width = w;
                hints.height = h;
                continue;
            }
        }
        if (t.size() > 1 && (t[0] == 'w' || t[0] == 'W') && !hints.width) {
            if (const auto w = digitsValue(t.substr(1))) {
                hints.width = w;
                continue;
            }
        }
        if (t.size() > 1 && (t[0] == 'h' || t[0] == 'H') && !hints.height) {
            if (const auto h = digitsValue(t.substr(1))) {
                hints.height = h;
                continue;
            }
        }
        for (RawFormat f : formatsOfToken(t))
            if (std::find(hints.formats.begin(), hints.formats.end(), f) == hints.formats.end()) hints.formats.push_back(f);
    }
    return hints;
}

namespace {

// The candidates the bytes themselves rank, as findRawLayouts gives them
// when the file has no header it knows.
// Trials a run of the threads takes at a time.
constexpr std::int64_t kTrialsARun = 4;
// Trials given the full look: the shortest, and the shortest of each pixel size.
constexpr std::size_t kFinalists = 128;
constexpr std::size_t kFinalistsOfPixelSize = 16;
constexpr std::size_t kLeadingStrides = 32;

// The readings worth a full look, each with its evidence and cost: the
// trials' quick code lengths choose the 128 shortest (and every hinted one),
// which are coded again on the full sample and weighed.
std::vector<Trial> scoredFinalists(const std::uint8_t* a, std::size_t length, const RawNameHints& hints, const Scan& scan) {

    std::vector<Trial> trials = readingsToTry(a, length, hints, scan);
    const std::vector<Block> sample = fullSampleOf(a, length);
    const std::vector<Block> quickSample = quickSampleOf(a, length);
    const double interleaved = interleavedChannels(a, sample);
    if (trials.empty()) return {};
    // Each trial's code length is its own; a run codes with a coder of its own.
    forEachChunk(static_cast<std::int64_t>(trials.size()), kTrialsARun, [&](std::int64_t first, std::int64_t end) {
        Coder coder;
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            Trial& t = trials[i];
            t.cost = codeLength(a, quickSample, t.format, t.width, t.stride, t.phase, coder).bitsPerByte;
        }
    });

    // The hinted trials always go on to the full sample.
    const auto hinted = [&](const Trial& t) {
        const bool size = hints.width && static_cast<std::size_t>(*hints.width) == t.width &&
                          (!hints.height || t.hintedOffset >= 0);
        const bool format = std::find(hints.formats.begin(), hints.formats.end(), t.format) != hints.formats.end() ||
                            std::any_of(kRedBlueSwaps.begin(), kRedBlueSwaps.end(), [&](const Swap& s) {
                                return s.from == t.format &&
                                       std::find(hints.formats.begin(), hints.formats.end(), s.to) != hints.formats.end();
                            }) ||
                            (t.format == RawFormat::Rgba32 && std::any_of(hints.formats.begin(), hints.formats.end(), [](RawFormat f) {
                                 return rawBytesPerPixel(f) == 4;
                             }));
        return std::pair<bool, bool>{size, format};
    };
    std::stable_sort(trials.begin(), trials.end(), [](const Trial& x, const Trial& y) { return x.cost < y.cost; });
    std::vector<Trial> finalists;
    // The shortest of each pixel size go on too: a flat picture codes shortest
    // in narrow pixels at any stride.
    // So do the shortest two of each other pixel size at the strides of the
    // shortest readings: a flat margin codes as short in any pixel size.
    std::array<std::size_t, 5> ofPixelSize{};
    std::set<std::size_t> leadingStrides;
    for (std::size_t i = 0; i < std::min(trials.size(), kLeadingStrides); ++i) leadingStrides.insert(trials[i].stride);
    std::map<std::pair<std::size_t, int>, int> atLeadingStride;
    for (std::size_t i = 0; i < trials.size(); ++i) {
        const auto [size, format] = hinted(trials[i]);
        const int bpp = rawBytesPerPixel(trials[i].format);
        const std::size_t rank = ofPixelSize[static_cast<std::size_t>(bpp)]++;
        const bool sibling = leadingStrides.count(trials[i].stride) && atLeadingStride[{trials[i].stride, bpp}]++ < 2;
        if (i < kFinalists || rank < kFinalistsOfPixelSize || sibling || size || format)
            finalists.push_back(trials[i]);
    }
    // The column sums of each finalist's reading and of the strides a byte
    // off: padding that is no whole number of pixels leaves a reading a byte
    // off out of step with them. (A byte's drift a row mixes every period's
    // columns alike; longer drifts would keep some periods' columns and not
    // others.) Each is worked out once, by a run of its own.
    const auto periodReadings = [&](const Trial& t) {
        const std::size_t rowBytes = t.width * static_cast<std::size_t>(rawBytesPerPixel(t.format));
        std::vector<ColumnsKey> keys = {{t.stride, t.phase, rowBytes}};
        for (const std::size_t other : {t.stride - 1, t.stride + 1})
            if (other >= 8 && other <= length / 2) keys.push_back({other, length % other, std::min(rowBytes, other)});
        return keys;
    };
    std::vector<ColumnsKey> periodKeys;
    for (const Trial& t : finalists)
        for (const ColumnsKey& key : periodReadings(t)) periodKeys.push_back(key);
    std::sort(periodKeys.begin(), periodKeys.end());
    periodKeys.erase(std::unique(periodKeys.begin(), periodKeys.end()), periodKeys.end());
    std::vector<PeriodSums> periodSums(periodKeys.size());
    forEachChunk(static_cast<std::int64_t>(periodKeys.size()), 8, [&](std::int64_t first, std::int64_t end) {
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            const auto [stride, phase, rowBytes] = periodKeys[i];
            periodSums[i] = columnSums(a, length, rowBytes, stride, phase);
        }
    });
    // The full pass: each finalist's cost and evidence are its own.
    forEachChunk(static_cast<std::int64_t>(finalists.size()), kTrialsARun, [&](std::int64_t first, std::int64_t end) {
        Coder coder;
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            Trial& t = finalists[i];
            const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(t.format));
            const CodeLength c = codeLength(a, sample, t.format, t.width, t.stride, t.phase, coder);
            t.bitsPerByte = c.bitsPerByte;
            if (bpp == 4) {
                // Alpha sits in the most constant byte lane: first or last. It
                // is placed before the evidence, which tells black by colour.
                const auto& same = c.laneSameAsLeft;
                const bool first = same[0] > same[3];
                if (first) t.format = RawFormat::Argb32;
                t.alphaConstant = std::max(same[0], same[3]) > 0.9;
                // A steady byte that is not opaque alpha is a spare one.
                if (spareByte(a, length, t.width, t.stride, t.phase, first ? 0 : 3, t.alphaConstant, hints.formats))
                    t.format = first ? RawFormat::Xrgb32 : RawFormat::Rgbx32;
            }
            // Rows that begin at the picture's edge, where the readings one pixel
            // narrower or wider (sheared ones) begin inside it.
            // A reading that takes zero padding for pixels sees an edge in it.
            const double edge = t.paddingInside ? 1.0 : edgeEvidence(a, length, t.format, t.width, t.stride, t.phase);
            double sheared = 1;
            for (const std::size_t other : {t.stride - bpp, t.stride + bpp})
                if (other / bpp >= 2 && other <= length / 2) {
                    const double e = edgeEvidence(a, length, t.format, t.width + other / bpp - t.stride / bpp, other, length % other);
                    // A neighbour that cannot tell leaves nothing to compare with.
                    sheared = std::max(sheared, e == 0 ? edge : e);
                }
            // Margins hold still down a reading's columns and slide across a
            // sheared one's.
            double steadyBonus = 0;
            if (const double steady = steadyColumnShare(a, length, t.format, t.width, t.stride, t.phase); steady >= kSteadyColumnsLeast) {
                // Every drift from a byte to a pixel a row, so that narrow pixels,
                // whose sheared readings drift least, gain no less than wide ones.
                double slid = 0;
                for (std::size_t d = 1; d <= bpp; ++d)
                    for (const std::size_t other : {t.stride - d, t.stride + d})
                        if (other >= 2 * bpp && other <= length / 2)
                            slid = std::max(slid, steadyColumnShare(a, length, t.format, std::min(t.width, other / bpp), other, length % other));
                if (steady > 2 * slid) steadyBonus = 1;
            }
            // Two or three rows side by side show a row start inside the reading.
            double inner = 1;
            for (const std::size_t parts : {2u, 3u})
                if (t.stride % (parts * bpp) == 0) inner = std::max(inner, edgeEvidence(a, length, t.format, t.width, t.stride, t.phase, parts));
            // One column can cross an edge of the picture: only a row start about
            // as clear as the reading's own counts.
            // Rows side by side also show in the width scan: bytes a part of the
            // stride apart, one row apart in truth, differ less than bytes a
            // whole stride apart, which a part of the picture's width apart do not.
            double sideBySide = 0;
            for (const std::size_t parts : {2u, 3u, 4u})
                if (t.stride % parts == 0 && t.stride <= scan.maxStride && t.stride / parts >= kFinderMinWidth * bpp &&
                    scan.vertical[t.stride / parts] < kSideBySideRatio * scan.vertical[t.stride])
                    sideBySide = 1;
            // The width scan reads more rows than the code length: a stride at
            // the bottom of its valley there is surer than a neighbour on its side.
            // Its lead counts over the strides a byte away too, so that at one
            // stride wider pixels gain no more than narrow ones.
            double valleyBottom = 0;
            if (t.stride > bpp && t.stride + bpp <= scan.maxStride) {
                const double around = std::min({scan.vertical[t.stride - bpp], scan.vertical[t.stride + bpp],
                                                scan.vertical[t.stride - 1], scan.vertical[t.stride + 1]});
                valleyBottom = std::clamp(std::log2((around + 0.01) / (scan.vertical[t.stride] + 0.01)), 0.0, 0.5);
            }
            // A broad valley, as a strip's, has its floor a few pixels either
            // side of the true stride and climbs away from it.
            double valleySide = 0;
            const auto sideOf = [&](const std::vector<double>& v, std::size_t highest, double floor) {
                const std::size_t reach = t.stride / kValleySideReach / bpp * bpp;
                double lowest = v[t.stride];
                for (std::size_t r = t.stride - reach; r <= std::min(t.stride + reach, highest); r += bpp) lowest = std::min(lowest, v[r]);
                return std::clamp(std::log2((v[t.stride] + floor) / (lowest + floor)), 0.0, kValleySideMost);
            };
            if (t.stride <= scan.maxStride) {
                valleySide = sideOf(scan.vertical, scan.maxStride, 0.01);
                // 16-bit grey keeps its noise in the low byte, which fills the
                // scan of all bytes: the smoothest byte lane's scan (its top
                // byte's) shows the valley.
                const std::size_t laneHighest = std::min(scan.maxStride, static_cast<std::size_t>(kFinderMaxWidth) * bpp);
                if ((t.format == RawFormat::Gray16le || t.format == RawFormat::Gray16be) && t.stride % bpp == 0 &&
                    t.stride <= laneHighest && !scan.laneVertical[bpp].empty())
                    valleySide = std::max(valleySide, sideOf(scan.laneVertical[bpp], laneHighest, 0.001));
            }
            using E = Evidence;
            auto& f = t.evidence;
            f[E::BitsPerByte] = c.bitsPerByte;
            f[E::PixelBytes] = static_cast<double>(bpp);
            f[E::EdgeLead] = std::clamp(std::log2(edge / sheared), 0.0, 2.0);
            f[E::ValleyBottom] = valleyBottom;
            f[E::InnerRowStart] = inner > 0.6 * edge ? std::clamp(std::log2(inner), 0.0, 2.0) : 0.0;
            f[E::PaddingExplained] = t.paddingExplained;
            f[E::PaddingElsewhere] = t.paddingElsewhere;
            f[E::SplitsPixel] = t.splitsPixel;
            f[E::SideBySide] = sideBySide > 0;
            f[E::SteadyColumns] = steadyBonus > 0;
            f[E::ValleySide] = valleySide;
            // 16-bit samples keep their noise in the low byte: a top byte that
            // costs more than a low byte which varies is the wrong way round.
            if (t.format == RawFormat::Gray16le || t.format == RawFormat::Gray16be) {
                const double lowSameAsLeft = c.laneSameAsLeft[t.format == RawFormat::Gray16le ? 0 : 1];
                f[E::NoisyTopByte] = lowSameAsLeft < 0.98 && c.laneBits[0] > c.laneBits[1];
                f[E::NeighbourBytes] = neighbourByteShare(a, length, t.width, t.stride, t.phase) > 0.25;
            }
            // A 16-bit grey picture widened from 8 bits repeats each byte: read
            // as one-byte grey, every pair of columns is alike.
            const double doubled = doubledByteShare(a, length, t.width * bpp, t.stride, t.phase);
            if (t.format == RawFormat::Gray8) f[E::DoubledAsGray8] = doubled > 0.97 && t.width % 2 == 0;
            if (t.format == RawFormat::Gray16le || t.format == RawFormat::Gray16be) f[E::DoubledAsGray16] = doubled > 0.97;
            if (t.format == RawFormat::Gray8) f[E::Interleaved] = interleaved;
            double period = 1;
            for (const ColumnsKey& key : periodReadings(t))
                period = std::max(period, foreignPeriod(periodSums[static_cast<std::size_t>(
                                                            std::lower_bound(periodKeys.begin(), periodKeys.end(), key) - periodKeys.begin())],
                                                        bpp));
            f[E::ForeignPeriod] = std::clamp(std::log2(period / kForeignPeriodFloor), 0.0, 1.0);
            if (bpp == 2 && t.format != RawFormat::Gray16le && t.format != RawFormat::Gray16be)
                f[E::GreyColour] = greyShare(a, length, t.format, t.width, t.stride, t.phase) > 0.95;
            if (bpp == 4) f[E::NoSteadyLane] = !t.alphaConstant;
            f[E::FewRows] = std::clamp(std::log2(kFewRows / static_cast<double>((length - t.phase) / t.stride)), 0.0, 2.0);
            f[E::ConstantPadding] = t.paddingConstant;
            f[E::PaddingLikeRow] = t.paddingLikeRow;
            const double rowsOfFile = static_cast<double>((length - t.phase) / t.stride), width = static_cast<double>(t.width);
            f[E::TallPicture] = std::clamp(std::log2(rowsOfFile / width) - 2, 0.0, 8.0);
            f[E::HeaderIsPicture] = headerCarriesOnPicture(a, length, t.stride, t.phase);
            f[E::WidePicture] = std::clamp(std::log2(width / rowsOfFile) - 2, 0.0, 8.0);
            t.cost = 0;
            for (std::size_t k = 0; k < kEvidenceCount; ++k) t.cost += kEvidenceWeights[k] * f[k];
            const auto [size, format] = hinted(t);
            t.nameHint = size || format;
            if (size) t.cost -= 2.0;
            if (format) t.cost -= 2.0;
        }
    });
    return finalists;
}

std::vector<RawCandidate> rankedByContent(const std::uint8_t* a, std::size_t length, std::string_view fileName, int top) {
    const RawNameHints hints = rawNameHints(fileName);
    const Scan scan = scanStrides(a, length, vectorSums());
    std::vector<Trial> finalists = scoredFinalists(a, length, hints, scan);
    if (finalists.empty()) return {};

    // Red and blue trade places without changing any cost: each order takes
    // its chance from the evidence (or the name gives it), and the two scores
    // stand in the odds of the two orders.
    std::vector<RedBlueEvidence> orderEvidence(finalists.size());
    forEachChunk(static_cast<std::int64_t>(finalists.size()), kTrialsARun, [&](std::int64_t first, std::int64_t end) {
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            const Trial& t = finalists[i];
            if (std::any_of(kRedBlueSwaps.begin(), kRedBlueSwaps.end(), [&](const Swap& s) { return s.from == t.format; }))
                orderEvidence[i] = redBlueEvidence(a, length, t.format, t.width, t.stride, t.phase);
        }
    });
    std::vector<Trial> all;
    for (std::size_t i = 0; i < finalists.size(); ++i) {
        const Trial& t = finalists[i];
        all.push_back(t);
        for (const Swap& s : kRedBlueSwaps) {
            if (s.from != t.format) continue;
            Trial other = t;
            other.format = s.to;
            const bool named = std::find(hints.formats.begin(), hints.formats.end(), s.to) != hints.formats.end();
            const bool namedFrom = std::find(hints.formats.begin(), hints.formats.end(), s.from) != hints.formats.end();
            if (named != namedFrom) {
                (named ? all.back() : other).cost += 0.1;
            } else {
                const double own = std::clamp(ownOrderChance(orderEvidence[i]), kLeastOrderChance, 1 - kLeastOrderChance);
                // The likelier order keeps the reading's cost, so that the order
                // never moves a reading past another; the other pays the odds.
                const double likelier = std::max(own, 1 - own);
                all.back().cost -= kScoreTemperature * std::log(own / likelier);
                other.cost -= kScoreTemperature * std::log((1 - own) / likelier);
                all.back().orderUncertain = other.orderUncertain = std::abs(own - 0.5) < kOrderUncertainWithin;
            }
            all.push_back(other);
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const Trial& x, const Trial& y) { return x.cost < y.cost; });

    std::vector<RawCandidate> result;
    std::set<std::tuple<int, std::size_t, std::size_t, std::int64_t>> seen;
    const double best = all.front().cost;
    double weightSum = 0;
    std::vector<double> weights;
    double meanVertical = 0;
    for (std::size_t r = kFinderMinWidth; r <= scan.maxStride; ++r) meanVertical += scan.vertical[r];
    meanVertical /= static_cast<double>(scan.maxStride - kFinderMinWidth + 1);
    // The offsets of the readings the list may still take, a batch as long as
    // the places left at a time, each found by a run of its own.
    std::vector<std::int64_t> offsets(all.size(), -1);
    std::size_t offsetsKnown = 0;
    const auto offsetOf = [&](std::size_t i) {
        if (i >= offsetsKnown) {
            const std::size_t batchEnd = std::min(all.size(), i + static_cast<std::size_t>(top) - result.size());
            forEachChunk(static_cast<std::int64_t>(batchEnd - i), 1, [&](std::int64_t first, std::int64_t end) {
                for (std::size_t k = i + static_cast<std::size_t>(first); k < i + static_cast<std::size_t>(end); ++k) {
                    const Trial& t = all[k];
                    offsets[k] = t.hintedOffset >= 0 ? t.hintedOffset
                                                     : static_cast<std::int64_t>(t.phase + headerRows(a, length, t.format, t.width, t.stride, t.phase) * t.stride);
                }
            });
            offsetsKnown = batchEnd;
        }
        return offsets[i];
    };
    double alternativeWeights = 0;
    const auto add = [&](const Trial& t, std::int64_t offset, double extraCost) {
        const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(t.format));
        const std::size_t row = t.width * bpp;
        RawCandidate c;
        c.layout.format = t.format;
        c.layout.width = static_cast<std::int64_t>(t.width);
        c.layout.stride = static_cast<std::int64_t>(t.stride);
        c.layout.offset = offset;
        if (static_cast<std::size_t>(offset) + row > length) return false;
        c.layout.height = static_cast<std::int64_t>((length - static_cast<std::size_t>(offset) - row) / t.stride + 1);
        // A dump taller than a picture can be is listed; the picture shown is its first rows.
        const RawLayout shown = rawLayoutShown(c.layout);
        if (!rawLayoutProblem(shown, length).empty()) return false;
        if (!seen.insert({static_cast<int>(t.format), t.width, t.stride, offset}).second) return false;
        c.bitsPerByte = t.bitsPerByte;
        c.nameHint = t.nameHint;
        std::vector<std::string> reasons;
        if (t.nameHint) reasons.push_back("name hint");
        const double vertical = scan.vertical[std::min(t.stride, scan.maxStride)];
        if (vertical < 0.75 * meanVertical) reasons.push_back("rows continue");
        if (offset > 0) reasons.push_back("header of " + std::to_string(offset) + " bytes");
        if (t.stride > row) reasons.push_back("rows padded by " + std::to_string(t.stride - row) + " bytes");
        if (t.orderUncertain) reasons.push_back("red/blue order uncertain");
        if (t.alphaConstant)
            reasons.push_back(t.format == RawFormat::Rgbx32 || t.format == RawFormat::Bgrx32 || t.format == RawFormat::Xrgb32 ||
                                      t.format == RawFormat::Xbgr32
                                  ? "spare byte constant"
                                  : "alpha constant");
        if (reasons.empty()) reasons.push_back("shortest code");
        if (shown.height < c.layout.height)
            reasons.push_back("the picture shown stops at " + std::to_string(shown.height) + " rows");
        for (const std::string& r : reasons) c.reason += (c.reason.empty() ? "" : ", ") + r;
        const double weight = std::exp(-(t.cost + extraCost - best) / kScoreTemperature);
        weights.push_back(weight);
        result.push_back(std::move(c));
        return true;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (static_cast<int>(result.size()) == top) break;
        const Trial& t = all[i];
        const std::int64_t offset = offsetOf(i);
        // Where a header's zeros end and a picture's black begins the bytes do
        // not tell, but a picture on black is as black below as above: zero
        // rows above a last row that shows something are more likely the
        // header's. Both readings come first, the likelier ahead.
        const std::int64_t throughZeros = t.hintedOffset >= 0 ? -1 : endOfZeroRows(a, length, t.stride, offset);
        if (throughZeros <= offset) {
            add(t, offset, 0);
            continue;
        }
        const bool zerosAreHeader = std::any_of(a + length - t.stride, a + length, kNonZero);
        const std::int64_t likelier = zerosAreHeader ? throughZeros : offset, other = zerosAreHeader ? offset : throughZeros;
        if (!add(t, likelier, 0) || static_cast<int>(result.size()) == top) continue;
        if (add(t, other, kThroughZerosCost)) alternativeWeights += weights.back();
    }
    weightSum += alternativeWeights;
    for (const Trial& t : all) weightSum += std::exp(-(t.cost - best) / kScoreTemperature);
    // A reading and its red/blue twin show one picture's rows: the pair takes
    // the calibrated chance of both raw scores together, shared in their odds,
    // so the map's steps do not part two orders the evidence hardly tells apart.
    const auto twins = [](const RawCandidate& x, const RawCandidate& y) {
        return x.layout.width == y.layout.width && x.layout.stride == y.layout.stride && x.layout.offset == y.layout.offset &&
               std::any_of(kRedBlueSwaps.begin(), kRedBlueSwaps.end(),
                           [&](const Swap& s) { return s.from == x.layout.format && s.to == y.layout.format; });
    };
    std::vector<bool> scored(result.size(), false);
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (scored[i]) continue;
        std::size_t twin = i;
        for (std::size_t j = i + 1; j < result.size() && twin == i; ++j)
            if (!scored[j] && (twins(result[i], result[j]) || twins(result[j], result[i]))) twin = j;
        const double own = weights[i] / weightSum, other = twin == i ? 0 : weights[twin] / weightSum;
        const double pair = calibratedScore(own + other);
        result[i].score = pair * own / (own + other);
        scored[i] = true;
        if (twin != i) result[twin].score = pair * other / (own + other), scored[twin] = true;
    }
    // A map that lifts low scores could make them add up to more than 1.
    double total = 0;
    for (const RawCandidate& c : result) total += c.score;
    if (total > 1)
        for (RawCandidate& c : result) c.score /= total;
    return result;
}

// The layouts of a dump with nothing to rank them by (one byte over and
// over, or too short for two rows): each format and width whose rows the file
// holds, the bytes left over a header, whole rows first, then the most nearly
// square, all alike in score.
std::vector<RawCandidate> layoutsOfAnUnrankedDump(std::size_t length, int top) {
    struct Listed {
        std::int64_t leftover, squareness;
        std::size_t formatIndex;
        std::int64_t width;
        bool operator<(const Listed& o) const {
            return std::tie(leftover, squareness, formatIndex, width) < std::tie(o.leftover, o.squareness, o.formatIndex, o.width);
        }
    };
    std::vector<Listed> all;
    const auto bytes = static_cast<std::int64_t>(length);
    for (std::size_t f = 0; f < kAllRawFormats.size(); ++f)
        for (std::int64_t w = kFinderMinWidth; w <= kFinderMaxWidth && w * rawBytesPerPixel(kAllRawFormats[f]) <= bytes; ++w) {
            const std::int64_t row = w * rawBytesPerPixel(kAllRawFormats[f]), h = bytes / row;
            all.push_back({bytes % row == 0 ? 0 : 1, std::abs(w - h), f, w});
        }
    std::sort(all.begin(), all.end());
    std::vector<RawCandidate> listed;
    const std::string reason = length < 2 * static_cast<std::size_t>(kFinderMinWidth) ? "too short to compare rows"
                                                                                       : "nothing tells the layouts apart";
    for (const Listed& l : all) {
        if (static_cast<int>(listed.size()) == top) break;
        RawCandidate c;
        const std::int64_t row = l.width * rawBytesPerPixel(kAllRawFormats[l.formatIndex]);
        c.layout = {kAllRawFormats[l.formatIndex], l.width, bytes / row, bytes % row, row};
        if (!rawLayoutProblem(rawLayoutShown(c.layout), length).empty()) continue;
        c.score = 1.0 / static_cast<double>(all.size());
        c.bitsPerByte = 0;
        c.reason = c.layout.offset > 0 ? reason + ", header of " + std::to_string(c.layout.offset) + " bytes" : reason;
        listed.push_back(std::move(c));
    }
    return listed;
}

} // namespace

std::vector<RawCandidate> findRawLayouts(const std::uint8_t* a, std::size_t length, std::string_view fileName, int top) {
    if (top < 1) return {};
    if (length < 2 * static_cast<std::size_t>(kFinderMinWidth)) return layoutsOfAnUnrankedDump(length, top);
    const std::optional<KnownHeaderLayout> known = knownHeaderLayout(a, length);
    std::vector<RawCandidate> result = rankedByContent(a, length, fileName, known ? top + 1 : top);
    if (!known) return result.empty() ? layoutsOfAnUnrankedDump(length, top) : result;
    // The file's own header comes first; the readings of its bytes follow.
    std::erase_if(result, [&](const RawCandidate& c) { return c.layout == known->layout; });
    for (RawCandidate& c : result) c.score *= 1 - kKnownHeaderScore;
    RawCandidate first;
    first.layout = known->layout;
    first.score = kKnownHeaderScore;
    first.reason = known->reason;
    result.insert(result.begin(), std::move(first));
    if (result.size() > static_cast<std::size_t>(top)) result.resize(static_cast<std::size_t>(top));
    return result;
}

namespace {

using CodeLengthFunction = CodeLength (*)(const std::uint8_t*, const std::vector<Block>&, RawFormat, std::size_t, std::size_t,
                                          std::size_t, Coder&);

RawFinderFigures figuresWith(const std::uint8_t* a, std::size_t length, std::string_view fileName, const AbsDiffSums& sums,
                             CodeLengthFunction code) {
    RawFinderFigures figures;
    if (length < 2 * static_cast<std::size_t>(kFinderMinWidth)) return figures;
    Scan scan = scanStrides(a, length, sums);
    const std::vector<Trial> trials = readingsToTry(a, length, rawNameHints(fileName), scan);
    const std::vector<Block> sample = fullSampleOf(a, length), quickSample = quickSampleOf(a, length);
    figures.readings.resize(trials.size());
    forEachChunk(static_cast<std::int64_t>(trials.size()), 4, [&](std::int64_t first, std::int64_t end) {
        Coder coder;
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            const Trial& t = trials[i];
            figures.readings[i] = {t.format, t.width, t.stride, t.phase,
                                   code(a, quickSample, t.format, t.width, t.stride, t.phase, coder),
                                   code(a, sample, t.format, t.width, t.stride, t.phase, coder)};
        }
    });
    figures.vertical = std::move(scan.vertical);
    figures.gradient = std::move(scan.gradient);
    figures.laneVertical = std::move(scan.laneVertical);
    return figures;
}

} // namespace

std::vector<RawReadingEvidence> rawFinderEvidence(const std::uint8_t* a, std::size_t length) {
    std::vector<RawReadingEvidence> out;
    if (length < 2 * static_cast<std::size_t>(kFinderMinWidth)) return out;
    const Scan scan = scanStrides(a, length, vectorSums());
    for (const Trial& t : scoredFinalists(a, length, RawNameHints{}, scan)) {
        RawReadingEvidence e{t.format, t.width, t.stride, t.phase, {t.evidence.begin(), t.evidence.end()}, {}, t.cost};
        if (std::any_of(kRedBlueSwaps.begin(), kRedBlueSwaps.end(), [&](const Swap& s) { return s.from == t.format; })) {
            const RedBlueEvidence order = redBlueEvidence(a, length, t.format, t.width, t.stride, t.phase);
            e.redBlue.assign(order.begin(), order.end());
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<std::string> rawEvidenceNames() { return {kEvidenceNames.begin(), kEvidenceNames.end()}; }
std::vector<std::string> rawRedBlueEvidenceNames() { return {kRedBlueNames.begin(), kRedBlueNames.end()}; }

RawFinderFigures rawFinderFigures(const std::uint8_t* a, std::size_t length, std::string_view fileName) {
    return figuresWith(a, length, fileName, vectorSums(), codeLength);
}

RawFinderFigures rawFinderFiguresReference(const std::uint8_t* a, std::size_t length, std::string_view fileName) {
    return figuresWith(a, length, fileName, kPlainSums, codeLengthReference);
}

std::string rawCandidateLine(const RawCandidate& c) {
    char score[16];
    std::snprintf(score, sizeof score, "%.2f", c.score);
    return std::to_string(c.layout.width) + "x" + std::to_string(c.layout.height) + " " + rawFormatName(c.layout.format) +
           " offset " + std::to_string(c.layout.offset) + " stride " + std::to_string(c.layout.stride) +
           (c.layout.bottomUp ? " bottom-up" : "") + " score " + score +
           " (" + c.reason + ")";
}

std::string rawCandidateJson(const RawCandidate& c) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "\"score\":%.4f,\"bits_per_byte\":%.4f", c.score, c.bitsPerByte);
    return "{\"width\":" + std::to_string(c.layout.width) + ",\"height\":" + std::to_string(c.layout.height) +
           ",\"format\":\"" + rawFormatName(c.layout.format) + "\",\"offset\":" + std::to_string(c.layout.offset) +
           ",\"stride\":" + std::to_string(c.layout.stride) + ",\"layout\":\"" + rawLayoutText(c.layout) + "\"," + numbers +
           ",\"name_hint\":" + (c.nameHint ? "true" : "false") + (c.layout.bottomUp ? ",\"bottom_up\":true" : "") +
           ",\"reason\":\"" + c.reason + "\"}";
}

} // namespace quorvel
