// The byte layouts that display libraries draw from, each packed by one pure
// function, and each decoded back by the library's own drawing loop for the
// self-check.
#pragma once

#include "export/threshold.h"
#include "imaging/alpha.h"
#include "imaging/bitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class DisplayLayout { Gray8, MonoMsb, MonoLsb, MonoPages, Rgb565, Gray4, Gray2, Argb8888, Rgb565A8, A8, I2, I4, I8 };

struct DisplayLayoutInfo {
    DisplayLayout layout;
    const char* name;        // as quorvel-cli takes it: "mono-msb"
    const char* rule;        // the drawing rule the self-check decodes by: "drawBitmap"
    const char* description; // what the bytes hold
    const char* fits;        // the calls and formats that take the bytes as they are
    bool oneBit;
};

inline constexpr std::array<DisplayLayoutInfo, 13> kDisplayLayouts = {{
    {DisplayLayout::Gray8, "gray8", "drawGrayscaleBitmap", "one gray level a byte, rows top-down, no padding",
     "Adafruit GFX drawGrayscaleBitmap, LVGL L8", false},
    {DisplayLayout::MonoMsb, "mono-msb", "drawBitmap",
     "1 bit a pixel, rows padded to whole bytes, leftmost pixel in bit 7, set bit = lit",
     "Adafruit GFX drawBitmap, u8g2 drawBitmap, LVGL I1", true},
    {DisplayLayout::MonoLsb, "mono-lsb", "drawXBitmap",
     "1 bit a pixel, rows padded to whole bytes, leftmost pixel in bit 0, set bit = lit",
     "XBM, Adafruit GFX drawXBitmap, u8g2 drawXBMP", true},
    {DisplayLayout::MonoPages, "mono-pages", "SSD1306 page memory",
     "1 bit a pixel in vertical bytes: byte (page, x) holds rows 8 * page to 8 * page + 7, top row in bit 0",
     "SSD1306 and SH1106 page memory", true},
    {DisplayLayout::Rgb565, "rgb565", "drawRGBBitmap",
     "one 16-bit value a pixel, red in bits 15-11, green 10-5, blue 4-0, rows top-down",
     "Adafruit GFX drawRGBBitmap, TFT_eSPI pushImage, LVGL RGB565", false},
    {DisplayLayout::Gray4, "gray4", "SSD1322 display memory",
     "4 bits a pixel, two a byte, the left one in the high nibble, rows padded to whole bytes, 15 = white",
     "SSD1322 and SSD1327 display memory (16 gray levels)", false},
    {DisplayLayout::Gray2, "gray2", "2-bit gray memory",
     "2 bits a pixel, four a byte, the leftmost in the top bits, rows padded to whole bytes, 3 = white",
     "4-level gray display memory", false},
    {DisplayLayout::Argb8888, "argb8888", "LVGL ARGB8888",
     "4 bytes a pixel: blue, green, red, alpha (255 opaque), rows top-down", "LVGL ARGB8888", false},
    {DisplayLayout::Rgb565A8, "rgb565a8", "LVGL RGB565A8",
     "the 16-bit 5-6-5 value of every pixel, low byte first, then one alpha byte a pixel", "LVGL RGB565A8", false},
    {DisplayLayout::A8, "a8", "LVGL A8", "one alpha byte a pixel (255 opaque), rows top-down",
     "LVGL A8 (drawn in the image's recolour)", false},
    {DisplayLayout::I2, "i2", "LVGL I2",
     "2 bits a pixel indexing a palette of 4 colours, four a byte, the leftmost in the top bits, rows padded to whole bytes",
     "LVGL I2 (the palette before the indices)", false},
    {DisplayLayout::I4, "i4", "LVGL I4",
     "4 bits a pixel indexing a palette of 16 colours, two a byte, the left one in the high nibble, rows padded to whole "
     "bytes",
     "LVGL I4 (the palette before the indices)", false},
    {DisplayLayout::I8, "i8", "LVGL I8", "one byte a pixel indexing a palette of 256 colours, rows top-down",
     "LVGL I8 (the palette before the indices)", false},
}};

// LVGL's indexed formats: bits an index (0 for the other layouts).
constexpr int indexBits(DisplayLayout layout) {
    return layout == DisplayLayout::I2 ? 2 : layout == DisplayLayout::I4 ? 4 : layout == DisplayLayout::I8 ? 8 : 0;
}

// The layouts that hold each pixel's alpha (the indexed ones in their
// palette's colours): made from a source with alpha (displaySourceWithAlpha).
constexpr bool keepsAlpha(DisplayLayout layout) {
    return layout == DisplayLayout::Argb8888 || layout == DisplayLayout::Rgb565A8 || layout == DisplayLayout::A8 ||
           indexBits(layout) != 0;
}

