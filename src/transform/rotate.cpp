#include "transform/rotate.h"

#include <cmath>
#include <vector>

namespace quorvel {

namespace {

Colour readAt(const Bitmap& bitmap, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height()) return CLR_INVALID;
    return bitmap.pixel(static_cast<int>(x), static_cast<int>(y));
}

void writeAt(Bitmap& bitmap, std::int64_t x, std::int64_t y, Colour value) {
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height()) return;
    bitmap.setPixel(static_cast<int>(x), static_cast<int>(y), value);
}

struct Trig {
    long double sin, cos, tan;
};

// Taken of r widened to a double, in the extended format, once per turn.
Trig trigOf(float r) {
    const long double wide = static_cast<double>(r);
    return {std::sin(wide), std::cos(wide), std::tan(wide)};
}

} // namespace

std::int64_t rotationSide(std::int64_t width, std::int64_t height) {
    // Summed in 64 bits: in 32 the squares of a picture 32768 wide overflow.
    const double squares = static_cast<double>(width * width + height * height);
    const double root = static_cast<double>(std::sqrt(static_cast<long double>(squares)));
    return static_cast<std::int64_t>(std::ceil(root));
}

float rotationCentre(std::int64_t side) { return static_cast<float>(static_cast<double>(side) * 0.5); }

float rotationRadians(std::int32_t angle) {
    constexpr double kPi = 3.141592653589793; // 0x400921FB54442D18
    const long double turned = static_cast<long double>(angle) * static_cast<long double>(kPi);
    return static_cast<float>(turned * (1.0L / 180.0L));
}

ForwardTurn::ForwardTurn(int width, int height, float r, float c) : centre_(c) {
    const Trig t = trigOf(r);
    for (int x = 0; x < width; ++x) {
        const long double dx = x - width / 2;
        cosDx_.push_back(t.cos * dx);
        sinDx_.push_back(t.sin * dx);
    }
    for (int y = 0; y < height; ++y) {
        const long double dy = y - height / 2;
        cosDy_.push_back(t.cos * dy);
        sinDy_.push_back(t.sin * dy);
    }
}

void RotateForward(const Bitmap& source, Bitmap& result, float r, float c) {
    const ForwardTurn turn(source.width(), source.height(), r, c);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const Place p = turn.placeOf(x, y);
            writeAt(result, p.column, p.row, source.pixel(x, y));
        }
}

void RotateInverse(const Bitmap& source, Bitmap& result, float r, float c) {
    const std::int64_t halfW = source.width() / 2;
    const std::int64_t halfH = source.height() / 2;
    const int d = result.width();
    const Trig t = trigOf(r);
    const long double centre = c;
    const long double divisor = t.sin + t.cos / t.tan;
    std::vector<long double> u(static_cast<std::size_t>(d)), uOverTan(static_cast<std::size_t>(d));
    for (int j = 0; j < d; ++j) {
        u[static_cast<std::size_t>(j)] = j - centre;
        uOverTan[static_cast<std::size_t>(j)] = u[static_cast<std::size_t>(j)] / t.tan;
    }
    for (int i = 0; i < result.height(); ++i) {
        const long double v = i - centre;
        for (int j = 0; j < d; ++j) {
            const auto k = static_cast<std::size_t>(j);
            const long double n = uOverTan[k] + v;
            const std::int64_t b = truncToPlace(n / divisor);
            const std::int64_t e = truncToPlace((t.cos * static_cast<long double>(b) - u[k]) / t.sin);
            result.setPixel(j, i, readAt(source, halfW + b, halfH + e));
        }
    }
}

Bitmap rotatePicture(const Bitmap& source, std::int32_t angle, RotationAlgorithm algorithm) {
    const std::int64_t side = rotationSide(source.width(), source.height());
    requirePictureSize("The rotated picture", side, side);
    Bitmap result(static_cast<int>(side), static_cast<int>(side));
    const float r = rotationRadians(angle);
    if (algorithm == RotationAlgorithm::Forward)
        RotateForward(source, result, r, rotationCentre(side));
    else
        RotateInverse(source, result, r, rotationCentre(side));
    return result;
}

} // namespace quorvel
