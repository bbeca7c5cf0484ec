// The blocks of a dump the finder's stages read: spread over a span of it,
// the busiest first.
#include "rawfinder/stages.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace quorvel::rawfinder_detail {

namespace {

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

} // namespace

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

// The tail blocks every reading codes, the same file bytes for all: the full
// sample and the quick one.
std::vector<Block> fullSampleOf(const std::uint8_t* a, std::size_t length) { return activeBlocks(a, length / 2, length, 4, 4096); }
std::vector<Block> quickSampleOf(const std::uint8_t* a, std::size_t length) { return activeBlocks(a, length / 2, length, 2, 1024); }

} // namespace quorvel::rawfinder_detail