const DisplayLayoutInfo& layoutInfo(DisplayLayout layout);
std::optional<DisplayLayout> displayLayoutNamed(std::string_view name);

// A picture made ready for every layout: its GrayOf levels and its colours
// as RGB565, both rows top-down, and the histogram of the levels.
struct DisplaySource {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> gray;
    std::vector<std::uint16_t> rgb565;
    std::array<std::int32_t, 256> histogram{};
    // Made with alpha only: the colours as 0xAARRGGBB, not laid over
    // anything (rgb565 then holds their 5-6-5), and no gray levels.
    std::vector<std::uint32_t> argb;
};

// The picture's levels, colours and histogram, its levels read by rows.
DisplaySource displaySourceOf(const Bitmap& picture);
// A source for the layouts with alpha and for rgb565 with a mask: the
// colours and alpha as they are (an opaque picture: alpha 255).
DisplaySource displaySourceWithAlpha(const PixelsWithAlpha& pixels);

// 5-6-5 of a colour: each channel's top bits.
constexpr std::uint16_t rgb565Of(Colour c) {
    return static_cast<std::uint16_t>(((red(c) >> 3) << 11) | ((green(c) >> 2) << 5) | (blue(c) >> 3));
}
constexpr std::uint16_t swappedBytes(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }

// The bytes of a layout. rgb565 keeps each 16-bit value low byte first, as it
// lies in a little-endian controller's memory and in LVGL's data.
struct PackedLayout {
    std::vector<std::uint8_t> bytes;
    std::string description;
};

// The number of bytes a layout takes for a width x height picture.
std::size_t layoutByteCount(DisplayLayout layout, int width, int height);

// How a picture is made into a layout.
struct DisplayExportOptions {
    DisplayLayout layout = DisplayLayout::MonoMsb;
    std::optional<int> threshold = 128; // 0 .. 256; nothing: Otsu's threshold
    Dither dither = Dither::None;
    bool invert = false;
    bool swapBytes = false;
    bool mask = false; // rgb565: Adafruit GFX's 1-bit mask beside the colours (a source with alpha)
};

// A layout made: the bytes, and the picture they are meant to show (the lit
// pixels, or the levels or 565 colours of the source, which must outlive it).
struct DisplayExport {
    DisplayLayout layout = DisplayLayout::MonoMsb;
    int width = 0;
    int height = 0;
    int threshold = 128; // the threshold used (Otsu's when asked for)
    bool automatic = false;
    Dither dither = Dither::None;
    bool invert = false;
    bool swapBytes = false;
    PackedLayout packed;
    LitPicture meantLit;
    std::span<const std::uint8_t> meantGray;
    std::vector<std::uint8_t> meantFewerGrays; // gray4, gray2: the rounded levels, widened
    std::span<const std::uint16_t> meantColours;
    bool mask = false;
    std::vector<std::uint8_t> maskBytes;    // rgb565 with a mask: the mask's mono-msb rows
    std::vector<std::uint32_t> meantPixels; // the layouts with alpha, and rgb565 with a mask: as their decoders give them
    std::vector<std::uint32_t> palette;     // the indexed layouts: 0xAARRGGBB, 2^bits entries
    bool grayPalette = false;               // the palette is gray levels spaced evenly
};

// Throws Error for a layout the source was not made for: alpha from a source
// without it, gray levels from one with alpha only.
DisplayExport exportForDisplay(const DisplaySource& source, const DisplayExportOptions& options);
// The export reads the source's levels and colours: a temporary source would leave it none.
DisplayExport exportForDisplay(DisplaySource&& source, const DisplayExportOptions& options) = delete;

// The self-check: the bytes decoded by the layout's drawing rule against the
// picture meant.
struct DisplayCheck {
    bool identical = true;
    int x = 0, y = 0;         // the first differing pixel in reading order
    std::string meant, drawn; // its values: "lit", "dark", "level 12", "0x07E0"
    std::string rule;
};
// What the layout's drawing rule makes of `bytes`: the member of the layout's
// kind filled; nothing when the bytes are not the layout's count.
struct DrawnPicture {
    bool complete = false;
    LitPicture lit;
    std::vector<std::uint8_t> gray;
    std::vector<std::uint16_t> colours;
    std::vector<std::uint32_t> pixels; // the layouts with alpha, and rgb565 with a mask
};
DrawnPicture drawnPicture(const DisplayExport& made, std::span<const std::uint8_t> bytes);
DisplayCheck checkDrawn(const DisplayExport& made, const DrawnPicture& drawn, std::size_t bytesRead);
DisplayCheck checkDisplayExport(const DisplayExport& made);
DisplayCheck checkDisplayExport(const DisplayExport& made, std::span<const std::uint8_t> bytes);
// "check: identical under drawBitmap", or "check: pixel (x, y) is meant lit,
// drawBitmap draws it dark".
std::string checkText(const DisplayCheck& check);

} // namespace quorvel
