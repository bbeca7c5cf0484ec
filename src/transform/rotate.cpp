#include "transform/rotate.h"

#include <algorithm>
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

void RotateForwardReference(const Bitmap& source, Bitmap& result, float r, float c) {
    const ForwardTurn turn(source.width(), source.height(), r, c);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const Place p = turn.placeOf(x, y);
            writeAt(result, p.column, p.row, source.pixel(x, y));
        }
}

void RotateInverseReference(const Bitmap& source, Bitmap& result, float r, float c) {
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

namespace {

// The shortcut both turns take: each coordinate is computed in doubles, and
// the extended format is needed only where the double lies within `bound`
// of a whole number. The bounds below hold the double's distance to the
// extended result of the same steps: every step of either rounds by at most
// 2^-53 (2^-64) of its operands' size, and the inputs rounded to doubles add
// as much again, so 4 * 2^-53 times the sum of the magnitudes involved covers
// it; we allow 16. Beyond the bound no whole number lies between the two, so
// both truncate alike.
constexpr double kUnit = 16.0 / 9007199254740992.0; // 16 * 2^-53

// Truncates `v` when it is farther than `bound` from every whole number.
inline bool truncates(double v, double bound, std::int64_t& out) {
    if (!(std::fabs(v) < 4.0e15)) return false;
    const auto t = static_cast<std::int64_t>(v);
    const double fraction = std::fabs(v - static_cast<double>(t)); // exact below 2^52
    if (!(fraction > bound && fraction < 1.0 - bound)) return false;
    out = t;
    return true;
}

inline void putRgb24(std::uint8_t* out, Colour c) {
    out[0] = static_cast<std::uint8_t>(blue(c));
    out[1] = static_cast<std::uint8_t>(green(c));
    out[2] = static_cast<std::uint8_t>(red(c));
}

// A source pixel by its 64-bit place: CLR_INVALID outside.
inline Colour sourceAt(const Bitmap& source, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= source.width() || y >= source.height()) return CLR_INVALID;
    if (source.format() == PixelFormat::Rgb24) {
        const std::uint8_t* p = source.row(static_cast<int>(y)) + 3 * x;
        return rgb(p[2], p[1], p[0]);
    }
    return source.pixel(static_cast<int>(x), static_cast<int>(y));
}

double largest(const std::vector<long double>& values) {
    long double m = 0;
    for (long double v : values) m = std::max(m, std::fabs(v));
    return static_cast<double>(m);
}

} // namespace

void RotateForward(const Bitmap& source, Bitmap& result, float r, float c) {
    if (result.format() != PixelFormat::Rgb24) return RotateForwardReference(source, result, r, c);
    const int w = source.width(), h = source.height();
    const Trig t = trigOf(r);
    const long double centre = c;
    std::vector<long double> cosDx(static_cast<std::size_t>(w)), sinDx(static_cast<std::size_t>(w));
    std::vector<long double> cosDy(static_cast<std::size_t>(h)), sinDy(static_cast<std::size_t>(h));
    for (int x = 0; x < w; ++x) {
        const long double dx = x - w / 2;
        cosDx[static_cast<std::size_t>(x)] = t.cos * dx;
        sinDx[static_cast<std::size_t>(x)] = t.sin * dx;
    }
    for (int y = 0; y < h; ++y) {
        const long double dy = y - h / 2;
        cosDy[static_cast<std::size_t>(y)] = t.cos * dy;
        sinDy[static_cast<std::size_t>(y)] = t.sin * dy;
    }
    const auto toDoubles = [](const std::vector<long double>& v) { return std::vector<double>(v.begin(), v.end()); };
    const std::vector<double> cosDxD = toDoubles(cosDx), sinDxD = toDoubles(sinDx);
    const std::vector<double> cosDyD = toDoubles(cosDy), sinDyD = toDoubles(sinDy);
    const double cd = c;
    const double bound = kUnit * (std::max(largest(cosDx), largest(sinDx)) + std::max(largest(cosDy), largest(sinDy)) +
                                  std::fabs(cd));
    std::vector<Colour> colours(static_cast<std::size_t>(w));
    const std::int64_t d = result.width(), dh = result.height();
    for (int y = 0; y < h; ++y) {
        source.readRow(y, colours.data());
        const auto k = static_cast<std::size_t>(y);
        for (int x = 0; x < w; ++x) {
            const auto i = static_cast<std::size_t>(x);
            std::int64_t column, row;
            if (!truncates((cosDxD[i] - sinDyD[k]) + cd, bound, column)) column = truncToPlace((cosDx[i] - sinDy[k]) + centre);
            if (!truncates((cosDyD[k] + sinDxD[i]) + cd, bound, row)) row = truncToPlace((cosDy[k] + sinDx[i]) + centre);
            if (column < 0 || row < 0 || column >= d || row >= dh) continue;
            putRgb24(result.row(static_cast<int>(row)) + 3 * column, colours[i]);
        }
    }
}

