// Pictures whose every pixel names its own place, so a test can tell from a
// result's colour which source pixel it came from.
#pragma once

#include "imaging/bitmap.h"
#include "transform/rotate.h"

namespace quorvel::test {

// (x, y) as x + 1 + (y << 12): never white, for x below 4095.
Colour labelOf(int x, int y);
// The place labelOf gave `c`.
Place placeOfLabel(Colour c);
// A true-colour W x H picture of labelOf(x, y) at each (x, y).
Bitmap labelled(int width, int height);

} // namespace quorvel::test
