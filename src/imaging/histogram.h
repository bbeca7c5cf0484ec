// Gray levels of a picture: GrayGrid, the histogram, its graph, and equalization.
#pragma once

#include "common/pixel_memory.h"
#include "common/state.h"
#include "imaging/bitmap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

// The gray-level buffers the histogram, equalization and the tables pass
// their levels through, allocated once and never reset between pictures.
struct GrayLevelBuffers {
    GrayLevelBuffers();

    // kGridColumns x kGridRows, column-major. A picture larger than the grid
    // grows it to the picture: a column then holds GrayGridRows entries.
    // Huge pages: a big picture's grid is written a column at a time. Its
    // zero start values cost nothing until a page is written.
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> GrayGrid;
    std::int32_t GrayGridRows = kGridRows;
    std::array<std::int32_t, 256> Histogram{};
    std::array<std::int32_t, 256> CumulativeHistogram{};
    std::int32_t HistogramMax = 0;
};

// GrayOf of every pixel of `picture` into `levels`, rows top-down (width x
// height bytes), without a grid; returns the histogram of those levels.
std::array<std::int32_t, 256> grayLevelsByRows(const Bitmap& picture, std::uint8_t* levels);

// Puts GrayOf of every pixel of `picture` into GrayGrid at column x, row y
// (index x * GrayGridRows + y). Pictures up to 1300 x 1000 use the fixed grid
// with 1000 rows a column; a larger one grows the grid to its size, so every
// pixel keeps a cell of its own.
void fillGrayGrid(GrayLevelBuffers& working, const Bitmap& picture);

inline std::size_t grayGridIndex(const GrayLevelBuffers& working, std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(working.GrayGridRows) + static_cast<std::size_t>(y);
}

// The grid is stored by columns and pictures by rows: the grid is read and
// written a band of rows at a time, which keeps both in cache.
inline constexpr int kGridBandRows = 64;
// Levels of rows y0 .. y0 + rows - 1 (rows <= kGridBandRows), columns 0 ..
// width - 1, row-major into band (rows * width bytes).
void readGridBand(const GrayLevelBuffers& working, std::int32_t y0, int rows, std::int32_t width, std::uint8_t* band);

// Histogram[v] = the number of the width x height levels of GrayGrid equal to v.
void countHistogram(GrayLevelBuffers& working, std::int32_t width, std::int32_t height);

// The largest of the counts (0 when all are 0).
std::int32_t largestCount(const std::array<std::int32_t, 256>& histogram);

inline constexpr int kGraphWidth = 256;
inline constexpr int kGraphHeight = 234;

// The graph: a white 256 x 234 true-colour bitmap with a black bar in column v
// from the bottom row up, (count / largest) * 233 pixels high, computed in the
// 80-bit extended format and truncated (59 of 233 gives 58, 121 gives 121).
Bitmap histogramGraph(const std::array<std::int32_t, 256>& histogram);

// The histogram command: GrayGrid and Histogram filled from `picture`, and its graph.
Bitmap histogramOf(GrayLevelBuffers& working, const Bitmap& picture);

// Equalization: every pixel becomes the gray (CumulativeHistogram[v] * 255) /
// HistogramMax of its level v, written into a copy of `picture` in its own
// pixel format. Fills Histogram, CumulativeHistogram, HistogramMax; GrayGrid's
// memory holds the levels by rows afterwards, not as a grid (every command
// that reads the grid fills it first).
Bitmap equalize(GrayLevelBuffers& working, const Bitmap& picture);

} // namespace quorvel
