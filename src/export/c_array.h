// Bytes back to a picture: the initialiser of a C array, as display tools and
// this program write them, read back and drawn by a layout's rule.
#pragma once

#include "export/layouts.h"
#include "imaging/bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One array found in a C text: its name ("" for a bare list of values, as the
// hex and bin tables are), the bytes its values make (16-bit values low byte
// first), the digits of each binary literal in order (for the bin table), and
// the sizes its header defines (NAME_WIDTH / NAME_HEIGHT, or name_width /
// name_height beside an XBM's name_bits), 0 where none.
struct CArray {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string binaryDigits;
    int width = 0, height = 0;
    bool sixteenBit = false; // its elements take 16 bits
};

// Every array of the text, in order: `NAME[...] = { values }` with any type
// and qualifiers (PROGMEM, static, const), comments skipped; values are hex
// (0x), binary (0b), octal (leading 0) or decimal literals with any u/l
// suffix, each fitting the array's element (uint16_t, int16_t, unsigned
// short and uint16 take 16 bits, everything else 8). A text without any
// array is one bare list. Throws Error, saying where, for a value that does
// not fit or a text that holds no value at all.
std::vector<CArray> arraysOfC(std::string_view text);

// The arrays of the C file at `path` (Error naming the file when it cannot be
// read or holds none); an array of a NAME.c without sizes takes those the
// NAME.h beside it defines.
std::vector<CArray> readCArrays(const std::string& path);

// The sizes a text defines for an array of that name, as arraysOfC finds
// them: for a NAME.c, whose sizes are in the NAME.h beside it.
std::pair<int, int> sizeDefinedFor(std::string_view text, const std::string& arrayName);

// The picture a layout's drawing rule makes of `bytes` (lit pixels white,
// dark ones black; gray levels; 565 colours widened; colours with alpha laid
// over white, and A8's alpha as a gray level). mono-msb bytes led by
// LVGL's 8-byte I1 palette are read after it. Throws Error when the bytes are
// not the count the layout takes for width x height.
Bitmap pictureOfLayoutBytes(DisplayLayout layout, int width, int height, bool swapBytes,
                            const std::vector<std::uint8_t>& bytes);

// The bin table's digits, one a pixel in reading order (1 white), as a
// width x height picture; throws Error when the digits are not the pixels.
Bitmap pictureOfBinaryDigits(int width, int height, const std::string& digits);

} // namespace quorvel