void RotateInverse(const Bitmap& source, Bitmap& result, float r, float c) {
    if (result.format() != PixelFormat::Rgb24) return RotateInverseReference(source, result, r, c);
    const std::int64_t halfW = source.width() / 2;
    const std::int64_t halfH = source.height() / 2;
    const int d = result.width();
    const Trig t = trigOf(r);
    const long double centre = c;
    const long double divisor = t.sin + t.cos / t.tan;
    std::vector<long double> u(static_cast<std::size_t>(d)), uOverTan(static_cast<std::size_t>(d));
    std::vector<double> uD(static_cast<std::size_t>(d)), uOverTanD(static_cast<std::size_t>(d));
    for (int j = 0; j < d; ++j) {
        const auto k = static_cast<std::size_t>(j);
        u[k] = j - centre;
        uOverTan[k] = u[k] / t.tan;
        uD[k] = static_cast<double>(u[k]);
        uOverTanD[k] = static_cast<double>(uOverTan[k]);
    }
    const double divisorD = static_cast<double>(divisor);
    const double cosD = static_cast<double>(t.cos), sinD = static_cast<double>(t.sin);
    // Multiplying by the reciprocals rounds once more than dividing would;
    // the bound's allowance covers that too.
    const double overDivisor = 1.0 / divisorD, overSin = 1.0 / sinD;
    const double perDivisor = std::fabs(overDivisor), perSin = std::fabs(overSin);
    // One bound for the whole square, from the largest magnitudes: the
    // quotient is at most (|u / tan r| + |v|) / |divisor| (a hair more once
    // rounded), and the row's terms at most |cos r| * that and |u|.
    double largestU = 0, largestUOverTan = 0;
    for (int j = 0; j < d; ++j) {
        largestU = std::max(largestU, std::fabs(uD[static_cast<std::size_t>(j)]));
        largestUOverTan = std::max(largestUOverTan, std::fabs(uOverTanD[static_cast<std::size_t>(j)]));
    }
    const double largestV = std::max(std::fabs(static_cast<double>(-centre)),
                                     std::fabs(static_cast<double>((result.height() - 1) - centre)));
    const double largestB = 1.01 * (largestUOverTan + largestV) * perDivisor + 1;
    const double boundB = kUnit * ((largestUOverTan + largestV) * perDivisor + largestB);
    const double largestRow = 1.01 * (std::fabs(cosD) * largestB + largestU) * perSin + 1;
    const double boundE = kUnit * ((std::fabs(cosD) * largestB + largestU) * perSin + largestRow);
    for (int i = 0; i < result.height(); ++i) {
        const long double v = i - centre;
        const double vD = static_cast<double>(v);
        std::uint8_t* out = result.row(i);
        for (int j = 0; j < d; ++j, out += 3) {
            const auto k = static_cast<std::size_t>(j);
            std::int64_t b;
            if (!truncates((uOverTanD[k] + vD) * overDivisor, boundB, b)) b = truncToPlace((uOverTan[k] + v) / divisor);
            std::int64_t e;
            const double bD = static_cast<double>(b);
            if (!(std::fabs(bD) <= largestB) || !truncates((cosD * bD - uD[k]) * overSin, boundE, e))
                e = truncToPlace((t.cos * static_cast<long double>(b) - u[k]) / t.sin);
            const Colour colour = sourceAt(source, halfW + b, halfH + e);
            putRgb24(out, colour == CLR_INVALID ? kBlack : colour);
        }
    }
}

Bitmap rotatePicture(const Bitmap& source, std::int32_t angle, RotationAlgorithm algorithm) {
    const std::int64_t side = rotationSide(source.width(), source.height());
    requirePictureSize("The rotated picture", side, side);
    // The inverse turn writes every pixel: its square need not be made white first.
    Bitmap result = algorithm == RotationAlgorithm::Inverse ? Bitmap::unfilled(static_cast<int>(side), static_cast<int>(side))
                                                            : Bitmap(static_cast<int>(side), static_cast<int>(side));
    const float r = rotationRadians(angle);
    if (algorithm == RotationAlgorithm::Forward)
        RotateForward(source, result, r, rotationCentre(side));
    else
        RotateInverse(source, result, r, rotationCentre(side));
    return result;
}

} // namespace quorvel
