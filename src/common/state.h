// The working state: PictureSettings and the fixed buffers the raw import,
// the histogram and the table exports pass their data through.
#pragma once

#include "common/colour.h"
#include "common/pixel_memory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel {

struct PictureSettings {
    std::int32_t Width = 400;   // raw picture width, kept in 10..1300
    std::int32_t Height = 300;  // raw picture height, kept in 10..1000
    std::int32_t Angle = 45;    // whole degrees, kept in 1..359
    float ZoomFactor = 1.0f;    // kept in 0.1..10
    std::int32_t RawInBytesPerPixel = 0;  // chosen input depth / 8
    std::int32_t RawOutBytesPerPixel = 0; // chosen output depth / 8
};

inline constexpr std::int32_t kGridColumns = 1300;
inline constexpr std::int32_t kGridRows = 1000;
inline constexpr std::size_t kRawBufferBytes = static_cast<std::size_t>(kGridColumns) * kGridRows * 3;

// The grids are stored by columns: one column is kGridRows consecutive entries.
constexpr std::size_t gridIndex(std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(x) * kGridRows + static_cast<std::size_t>(y);
}

// Allocated once with fixed sizes and start values; one per program, and
// one per CLI run or test. Nothing here is reset when a file is opened.
struct WorkingState {
    WorkingState();

    PictureSettings settings;

    // The buffers start as zeros that cost nothing until a page is written.
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> RawBuffer; // kRawBufferBytes, never cleared
    std::int64_t RawFileSize = 0;         // true length of the raw file last read
    std::vector<Colour, PixelAllocator<Colour>> ColorGrid; // kGridColumns x kGridRows, column-major

    float AutoRoot = 0.0f;
    std::int32_t AutoWidth = 0;
    std::int32_t AutoHeight = 0;

    // kGridColumns x kGridRows, column-major. A picture larger than the grid
    // grows it to the picture: a column then holds GrayGridRows entries.
    // Huge pages: a big picture's grid is written a column at a time.
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> GrayGrid;
    std::int32_t GrayGridRows = kGridRows;
    std::array<std::int32_t, 256> Histogram{};
    std::array<std::int32_t, 256> CumulativeHistogram{};
    std::int32_t HistogramMax = 0;
};

} // namespace quorvel
