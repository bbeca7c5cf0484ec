// Gray levels of a picture: GrayGrid, the histogram, its graph, and equalization.
#pragma once

#include "common/state.h"
#include "imaging/bitmap.h"

#include <array>
#include <cstdint>

namespace quorvel {

// Puts GrayOf of every pixel of `picture` into GrayGrid at column x, row y
// (index x * GrayGridRows + y). Pictures up to 1300 x 1000 use the fixed grid
// with 1000 rows a column; a larger one grows the grid to its size, so every
// pixel keeps a cell of its own.
void fillGrayGrid(WorkingState& working, const Bitmap& picture);

inline std::size_t grayGridIndex(const WorkingState& working, std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(working.GrayGridRows) + static_cast<std::size_t>(y);
}

// The grid is stored by columns and pictures by rows: the grid is read and
// written a band of rows at a time, which keeps both in cache.
inline constexpr int kGridBandRows = 64;
// Levels of rows y0 .. y0 + rows - 1 (rows <= kGridBandRows), columns 0 ..
// width - 1, row-major into band (rows * width bytes).
void readGridBand(const WorkingState& working, std::int32_t y0, int rows, std::int32_t width, std::uint8_t* band);

// Histogram[v] = the number of the width x height levels of GrayGrid equal to v.
void countHistogram(WorkingState& working, std::int32_t width, std::int32_t height);

// The largest of the counts (0 when all are 0).
std::int32_t largestCount(const std::array<std::int32_t, 256>& histogram);

inline constexpr int kGraphWidth = 256;
inline constexpr int kGraphHeight = 234;

// The graph: a white 256 x 234 true-colour bitmap with a black bar in column v
// from the bottom row up, (count / largest) * 233 pixels high, computed in the
// 80-bit extended format and truncated (59 of 233 gives 58, 121 gives 121).
Bitmap histogramGraph(const std::array<std::int32_t, 256>& histogram);

// The histogram command: GrayGrid and Histogram filled from `picture`, and its graph.
Bitmap histogramOf(WorkingState& working, const Bitmap& picture);

// Equalization: every pixel becomes the gray (CumulativeHistogram[v] * 255) /
// HistogramMax of its level v, written into a copy of `picture` in its own
// pixel format. Fills Histogram, CumulativeHistogram, HistogramMax; GrayGrid's
// memory holds the levels by rows afterwards, not as a grid (every command
// that reads the grid fills it first).
Bitmap equalize(WorkingState& working, const Bitmap& picture);

} // namespace quorvel
