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

} // namespace quorvel
