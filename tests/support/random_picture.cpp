/*
 * Fills a picture from a linear congruential generator, whose unsigned overflow wraps by design.
 */
#include "support/random_picture.h"

#include <vector>

namespace quorvel::test {

Bitmap randomPicture(int width, int height, PixelFormat format, unsigned seed) {
    std::vector<Colour> table;
    if (format == PixelFormat::Indexed8)
        for (int i = 0; i < 256; ++i) table.push_back(rgb(i, 255 - i, (i * 5) & 255));
    Bitmap b(width, height, format, table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Drops the lowest bits, which repeat soonest in such a generator.
            b.setPixel(x, y, (seed >> 5) & 0xFFFFFFu);
        }
    return b;
}

} // namespace quorvel::test
