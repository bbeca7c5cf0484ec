// A picture's colours with its alpha beside them, for the exports that keep
// transparency; the shown picture itself has none.
#pragma once

#include "imaging/bitmap.h"

#include <cstdint>
#include <vector>

namespace quorvel {

// The colours straight (not multiplied by their alpha), and one alpha byte a
// pixel, rows top-down (255 opaque); no alpha at all: every pixel opaque.
struct PixelsWithAlpha {
    Bitmap colours;
    std::vector<std::uint8_t> alpha;

    bool opaque() const { return alpha.empty(); }
};

} // namespace quorvel
