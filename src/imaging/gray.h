// GrayOf: the gray level of a Colour, in the 80-bit extended format.
#pragma once

#include "common/colour.h"

#include <cstdint>

namespace quorvel {

// The ceiling of (R * 0.3 + G * 0.59) + B * 0.11, each sum rounded to a 64-bit
// significand, then the whole rounded to a double. Always 0..255; a gray
// (v, v, v) gives v and CLR_INVALID gives 255.
inline std::uint8_t GrayOf(Colour c);

// The same level, always through the extended format: the reference GrayOf's
// shortcut is tested against on every colour.
std::uint8_t GrayOfExtended(Colour c);

// With t = 30R + 59G + 11B the exact sum of the products is t / 100 + d,
// where d comes from the doubles' distance to 0.3, 0.59 and 0.11:
// |d| <= 255 * (1.2e-17 + 3.2e-17 + 6e-19) < 1.2e-14. The two sums rounded
// to 64 bits and the rounding to a double move it by less than
// 2 * 256 * 2^-64 + 256 * 2^-53 < 3e-14. So the computed value lies within
// 4.2e-14 of t / 100, and unless t is a multiple of 100, t / 100 is at least
// 0.01 from every whole number: its ceiling t / 100 + 1 is the level. Only
// for the multiples (one colour in a hundred) do the roundings decide.
constexpr unsigned grayWeightSum(unsigned r, unsigned g, unsigned b) { return 30 * r + 59 * g + 11 * b; }

inline std::uint8_t GrayOf(Colour c) {
    const unsigned t = grayWeightSum(static_cast<unsigned>(red(c)), static_cast<unsigned>(green(c)),
                                     static_cast<unsigned>(blue(c)));
    if (t % 100 != 0) return static_cast<std::uint8_t>(t / 100 + 1);
    return GrayOfExtended(c);
}

} // namespace quorvel
