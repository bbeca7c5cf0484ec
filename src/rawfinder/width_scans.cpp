// The width scans: every stride's mean byte differences, their valleys, the
// strides between the largest jumps and the row-start combs.
#include "rawfinder/stages.h"

#include "common/parallel.h"
#include "common/processor.h"

#include <algorithm>
#include <cstdlib>
#include <emmintrin.h>
#include <immintrin.h>
#include <numeric>
#include <utility>

namespace quorvel::rawfinder_detail {

namespace {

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
// x86-64 has it) and AVX2, each with the kernels of width_sums.inc.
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

constexpr AbsDiffSums kPlainSums = {addAbsDiffSumsPlain<std::uint8_t>, addAbsDiffSumsPlain<std::int16_t>};

constexpr std::size_t kRowStartJumps = 256;

// How many times the median stride's comb a row-start comb must be.
constexpr double kCombSharpness = 5;
// How sharp a divisor's comb must be, against its multiple's, to be the rows.
constexpr double kCombWholeRows = 0.8;
// The share of rows whose start a row and a divisor's part of it are told apart by.
constexpr double kCombMostRows = 2.0 / 3.0;

} // namespace

const AbsDiffSums& plainSums() { return kPlainSums; }

const AbsDiffSums& vectorSums() {
    static const AbsDiffSums sums =
        processorHasAvx2() ? AbsDiffSums{avx2::addByteSums, avx2::addSampleSums} : AbsDiffSums{sse2::addByteSums, sse2::addSampleSums};
    return sums;
}

namespace {

// Strides a run of the threads sums at a time.
constexpr std::int64_t kStridesARun = 64;

// The width scan of each byte lane of `bpp`-byte pixels on its own, the
// smoothest lane's at each stride from `lowest` to `highest` (s.laneVertical).
void scanLanes(const std::uint8_t* a, const std::vector<Block>& blocks, std::size_t bpp, std::size_t lowest, std::size_t highest,
               const AbsDiffSums& add, Scan& s) {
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

} // namespace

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
        if (bpp == 2 || bpp == 4) scanLanes(a, blocks, bpp, lowest, highest, add, s);
    }
    return s;
}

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

} // namespace quorvel::rawfinder_detail
