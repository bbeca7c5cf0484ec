// Turning a picture clockwise about its centre into a square of side D,
// by carrying source pixels forward or fetching them back.
#pragma once

#include "imaging/bitmap.h"

#include <cstdint>
#include <vector>

namespace quorvel {

enum class RotationAlgorithm { Forward, Inverse }; // "Veltrin", "Own"

// The side of the square every turn of a W x H picture fits in: the diagonal
// rounded up (400 x 300 gives 500, 401 x 300 gives 501, 1 x 1 gives 2).
std::int64_t rotationSide(std::int64_t width, std::int64_t height);

// The centre D x 0.5 as a float, the same for columns and rows.
float rotationCentre(std::int64_t side);

// Whole degrees to radians, rounded once to a float.
float rotationRadians(std::int32_t angle);

// Truncation toward zero; a value no picture can reach (or NaN) becomes a
// coordinate outside every bitmap.
inline std::int64_t truncToPlace(long double v) {
    constexpr long double kFar = 4.0e18L;
    if (!(v > -kFar && v < kFar)) return -(std::int64_t{1} << 62);
    return static_cast<std::int64_t>(v);
}

struct Place {
    std::int64_t column;
    std::int64_t row;
};

// Where RotateForward carries each source pixel of a W x H picture: the
// products of the sine and cosine with each offset are formed once per
// column and row, so every place is computed as the per-pixel formula would.
class ForwardTurn {
public:
    ForwardTurn(int width, int height, float r, float c);
    std::int64_t columnOf(int x, int y) const {
        return truncToPlace((cosDx_[static_cast<std::size_t>(x)] - sinDy_[static_cast<std::size_t>(y)]) + centre_);
    }
    std::int64_t rowOf(int x, int y) const {
        return truncToPlace((cosDy_[static_cast<std::size_t>(y)] + sinDx_[static_cast<std::size_t>(x)]) + centre_);
    }
    Place placeOf(int x, int y) const { return {columnOf(x, y), rowOf(x, y)}; }
    // The products by column (dx) and row (dy), for a shortcut that forms the
    // same sums in doubles.
    const std::vector<long double>& cosDx() const { return cosDx_; }
    const std::vector<long double>& sinDx() const { return sinDx_; }
    const std::vector<long double>& cosDy() const { return cosDy_; }
    const std::vector<long double>& sinDy() const { return sinDy_; }

private:
    long double centre_;
    std::vector<long double> cosDx_, sinDx_, cosDy_, sinDy_;
};

// Both write into `result`, already D x D and white, about the centre `c`.
// Forward: every source pixel lands at its turned place; the last write wins
// and places no pixel reaches stay white.
void RotateForward(const Bitmap& source, Bitmap& result, float r, float c);
// Inverse: every result pixel fetches the source pixel its place falls on
// (black outside). Its formula drifts by up to the cotangent of r, so near
// 0 and 180 degrees the picture breaks into shifted strips.
void RotateInverse(const Bitmap& source, Bitmap& result, float r, float c);

// The same two, pixel by pixel in the extended format through pixel() and
// setPixel(): the references the shortcuts are tested against.
void RotateForwardReference(const Bitmap& source, Bitmap& result, float r, float c);
void RotateInverseReference(const Bitmap& source, Bitmap& result, float r, float c);

// The turned picture of `source` by `angle` whole degrees; throws
// quorvel::Error, before taking memory, when the square would be too large.
Bitmap rotatePicture(const Bitmap& source, std::int32_t angle, RotationAlgorithm algorithm);

} // namespace quorvel
