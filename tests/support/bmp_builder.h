// Builds BMP file bytes of every header and pixel variant for the tests.
#pragma once

#include "common/colour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::test {

struct BmpLayout {
    int headerSize = 40;         // 12, 40, 52, 56, 108 or 124
    int width = 0;
    int height = 0;
    bool topDown = false;        // written as a negative height
    int bits = 24;
    std::uint32_t compression = 0;
    std::vector<Colour> table;   // colour table entries written
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> masks; // bit fields (3 or 4), after a 40-byte header or inside larger ones
    // Pixel rows top-down, each without padding; the builder pads and orders them.
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<std::uint8_t> rle; // compressed pixel data instead of rows
};

std::vector<std::uint8_t> buildBmp(const BmpLayout& layout);

// Little-endian field writers for hand-made damage.
void putU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace quorvel::test
