// Scaling a picture by one of 21 factors from 0.1 to 10, nearest toward the
// top-left or blended with this program's own bilinear weights.
#pragma once

#include "imaging/bitmap.h"

#include <cstdint>
#include <string>

namespace quorvel {

enum class Interpolation { Bilinear, None }; // radio items 0 and 1

inline constexpr int kZoomPositions = 21; // track bar 0..20, factor 1 at 10

// The factor of track bar position p: the exponent (p - 10) * 0.1 taken in
// the extended format and rounded to a double, 10 raised to it in the
// extended format, and that rounded to a float.
float zoomFactorAt(int position);

// The factor to 4 significant digits, without trailing zeros ("6.31", "1").
std::string ZoomFactorText(float z);

struct ZoomSize {
    std::int64_t width;
    std::int64_t height;
};
// trunc(W x Z) by trunc(H x Z).
ZoomSize zoomedSize(int width, int height, float z);

// Both write into `result`, already sized and white. The loops run while the
// index is below W x Z (H x Z), so a fractional size makes one pass more,
// whose pixels fall outside and are not written.
void ZoomNearest(const Bitmap& source, Bitmap& result, float z);
// Reads beyond the right and bottom edges give white; a channel value is
// kept modulo 256, so the negative weights of factors other than 10 wrap.
void ZoomBilinear(const Bitmap& source, Bitmap& result, float z);

// The same two, pixel by pixel in the extended format through pixel() and
// setPixel(): the references the row-wise versions are tested against.
void ZoomNearestReference(const Bitmap& source, Bitmap& result, float z);
void ZoomBilinearReference(const Bitmap& source, Bitmap& result, float z);

// The zoomed picture: bilinear only for enlargements with "bilinear" chosen.
// Throws quorvel::Error, before taking memory, when it would be too large.
Bitmap zoomPicture(const Bitmap& source, float z, Interpolation interpolation);
// The same into `result`, whose memory serves again when it already has the
// zoomed size in 24 bits; on an error `result` is left as it was.
void zoomPictureInto(const Bitmap& source, float z, Interpolation interpolation, Bitmap& result);

} // namespace quorvel
