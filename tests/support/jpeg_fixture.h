// Encodes small JPEG files with libjpeg for the tests: gray or colour,
// baseline or progressive, from a pixel function.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvel::test {

struct JpegLayout {
    int width = 0;
    int height = 0;
    bool gray = false;
    bool progressive = false;
    int quality = 90;
    // Red, green, blue (gray: red) at (x, y).
    std::function<std::uint32_t(int x, int y)> pixel;
};

std::vector<std::uint8_t> encodeTestJpeg(const JpegLayout& layout);

} // namespace quorvel::test
