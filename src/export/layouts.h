// The byte layouts that display libraries draw from, each packed by one pure
// function, and each decoded back by the library's own drawing loop for the
// self-check.
#pragma once

#include "export/threshold.h"
#include "imaging/bitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class DisplayLayout { Gray8, MonoMsb, MonoLsb, MonoPages, Rgb565, Gray4, Gray2 };

struct DisplayLayoutInfo {
    DisplayLayout layout;
    const char* name;        // as quorvel-cli takes it: "mono-msb"
    const char* rule;        // the drawing rule the self-check decodes by: "drawBitmap"
    const char* description; // what the bytes hold
    const char* fits;        // the calls and formats that take the bytes as they are
    bool oneBit;
};

inline constexpr std::array<DisplayLayoutInfo, 7> kDisplayLayouts = {{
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
}};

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
};

// The picture's levels, colours and histogram, its levels read by rows.
DisplaySource displaySourceOf(const Bitmap& picture);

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
};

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
};
DrawnPicture drawnPicture(const DisplayExport& made, std::span<const std::uint8_t> bytes);
DisplayCheck checkDrawn(const DisplayExport& made, const DrawnPicture& drawn, std::size_t bytesRead);
DisplayCheck checkDisplayExport(const DisplayExport& made);
DisplayCheck checkDisplayExport(const DisplayExport& made, std::span<const std::uint8_t> bytes);
// "check: identical under drawBitmap", or "check: pixel (x, y) is meant lit,
// drawBitmap draws it dark".
std::string checkText(const DisplayCheck& check);

} // namespace quorvel
