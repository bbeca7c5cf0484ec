/*
 * Packs a pixel's place into a colour and back: (2, 3) becomes 0x3003, and x + 1 must stay below
 * 4096 to leave y intact.
 */
#include "support/labelled_picture.h"

namespace quorvel::test {

Colour labelOf(int x, int y) { return static_cast<Colour>(x + 1) | (static_cast<Colour>(y) << 12); }

Place placeOfLabel(Colour c) { return {static_cast<std::int64_t>(c & 0xFFF) - 1, static_cast<std::int64_t>(c >> 12)}; }

Bitmap labelled(int width, int height) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.setPixel(x, y, labelOf(x, y));
    return b;
}

} // namespace quorvel::test
