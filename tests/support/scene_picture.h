// A seeded picture with the statistics of a photograph (smooth light, texture,
// hard-edged shapes, a little noise), for the tests that need real-looking
// content: the raw layout finder tells layouts apart by them.
#pragma once

#include "imaging/bitmap.h"

namespace quorvel::test {

// W x H, 24-bit, warm (more red than blue, as most photographs); the same
// arguments give the same pixels.
Bitmap scenePicture(int width, int height, unsigned seed);

// A wheel of hues, white at its centre, on black: to the edges of the
// picture, or fading to black well inside them. Its hues run both ways round
// alike, so nothing in it tells red from blue.
Bitmap hueWheel(int width, int height, bool fading);

} // namespace quorvel::test
