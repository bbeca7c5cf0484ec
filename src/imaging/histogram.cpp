#include "imaging/histogram.h"

#include "imaging/gray.h"

#include <algorithm>
#include <vector>

namespace quorvel {

void fillGrayGrid(WorkingState& working, const Bitmap& picture) {
    const std::int32_t columns = std::max(picture.width(), kGridColumns);
    working.GrayGridRows = std::max(picture.height(), kGridRows);
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(working.GrayGridRows);
    if (working.GrayGrid.size() < cells) working.GrayGrid.resize(cells, 0);
    const int width = picture.width();
    std::vector<Colour> colours(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * kGridBandRows);
    for (int y0 = 0; y0 < picture.height(); y0 += kGridBandRows) {
        const int rows = std::min(kGridBandRows, picture.height() - y0);
        for (int r = 0; r < rows; ++r) {
            picture.readRow(y0 + r, colours.data());
            std::uint8_t* levels = band.data() + static_cast<std::size_t>(r) * width;
            for (int x = 0; x < width; ++x) levels[x] = GrayOf(colours[static_cast<std::size_t>(x)]);
        }
        for (int x = 0; x < width; ++x) {
            std::uint8_t* cell = &working.GrayGrid[grayGridIndex(working, x, y0)];
            for (int r = 0; r < rows; ++r) cell[r] = band[static_cast<std::size_t>(r) * width + x];
        }
    }
}

void readGridBand(const WorkingState& working, std::int32_t y0, int rows, std::int32_t width, std::uint8_t* band) {
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* cell = &working.GrayGrid[grayGridIndex(working, x, y0)];
        for (int r = 0; r < rows; ++r) band[static_cast<std::size_t>(r) * width + x] = cell[r];
    }
}

void countHistogram(WorkingState& working, std::int32_t width, std::int32_t height) {
    // Column by column: each column's cells lie together.
    working.Histogram.fill(0);
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* column = &working.GrayGrid[grayGridIndex(working, x, 0)];
        for (std::int32_t y = 0; y < height; ++y) ++working.Histogram[column[y]];
    }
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
    // The gray each level becomes, and how the result's format stores it.
    std::array<Colour, 256> grayOfLevel{};
    std::array<int, 256> indexOfLevel{};
    for (std::size_t v = 0; v < 256; ++v) {
        // In 64 bits: a photo of more than 8.4 million pixels would overflow 32.
        const auto level = static_cast<int>(std::int64_t{working.CumulativeHistogram[v]} * 255 / working.HistogramMax);
        grayOfLevel[v] = grayColour(level);
        indexOfLevel[v] = result.closestIndex(grayOfLevel[v]);
    }
    const std::int32_t width = picture.width();
    std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * kGridBandRows);
    for (int y0 = 0; y0 < picture.height(); y0 += kGridBandRows) {
        const int rows = std::min(kGridBandRows, picture.height() - y0);
        readGridBand(working, y0, rows, width, band.data());
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* levels = band.data() + static_cast<std::size_t>(r) * width;
            const int y = y0 + r;
            std::uint8_t* out = result.row(y);
            switch (result.format()) {
            case PixelFormat::Rgb24:
                for (int x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = static_cast<std::uint8_t>(grayOfLevel[levels[x]]);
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
    return result;
}

} // namespace quorvel
