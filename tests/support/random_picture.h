// Seeded pictures of noise for the tests that hold a fast path to its
// reference on every pixel.
#pragma once

#include "imaging/bitmap.h"

namespace quorvel::test {

// W x H of pseudo-random colours from `seed`, in `format` (Indexed8 gets a
// table of 256 distinct colours).
Bitmap randomPicture(int width, int height, PixelFormat format, unsigned seed);

} // namespace quorvel::test
