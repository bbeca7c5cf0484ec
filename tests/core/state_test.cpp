/*
 * Pins down what a new WorkingState holds and how its grids are laid out, which code that indexes
 * them through gridIndex relies on.
 */
#include "app/working_state.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel {
namespace {

TEST(WorkingState, StartValues) {
    const WorkingState s;
    EXPECT_EQ(s.settings.Width, 400);
    EXPECT_EQ(s.settings.Height, 300);
    EXPECT_EQ(s.settings.Angle, 45);
    EXPECT_EQ(s.settings.ZoomFactor, 1.0f);
    EXPECT_EQ(s.settings.RawInBytesPerPixel, 0);
    EXPECT_EQ(s.settings.RawOutBytesPerPixel, 0);
    EXPECT_EQ(s.RawFileSize, 0);
    EXPECT_EQ(s.AutoRoot, 0.0f);
    EXPECT_EQ(s.AutoWidth, 0);
    EXPECT_EQ(s.AutoHeight, 0);
    EXPECT_EQ(s.HistogramMax, 0);
    // Three bytes for each of 1300 x 1000 grid cells; the colour grid below takes four bytes a
    // cell.
    EXPECT_EQ(s.RawBuffer.size(), 3'900'000u);
    EXPECT_EQ(s.ColorGrid.size() * sizeof(Colour), 5'200'000u);
    EXPECT_EQ(s.GrayGrid.size(), 1'300'000u);
    // Generic because the buffers hold different element types.
    auto zero = [](auto v) { return v == 0; };
    EXPECT_TRUE(std::all_of(s.RawBuffer.begin(), s.RawBuffer.end(), zero));
    EXPECT_TRUE(std::all_of(s.ColorGrid.begin(), s.ColorGrid.end(), zero));
    EXPECT_TRUE(std::all_of(s.GrayGrid.begin(), s.GrayGrid.end(), zero));
    EXPECT_TRUE(std::all_of(s.Histogram.begin(), s.Histogram.end(), zero));
    EXPECT_TRUE(std::all_of(s.CumulativeHistogram.begin(), s.CumulativeHistogram.end(), zero));
}

TEST(WorkingState, GridsAreStoredByColumns) {
    // The index is column * 1000 + row, here 2 * 1000 + 5. The last cell, (1299, 999), gives
    // 1,299,999, one below the grid's size.
    EXPECT_EQ(gridIndex(2, 5), 2005u);
    EXPECT_EQ(gridIndex(0, 999), 999u);
    EXPECT_EQ(gridIndex(1, 0), 1000u);
    EXPECT_EQ(gridIndex(1299, 999), 1'299'999u);
}

} // namespace
} // namespace quorvel
