/*
 * Turns colours into the bytes of a bitmap row and back, for indexed, 16-, 24- and 32-bit formats,
 * and limits how large a picture may be. Both ways of making a sized bitmap check the size first,
 * then derive the row stride from the format's bits per pixel, which row() relies on to find a
 * pixel. Writing goes through setPixel, which checks bounds and picks the nearest storable colour,
 * then hands indexed formats to closestIndex and setIndexAt. Row padding is kept at zero because
 * the defaulted comparison of two bitmaps compares their whole storage, padding included.
 */
#include "imaging/bitmap.h"

#include "common/error.h"

#include <array>
#include <limits>

namespace quorvel {

int bitsPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::Indexed1: return 1;
    case PixelFormat::Indexed4: return 4;
    case PixelFormat::Indexed8: return 8;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return 16;
    case PixelFormat::Rgb24: return 24;
    case PixelFormat::Rgb32: return 32;
    }
    return 0;
}

// Holds because the indexed formats are exactly those of 8 bits or fewer; a direct-colour format
// that small would be taken for an indexed one here.
bool hasColourTable(PixelFormat format) { return bitsPerPixel(format) <= 8; }

int tableCapacity(PixelFormat format) {
    return hasColourTable(format) ? 1 << bitsPerPixel(format) : 0;
}

// The sides are tested before the product, so width * height is at most 2^32 and cannot overflow
// 64 bits. Both limits count: 65536 x 4096 is exactly 2^28 pixels and passes, 65536 x 4097 does
// not. Zero sides are allowed.
bool pictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

void requirePictureSize(const char* picture, std::int64_t width, std::int64_t height) {
    if (pictureSizeAllowed(width, height)) return;
    throw Error(std::string(picture) + " would be " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels; the limit is " + std::to_string(kMaxPictureSide) + " pixels a side and " +
                std::to_string(kMaxPicturePixels) + " pixels in all");
}

Colour systemColour(int index) {
    // The classic desktop scheme, by system colour index; 25 is undefined.
    static constexpr std::array<Colour, 31> scheme = {
        rgb(212, 208, 200), rgb(58, 110, 165),  rgb(10, 36, 106),   rgb(128, 128, 128),
        rgb(212, 208, 200), rgb(255, 255, 255), rgb(0, 0, 0),       rgb(0, 0, 0),
        rgb(0, 0, 0),       rgb(255, 255, 255), rgb(212, 208, 200), rgb(212, 208, 200),
        rgb(128, 128, 128), rgb(10, 36, 106),   rgb(255, 255, 255), rgb(212, 208, 200),
        rgb(128, 128, 128), rgb(128, 128, 128), rgb(0, 0, 0),       rgb(212, 208, 200),
        rgb(255, 255, 255), rgb(64, 64, 64),    rgb(212, 208, 200), rgb(0, 0, 0),
        rgb(255, 255, 225), kBlack,             rgb(0, 0, 128),     rgb(166, 202, 240),
        rgb(192, 192, 192), rgb(49, 106, 197),  rgb(236, 233, 216),
    };
    return index >= 0 && index < static_cast<int>(scheme.size()) ? scheme[static_cast<std::size_t>(index)]
                                                                  : kBlack;
}

