#include "imaging/histogram.h"

#include "imaging/gray.h"

#include <algorithm>

namespace quorvel {

void fillGrayGrid(WorkingState& working, const Bitmap& picture) {
    const std::int32_t columns = std::max(picture.width(), kGridColumns);
    working.GrayGridRows = std::max(picture.height(), kGridRows);
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(working.GrayGridRows);
    if (working.GrayGrid.size() < cells) working.GrayGrid.resize(cells, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) working.GrayGrid[grayGridIndex(working, x, y)] = GrayOf(picture.pixel(x, y));
}

void countHistogram(WorkingState& working, std::int32_t width, std::int32_t height) {
    working.Histogram.fill(0);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) ++working.Histogram[working.GrayGrid[grayGridIndex(working, x, y)]];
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

Bitmap histogramOf(WorkingState& working, const Bitmap& picture) {
    fillGrayGrid(working, picture);
    countHistogram(working, picture.width(), picture.height());
    return histogramGraph(working.Histogram);
}

Bitmap equalize(WorkingState& working, const Bitmap& picture) {
    Bitmap result = picture;
    fillGrayGrid(working, picture);
    countHistogram(working, picture.width(), picture.height());
    std::int32_t running = 0;
    for (std::size_t v = 0; v < 256; ++v) working.CumulativeHistogram[v] = running += working.Histogram[v];
    working.HistogramMax = largestCount(working.CumulativeHistogram);
    if (working.HistogramMax == 0) return result;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint8_t v = working.GrayGrid[grayGridIndex(working, x, y)];
            // In 64 bits: a photo of more than 8.4 million pixels would overflow 32.
            const auto level = static_cast<int>(std::int64_t{working.CumulativeHistogram[v]} * 255 / working.HistogramMax);
            result.setPixel(x, y, grayColour(level));
        }
    }
    return result;
}

} // namespace quorvel
