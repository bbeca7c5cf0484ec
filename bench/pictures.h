// Pictures for the benchmarks and the peer comparison: photograph-like
// content (smooth light, texture, edges and sensor noise) from a fixed seed,
// so every run and every tool sees the same pixels.
#pragma once

#include "imaging/bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::bench {

// A width x height 24-bit picture; the same arguments give the same pixels.
const Bitmap& photo(int width, int height);
// Its gray levels as an 8-bit picture with a gray colour table.
const Bitmap& grayPhoto(int width, int height);
// Raw file bytes of the photo at 1, 2 or 3 bytes a pixel.
const std::vector<std::uint8_t>& rawPhoto(int width, int height, int bytesPerPixel);

} // namespace quorvel::bench
