// Which pixels of a gray picture a 1-bit display lights: a fixed or an
// automatic (Otsu) threshold, and the error-diffusing or ordered dithers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvel {

// One byte a pixel, rows top-down without padding: 1 lit, 0 dark.
struct LitPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> lit;
    friend bool operator==(const LitPicture&, const LitPicture&) = default;
};

// Otsu's threshold on a 256-bin histogram: the dark class is the levels 0 .. t
// for the first t that gives the largest between-class variance, compared
// exactly in whole numbers; the result is t + 1, so that the lit pixels are
// the levels at or above it, as for a threshold typed in. A histogram of one
// level (or none) gives 1.
int otsuThreshold(const std::array<std::int32_t, 256>& histogram);

enum class Dither { None, FloydSteinberg, Atkinson, Bayer4 };

inline constexpr std::array<std::string_view, 4> kDitherNames = {"none", "floyd-steinberg", "atkinson", "bayer4"};
std::string_view ditherName(Dither dither);
std::optional<Dither> ditherNamed(std::string_view name);

// The lit pixels of `gray` (width * height levels, rows top-down), in whole
// numbers and the same for every run:
//  - None: a level at or above `threshold` (0 .. 256) is lit;
//  - FloydSteinberg: left to right, top-down, a level plus the error it was
//    given is lit at or above `threshold`; the error (it, less 255 when lit)
//    goes 7/16 right, 3/16 below left, 5/16 below, and what remains below
//    right; shares that fall outside the picture are dropped;
//  - Atkinson: the same with 1/8 of the error to each of the right two, the
//    three below and the one two rows below (a quarter is dropped);
//  - Bayer4: a level v is lit when v + 128 - threshold >= 16 * M + 8, M the
//    4 x 4 Bayer index (0 .. 15) at (x mod 4, y mod 4).
// `invert` swaps lit and dark afterwards.
LitPicture litPixels(int width, int height, std::span<const std::uint8_t> gray, int threshold, Dither dither,
                     bool invert);
// The same pixels with Floyd-Steinberg's shares added to the rows one by one,
// as the rule reads: the reference the faster loop is tested against.
LitPicture litPixelsReference(int width, int height, std::span<const std::uint8_t> gray, int threshold, Dither dither,
                              bool invert);

} // namespace quorvel
