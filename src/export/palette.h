// A picture's colours in a palette of 2^bits entries, for LVGL's indexed
// formats.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvel {

struct PalettePicture {
    std::vector<std::uint32_t> palette; // 0xAARRGGBB, 2^bits entries; those left over transparent black
    std::vector<std::uint8_t> indices;  // one a pixel, rows top-down
    bool gray = false;                  // the gray palette of an opaque gray picture
};

// An opaque picture of gray colours takes 2^bits gray levels spaced evenly
// (level i is i * 255 / (2^bits - 1)), each pixel the nearest; any other is
// quantized by libimagequant to at most 2^bits colours with alpha, with its
// dithering at full strength (the same palette and indices at any number of
// its threads). Throws Error when libimagequant fails.
PalettePicture paletteOf(int width, int height, std::span<const std::uint32_t> argb, int bits);

} // namespace quorvel