namespace {

// Tries each code for each 8-bit value at compile time, comparing what the code reads back as. The
// strict comparison keeps the lower code on a tie: with 5 bits, code 0 reads as 0 and code 1 as 8,
// so value 4 gives 0 and value 5 gives 1.
template <int Bits, int (*Expand)(int)>
constexpr std::array<std::uint8_t, 256> nearestCodes() {
    std::array<std::uint8_t, 256> codes{};
    for (int v = 0; v < 256; ++v) {
        int best = 0;
        int bestDistance = 1 << 20;
        for (int code = 0; code < (1 << Bits); ++code) {
            const int d = Expand(code) > v ? Expand(code) - v : v - Expand(code);
            if (d < bestDistance) {
                best = code;
                bestDistance = d;
            }
        }
        codes[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(best);
    }
    return codes;
}

constexpr auto kNearest5 = nearestCodes<5, expand5>();
constexpr auto kNearest6 = nearestCodes<6, expand6>();

} // namespace

// The mask keeps the lookup inside the table, but it wraps rather than clamps: 256 is treated as
// 0.
int nearest5(int value) { return kNearest5[static_cast<std::size_t>(value & 0xFF)]; }
int nearest6(int value) { return kNearest6[static_cast<std::size_t>(value & 0xFF)]; }

Bitmap::Bitmap(int width, int height, PixelFormat format, std::vector<Colour> colourTable)
    : format_(format), table_(std::move(colourTable)) {
    requirePictureSize("The picture", width, height);
    width_ = width;
    height_ = height;
    const auto capacity = static_cast<std::size_t>(tableCapacity(format));
    // The table must be final before any pixel is filled, since white is stored as the index of
    // its closest entry.
    if (table_.size() > capacity) table_.resize(capacity);
    for (Colour& entry : table_) entry &= 0x00FFFFFFu;
    // Rounds the row's bits up to whole 32-bit words. Five 24-bit pixels take 120 bits, so (120 +
    // 31) / 32 * 4 gives 16 bytes: 15 used and one of padding.
    stride_ = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel(format)) + 31) / 32 * 4;
    if (format == PixelFormat::Rgb24 && width > 0) {
        // White is all ones: one pass, then the row padding back to zero.
        pixels_.assign(stride_ * static_cast<std::size_t>(height), 0xFF);
        const std::size_t used = 3 * static_cast<std::size_t>(width);
        if (used != stride_)
            for (int y = 0; y < height; ++y) std::fill(row(y) + used, row(y) + stride_, std::uint8_t{0});
        return;
    }
    // Starting from zero settles what setPixel never writes: the row padding and the fourth byte
    // of 32-bit pixels.
    pixels_.assign(stride_ * static_cast<std::size_t>(height), 0);
    if (empty()) return;
    // Fill the first row pixel by pixel, then copy it: white in every format.
    for (int x = 0; x < width_; ++x) setPixel(x, 0, kWhite);
    for (int y = 1; y < height_; ++y) std::copy(row(0), row(0) + stride_, row(y));
}

// The table stays empty, so an indexed format would read as black throughout. In a 32-bit picture
// the caller must set the fourth byte as well, since setPixel leaves it alone.
Bitmap Bitmap::unfilled(int width, int height, PixelFormat format) {
    requirePictureSize("The picture", width, height);
    Bitmap b;
    b.width_ = width;
    b.height_ = height;
    b.format_ = format;
    const auto bits = static_cast<std::size_t>(bitsPerPixel(format));
    b.stride_ = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    b.pixels_.resize(b.stride_ * static_cast<std::size_t>(height));
    // Bytes that hold pixels; the rest of the stride is padding. Three 16-bit pixels use 6 of 8
    // bytes, so two are zeroed in each row.
    const std::size_t used = (static_cast<std::size_t>(width) * bits + 7) / 8;
    if (used != b.stride_)
        for (int y = 0; y < height; ++y) std::fill(b.row(y) + used, b.row(y) + b.stride_, std::uint8_t{0});
    return b;
}

// A linear search, so callers with many pixels do well to remember results. With a table of black
// and white, grey 128 is 3 * 128² = 49152 from black and 3 * 127² = 48387 from white, giving index
// 1.
int Bitmap::closestIndex(Colour c) const {
    int best = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < table_.size(); ++i) {
        const std::int64_t dr = red(table_[i]) - red(c);
        const std::int64_t dg = green(table_[i]) - green(c);
        const std::int64_t db = blue(table_[i]) - blue(c);
        const std::int64_t d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
            // An exact match cannot be beaten, and a later equal entry would lose the tie anyway.
            if (d == 0) break;
        }
    }
    return best;
}

