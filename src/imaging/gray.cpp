#include "imaging/gray.h"

#include <cmath>

namespace quorvel {

std::uint8_t GrayOfExtended(Colour c) {
    // The weights are the doubles nearest 0.3, 0.59 and 0.11; widening them to
    // long double is exact, and so is each product by a channel of 8 bits.
    constexpr double kRed = 0.3;
    constexpr double kGreen = 0.59;
    constexpr double kBlue = 0.11;
    const long double first = static_cast<long double>(red(c)) * kRed + static_cast<long double>(green(c)) * kGreen;
    const long double sum = first + static_cast<long double>(blue(c)) * kBlue;
    const double rounded = static_cast<double>(sum);
    return static_cast<std::uint8_t>(static_cast<int>(std::ceil(rounded)));
}

std::uint8_t GrayOf(Colour c) {
    // With t = 30R + 59G + 11B the exact sum of the products is t / 100 + d,
    // where d comes from the doubles' distance to 0.3, 0.59 and 0.11:
    // |d| <= 255 * (1.2e-17 + 3.2e-17 + 6e-19) < 1.2e-14. The two sums rounded
    // to 64 bits and the rounding to a double move it by less than
    // 2 * 256 * 2^-64 + 256 * 2^-53 < 3e-14. So the computed value lies within
    // 4.2e-14 of t / 100, and unless t is a multiple of 100, t / 100 is at
    // least 0.01 from every whole number: its ceiling is the level. Only for
    // the multiples (one colour in a hundred) do the roundings decide.
    const int t = 30 * red(c) + 59 * green(c) + 11 * blue(c);
    if (t % 100 != 0) return static_cast<std::uint8_t>(t / 100 + 1);
    return GrayOfExtended(c);
}

} // namespace quorvel
