// The five 3x3 neighbourhood filters, one shared procedure over a table of weights.
#pragma once

#include "imaging/bitmap.h"

namespace quorvel {

enum class FilterKind {
    LowPass,        // "Low pass (LP2 matrix)": 1 1 1 / 1 4 1 / 1 1 1, the sum / 12
    HighPass,       // "High pass (mean removal matrix)": -1 ... 9 ... -1, the sum modulo 256
    VerticalEdge,   // the pixel minus the one above, modulo 256
    HorizontalEdge, // the pixel minus the one to its left, modulo 256
    DiagonalEdge,   // "Vertical/horizontal edge": the pixel minus the one above-left, modulo 256
};

// A copy of `source` whose inner pixels are the filter's weighted sums of
// their 3x3 neighbourhood in `source`, each channel on its own, never
// clamped; the border keeps its pixels. Same size and pixel format (a colour
// table format stores the closest table colour). Pictures under 3 pixels wide
// or high come back unchanged.
Bitmap applyFilter(const Bitmap& source, FilterKind kind);

// The same, pixel by pixel through pixel() and setPixel(): the reference the
// row-wise applyFilter (24 and 32 bits) and its table lookups that remember
// each colour's closest index (colour-table formats) are tested against.
Bitmap applyFilterReference(const Bitmap& source, FilterKind kind);

} // namespace quorvel