void Bitmap::readRow(int y, Colour* out) const {
    const std::uint8_t* r = row(y);
    switch (format_) {
    case PixelFormat::Rgb24:
        for (int x = 0; x < width_; ++x, r += 3) out[x] = rgb(r[2], r[1], r[0]);
        return;
    case PixelFormat::Rgb32:
        for (int x = 0; x < width_; ++x, r += 4) out[x] = rgb(r[2], r[1], r[0]);
        return;
    case PixelFormat::Indexed8:
        // A table may be shorter than 256 entries, so the stored byte is checked before it is used
        // as an index.
        for (int x = 0; x < width_; ++x) out[x] = r[x] < table_.size() ? table_[r[x]] : kBlack;
        return;
    default:
        for (int x = 0; x < width_; ++x) out[x] = readInside(x, y);
        return;
    }
}

// Checks no bounds: the caller must pass a pixel inside the bitmap. Only the index bits that fit
// are kept, so 17 in a 4-bit format stores 1. The packed formats rewrite a byte shared with
// neighbouring pixels, so threads may divide the work by rows but not within a row.
void Bitmap::setIndexAt(int x, int y, int index) {
    std::uint8_t* r = row(y);
    switch (format_) {
    case PixelFormat::Indexed1: {
        // The leftmost pixel is the highest bit: column 10 lies in byte 1 under mask 0x20.
        const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
        r[x >> 3] = static_cast<std::uint8_t>(index & 1 ? r[x >> 3] | mask : r[x >> 3] & ~mask);
        break;
    }
    case PixelFormat::Indexed4: {
        std::uint8_t& b = r[x >> 1];
        // Even columns take the high half of the byte and odd ones the low half; the other half is
        // preserved.
        b = static_cast<std::uint8_t>((x & 1) ? (b & 0xF0) | (index & 0x0F) : (b & 0x0F) | ((index & 0x0F) << 4));
        break;
    }
    case PixelFormat::Indexed8: r[x] = static_cast<std::uint8_t>(index); break;
    default: break;
    }
}

void Bitmap::setPixel(int x, int y, Colour value) {
    // Resolved before the format is looked at, so each format stores a plain colour: 0x80000005
    // becomes entry 5 of the scheme, white.
    const Colour c = (value & 0x80000000u) ? systemColour(static_cast<int>(value & 0xFFu)) : value & 0x00FFFFFFu;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* r = row(y);
    switch (format_) {
    case PixelFormat::Indexed1:
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed8: setIndexAt(x, y, closestIndex(c)); break;
    case PixelFormat::Rgb555: {
        // Five bits a channel with bit 15 left zero: pure red is 0x7C00, stored as bytes 00 7C.
        const int w = (nearest5(red(c)) << 10) | (nearest5(green(c)) << 5) | nearest5(blue(c));
        r[2 * x] = static_cast<std::uint8_t>(w);
        r[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
        break;
    }
    case PixelFormat::Rgb565: {
        // Green has six bits here, which moves red up by one: pure green is 0x07E0, stored as
        // bytes E0 07.
        const int w = (nearest5(red(c)) << 11) | (nearest6(green(c)) << 5) | nearest5(blue(c));
        r[2 * x] = static_cast<std::uint8_t>(w);
        r[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
        break;
    }
    case PixelFormat::Rgb24:
        r[3 * x] = static_cast<std::uint8_t>(blue(c));
        r[3 * x + 1] = static_cast<std::uint8_t>(green(c));
        r[3 * x + 2] = static_cast<std::uint8_t>(red(c));
        break;
    case PixelFormat::Rgb32:
        r[4 * x] = static_cast<std::uint8_t>(blue(c));
        r[4 * x + 1] = static_cast<std::uint8_t>(green(c));
        r[4 * x + 2] = static_cast<std::uint8_t>(red(c));
        // The fourth byte is no part of the colour: it stays as it was, so a
        // picture whose fourth bytes are all alike keeps them alike, and other
        // programs, which may read them as alpha, see it as it is shown.
        break;
    }
}

} // namespace quorvel
