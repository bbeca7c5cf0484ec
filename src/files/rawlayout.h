// Raw pixel dumps in any of the common byte layouts: the formats, a layout's
// text form ("rgb565le:640x480+54/1284") and the decoder to a Bitmap.
#pragma once

#include "files/filebytes.h"
#include "imaging/bitmap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class RawFormat {
    Gray8,
    Gray16le,
    Gray16be,
    Rgb565beBgr, // high byte first, blue in bits 15-11, red in 4-0
    Rgb565le,    // low byte first, red in bits 15-11
    Rgb565be,    // high byte first, red in bits 15-11
    Rgb555le,    // low byte first, bit 15 unused, red in 14-10
    Rgb24,
    Bgr24,
    Rgba32,
    Bgra32,
    Argb32,
    // 24-bit pixels in 32-bit slots, the spare byte ignored (x): the X11
    // depth-24 screen is bgrx32.
    Bgrx32,
    Rgbx32,
    Xrgb32,
    Xbgr32,
};

inline constexpr std::array<RawFormat, 16> kAllRawFormats = {
    RawFormat::Gray8,    RawFormat::Gray16le, RawFormat::Gray16be, RawFormat::Rgb565beBgr,
    RawFormat::Rgb565le, RawFormat::Rgb565be, RawFormat::Rgb555le, RawFormat::Rgb24,
    RawFormat::Bgr24,    RawFormat::Rgba32,   RawFormat::Bgra32,   RawFormat::Argb32,
    RawFormat::Bgrx32,   RawFormat::Rgbx32,   RawFormat::Xrgb32,   RawFormat::Xbgr32};

// "gray8", "rgb565be-bgr", ...: the names the command line and the finder use.
const char* rawFormatName(RawFormat format);
std::optional<RawFormat> rawFormatNamed(std::string_view name);
int rawBytesPerPixel(RawFormat format);

// Pixel (x, y) begins at byte offset + y * stride + x * bytesPerPixel, or
// for bottom-up rows (as BMP and TGA keep them) at offset + (height - 1 - y)
// * stride + x * bytesPerPixel. The last row in the file needs only its
// width * bytesPerPixel bytes: its padding may be cut.
struct RawLayout {
    RawFormat format = RawFormat::Gray8;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t offset = 0;
    std::int64_t stride = 0;
    bool bottomUp = false;

    friend bool operator==(const RawLayout&, const RawLayout&) = default;
};

// "rgb565le:640x480+54/1284": every part written out, and ",bottom-up" after
// it for bottom-up rows.
std::string rawLayoutText(const RawLayout& layout);

// Reads FORMAT:WxH[+OFFSET][/STRIDE][,bottom-up], each number in decimal
// digits alone; the stride defaults to the packed row. nullopt for anything
// else (no range checks here: rawLayoutProblem does them).
std::optional<RawLayout> parseRawLayout(std::string_view text);

// Bytes the layout reads from the file's start: offset, the full rows, and the
// last row without its padding. nullopt when that does not fit in 63 bits.
std::optional<std::int64_t> rawLayoutBytesNeeded(const RawLayout& layout);

// The layout cut to the rows a picture may have (kMaxPictureSide, and
// kMaxPicturePixels in all): the part of a taller dump that is shown.
RawLayout rawLayoutShown(const RawLayout& layout);

// Why the layout cannot be read from `fileLength` bytes (empty when it can):
// a size beyond the picture limit, a negative offset, a stride shorter than
// a row, or a file too short for it.
std::string rawLayoutProblem(const RawLayout& layout, std::uint64_t fileLength);

// The picture, 24-bit. 5- and 6-bit channels widen by repeating their top bits;
// 16-bit gray shows its top 8 bits; alpha is dropped. Throws Error naming
// `path` and the layout when rawLayoutProblem finds one.
Bitmap decodeRawLayout(const std::uint8_t* bytes, std::size_t length, const RawLayout& layout, const std::string& path);

// The Colour of one pixel's bytes (rawBytesPerPixel(format) of them).
Colour decodeRawLayoutPixel(const std::uint8_t* pixel, RawFormat format);

// The bytes of `bitmap` as `format`: `offset` zero bytes, then rows `stride`
// bytes apart (their padding zero), the last row whole. Gray is the rounded
// mean of red, green and blue (16-bit gray repeats it in both bytes); 5- and
// 6-bit channels keep their top bits; alpha is 255 and a spare byte 0. The layout must hold the
// bitmap's width (Error otherwise).
std::vector<std::uint8_t> encodeRawLayout(const Bitmap& bitmap, RawFormat format, std::int64_t offset, std::int64_t stride);

// Files larger than this are refused before any memory is taken.
inline constexpr std::uint64_t kMaxRawLayoutFileBytes = std::uint64_t{1} << 31;
// The file mapped for reading (only what is looked at is read), or Error
// naming it when it cannot be read or is too large.
std::shared_ptr<const MappedFile> readRawLayoutFile(const std::string& path);

} // namespace quorvel
