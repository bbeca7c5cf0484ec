// Bitmap: pixels in one of the supported pixel formats, with the read and write
// rules every picture command relies on.
#pragma once

#include "common/colour.h"
#include "common/pixel_memory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel {

enum class PixelFormat { Indexed1, Indexed4, Indexed8, Rgb555, Rgb565, Rgb24, Rgb32 };

int bitsPerPixel(PixelFormat format);
bool hasColourTable(PixelFormat format);
// Entries a table of this format can address (2, 16 or 256; 0 without a table).
int tableCapacity(PixelFormat format);

// Largest picture any loader accepts: beyond this a header's dimensions are
// taken as damage, not as a picture.
inline constexpr std::int64_t kMaxPictureSide = 1 << 16;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 28;
bool pictureSizeAllowed(std::int64_t width, std::int64_t height);
// Throws quorvel::Error when a picture of this size may not be made, saying
// what `picture` ("The zoomed picture") would have been and what the limit is.
void requirePictureSize(const char* picture, std::int64_t width, std::int64_t height);

// The colour that writing a value with bit 31 set stores: the system colour of
// its low byte, black for an index the desktop scheme does not define.
Colour systemColour(int index);

class Bitmap {
public:
    // An empty bitmap (0 x 0), true colour.
    Bitmap() = default;
    // A bitmap sized from empty: every pixel white (for a table format, the
    // table entry closest to white). A table longer than the format can
    // address is cut; a shorter one is kept as it is.
    Bitmap(int width, int height, PixelFormat format = PixelFormat::Rgb24,
           std::vector<Colour> colourTable = {});

    // A bitmap whose pixels are not set: for a command that writes every
    // pixel itself (rows' padding is zero), in a format without a colour
    // table. Same size limit.
    static Bitmap unfilled(int width, int height, PixelFormat format = PixelFormat::Rgb24);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    PixelFormat format() const { return format_; }
    const std::vector<Colour>& colourTable() const { return table_; }

    // The Colour at column x, row y (row 0 at the top), top byte 0; for a table
    // format the colour of the entry (black for an index past the table's end).
    // Outside the bitmap: CLR_INVALID.
    Colour pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
        return readInside(x, y);
    }

    // The Colours of row y (0 <= y < height) into out[0..width), as pixel()
    // reads them, with one format check for the whole row.
    void readRow(int y, Colour* out) const;

    // Bit 31 set: the system colour of the low byte (black for CLR_INVALID).
    // Outside: nothing. Formats that cannot hold the Colour store the closest
    // colour they hold (for a table format, the closest entry). A 32-bit
    // pixel's fourth byte stays as it was.
    void setPixel(int x, int y, Colour value);

    // Storage, for codecs: rows top-down, each `stride()` bytes (a multiple of
    // 4), pixels packed as a BMP row packs them: indices high bits first,
    // 16-bit words little-endian, 24-bit as blue, green, red, 32-bit as blue,
    // green, red and a fourth byte (0 in a new bitmap).
    std::size_t stride() const { return stride_; }
    std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * stride_; }
    const std::uint8_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * stride_; }
    // Table index at (x, y), inside a table format only.
    int indexAt(int x, int y) const;
    void setIndexAt(int x, int y, int index);

    // The table entry closest to c (squared distance, first entry on ties);
    // 0 for an empty table.
    int closestIndex(Colour c) const;

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    Colour readInside(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Rgb24;
    std::vector<Colour> table_;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> pixels_;
};

// 16-bit channel rules: a 5- or 6-bit channel reads as its bits repeated into
// 8 bits, and writing stores the code whose reading is closest.
constexpr int expand5(int code) { return (code << 3) | (code >> 2); }
constexpr int expand6(int code) { return (code << 2) | (code >> 4); }
int nearest5(int value);
int nearest6(int value);

inline Colour Bitmap::readInside(int x, int y) const {
    const std::uint8_t* r = row(y);
    switch (format_) {
    case PixelFormat::Indexed1:
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed8: {
        const auto i = static_cast<std::size_t>(indexAt(x, y));
        return i < table_.size() ? table_[i] : kBlack;
    }
    case PixelFormat::Rgb555: {
        const int w = r[2 * x] | (r[2 * x + 1] << 8);
        return rgb(expand5((w >> 10) & 31), expand5((w >> 5) & 31), expand5(w & 31));
    }
    case PixelFormat::Rgb565: {
        const int w = r[2 * x] | (r[2 * x + 1] << 8);
        return rgb(expand5((w >> 11) & 31), expand6((w >> 5) & 63), expand5(w & 31));
    }
    case PixelFormat::Rgb24:
        return rgb(r[3 * x + 2], r[3 * x + 1], r[3 * x]);
    case PixelFormat::Rgb32:
        return rgb(r[4 * x + 2], r[4 * x + 1], r[4 * x]);
    }
    return CLR_INVALID;
}

inline int Bitmap::indexAt(int x, int y) const {
    const std::uint8_t* r = row(y);
    switch (format_) {
    case PixelFormat::Indexed1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case PixelFormat::Indexed4: return (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
    case PixelFormat::Indexed8: return r[x];
    default: return 0;
    }
}

} // namespace quorvel
