// GrayOf: the gray level of a Colour, in the 80-bit extended format.
#pragma once

#include "imaging/colour.h"

#include <cstdint>

namespace quorvel {

// The ceiling of (R * 0.3 + G * 0.59) + B * 0.11, each sum rounded to a 64-bit
// significand, then the whole rounded to a double. Always 0..255; a gray
// (v, v, v) gives v and CLR_INVALID gives 255.
std::uint8_t GrayOf(Colour c);

// The same level, always through the extended format: the reference GrayOf's
// shortcut is tested against on every colour.
std::uint8_t GrayOfExtended(Colour c);

} // namespace quorvel
