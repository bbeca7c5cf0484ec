#include "transform/zoom.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace quorvel {

namespace {

Colour readAt(const Bitmap& bitmap, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height()) return CLR_INVALID;
    return bitmap.pixel(static_cast<int>(x), static_cast<int>(y));
}

// Indices 0, 1, ... while the index is below `extent` (a product in the
// extended format): one pass more than whole pixels when it is fractional.
std::int64_t passesBelow(long double extent) {
    std::int64_t n = 0;
    if (extent > 0) n = static_cast<std::int64_t>(std::ceil(extent));
    return n;
}

// The source coordinate nearest toward the top-left of result index i.
std::int64_t nearestSource(std::int64_t i, long double z) {
    return static_cast<std::int64_t>(static_cast<long double>(i) / z);
}

// The neighbours and weights of one result column (or row).
struct BlendAxis {
    std::int64_t first;  // x0
    std::int64_t second; // x1
    long double weight;  // wx, a float
    long double weight1; // wx1, a float
};

BlendAxis blendAxis(std::int64_t i, float zf) {
    const long double z = zf;
    const long double q = static_cast<long double>(i) / z;
    const double qd = static_cast<double>(q);
    const double below = std::floor(qd);
    const float fx = static_cast<float>((q - static_cast<long double>(below)) * z);
    const float wx = static_cast<float>(((z - 1) - static_cast<long double>(fx)) / (z - 1));
    const float wx1 = static_cast<float>(1 - static_cast<long double>(wx));
    return {static_cast<std::int64_t>(below), static_cast<std::int64_t>(std::ceil(qd)), wx, wx1};
}

// Truncated toward zero, then its low 8 bits as two's complement.
int wrapChannel(long double value) {
    // Only a factor of 1 or less, which never blends, could make it unbounded.
    if (!(value > -1.0e18L && value < 1.0e18L)) return 0;
    const auto whole = static_cast<std::int64_t>(value);
    return static_cast<int>(static_cast<std::uint64_t>(whole) & 0xFFu);
}

} // namespace

float zoomFactorAt(int position) {
    const double e = static_cast<double>((position - 10) * 0.1L);
    return static_cast<float>(std::pow(10.0L, static_cast<long double>(e)));
}

std::string ZoomFactorText(float z) {
    // %g keeps 4 significant digits and drops trailing zeros and a bare point;
    // the factors 0.1 to 10 never reach its exponent form.
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(z));
    return text;
}

ZoomSize zoomedSize(int width, int height, float z) {
    const long double wide = z;
    return {static_cast<std::int64_t>(static_cast<long double>(width) * wide),
            static_cast<std::int64_t>(static_cast<long double>(height) * wide)};
}

void ZoomNearest(const Bitmap& source, Bitmap& result, float zf) {
    const long double z = zf;
    const std::int64_t rows = passesBelow(static_cast<long double>(source.height()) * z);
    const std::int64_t columns = passesBelow(static_cast<long double>(source.width()) * z);
    // Passes beyond the result write nothing, so they are not made.
    const std::int64_t shownRows = std::min<std::int64_t>(rows, result.height());
    const std::int64_t shownColumns = std::min<std::int64_t>(columns, result.width());
    // A quotient depends on its own index only: formed once per column.
    std::vector<std::int64_t> sourceColumn(static_cast<std::size_t>(shownColumns));
    for (std::int64_t j = 0; j < shownColumns; ++j) sourceColumn[static_cast<std::size_t>(j)] = nearestSource(j, z);
    for (std::int64_t i = 0; i < shownRows; ++i) {
        const std::int64_t y = nearestSource(i, z);
        for (std::int64_t j = 0; j < shownColumns; ++j)
            result.setPixel(static_cast<int>(j), static_cast<int>(i),
                            readAt(source, sourceColumn[static_cast<std::size_t>(j)], y));
    }
}

void ZoomBilinear(const Bitmap& source, Bitmap& result, float zf) {
    const long double z = zf;
    const std::int64_t columns = passesBelow(static_cast<long double>(source.width()) * z);
    const std::int64_t rows = passesBelow(static_cast<long double>(source.height()) * z);
    const std::int64_t shownColumns = std::min<std::int64_t>(columns, result.width());
    const std::int64_t shownRows = std::min<std::int64_t>(rows, result.height());
    // Row values are the same in every column: formed once per row. Each
    // pixel is written once, so going row by row changes no result.
    std::vector<BlendAxis> column(static_cast<std::size_t>(shownColumns));
    for (std::int64_t i = 0; i < shownColumns; ++i) column[static_cast<std::size_t>(i)] = blendAxis(i, zf);
    for (std::int64_t j = 0; j < shownRows; ++j) {
        const BlendAxis ry = blendAxis(j, zf);
        for (std::int64_t i = 0; i < shownColumns; ++i) {
            const BlendAxis& cx = column[static_cast<std::size_t>(i)];
            const Colour c00 = readAt(source, cx.first, ry.first);
            const Colour c10 = readAt(source, cx.second, ry.first);
            const Colour c01 = readAt(source, cx.first, ry.second);
            const Colour c11 = readAt(source, cx.second, ry.second);
            const auto blend = [&](int (*channel)(Colour)) {
                const long double top = static_cast<long double>(channel(c00)) * cx.weight +
                                        static_cast<long double>(channel(c10)) * cx.weight1;
                const long double bottom = static_cast<long double>(channel(c01)) * cx.weight +
                                           static_cast<long double>(channel(c11)) * cx.weight1;
                return wrapChannel(top * ry.weight + bottom * ry.weight1);
            };
            result.setPixel(static_cast<int>(i), static_cast<int>(j), rgb(blend(red), blend(green), blend(blue)));
        }
    }
}

Bitmap zoomPicture(const Bitmap& source, float z, Interpolation interpolation) {
    const ZoomSize size = zoomedSize(source.width(), source.height(), z);
    requirePictureSize("The zoomed picture", size.width, size.height);
    Bitmap result(static_cast<int>(size.width), static_cast<int>(size.height));
    if (z > 1.0f && interpolation == Interpolation::Bilinear)
        ZoomBilinear(source, result, z);
    else
        ZoomNearest(source, result, z);
    return result;
}

} // namespace quorvel
