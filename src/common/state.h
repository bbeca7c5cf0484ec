// PictureSettings, and the sizes of the fixed grids the raw import and the
// gray levels pass their data through.
#pragma once

#include <cstddef>
#include <cstdint>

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

} // namespace quorvel
