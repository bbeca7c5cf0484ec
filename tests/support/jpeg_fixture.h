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
    bool arithmetic = false; // arithmetic coding instead of Huffman
    bool cmyk = false;       // four components: the pixel's bytes 0-3 as C, M, Y, K
};

std::vector<std::uint8_t> encodeTestJpeg(const JpegLayout& layout);

// A progressive one-component JPEG claiming width x height whose `scans`
// scans (one DC scan, then the same AC band again and again) hold no coded
// data at all, padded with comments to `fileBytes` bytes.
std::vector<std::uint8_t> buildEmptyScanJpeg(int width, int height, int scans, std::size_t fileBytes);

} // namespace quorvel::test
