/*
 * Turns 0xAARRGGBB pixels into a palette and one index byte a pixel. An opaque gray picture is
 * computed here directly; any other goes through libimagequant, repacked as bytes, quantized,
 * remapped, and its palette packed back. The library's handles are held by unique_ptr, so a throw
 * at a later step still frees them.
 */
#include "export/palette.h"

#include "common/error.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>

namespace quorvel {

namespace {

// True for an empty span too, which therefore gets the gray palette and no indices.
bool opaqueGray(std::span<const std::uint32_t> argb) {
    return std::all_of(argb.begin(), argb.end(), [](std::uint32_t c) {
        const std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return (c >> 24) == 0xFF && r == g && g == b;
    });
}

struct LiqFree {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

} // namespace

PalettePicture paletteOf(int width, int height, std::span<const std::uint32_t> argb, int bits) {
    // An index must fit a byte, so bits may be at most 8.
    const unsigned entries = 1u << bits, top = entries - 1;
    PalettePicture made;
    made.palette.assign(entries, 0);
    made.indices.resize(argb.size());
    if (opaqueGray(argb)) {
        made.gray = true;
        for (unsigned i = 0; i < entries; ++i) {
            const std::uint32_t level = i * 255 / top;
            made.palette[i] = 0xFF000000u | level << 16 | level << 8 | level;
        }
        // Red, green and blue are equal here, so the low byte is the level; adding 127 rounds to
        // the nearest entry. With 2 bits, level 100 gives (300 + 127) / 255 = 1, which is gray 85.
        for (std::size_t i = 0; i < argb.size(); ++i)
            made.indices[i] = static_cast<std::uint8_t>(((argb[i] & 0xFF) * top + 127) / 255);
        return made;
    }
    if (argb.empty()) return made;
    std::vector<std::uint8_t> rgba(4 * argb.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        rgba[4 * i] = static_cast<std::uint8_t>(argb[i] >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(argb[i] >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(argb[i]);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(argb[i] >> 24);
    }
    const std::unique_ptr<liq_attr, LiqFree> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), static_cast<int>(std::max(2u, entries))) != LIQ_OK)
        throw Error("Cannot choose the palette", "libimagequant could not start");
    // The image refers to rgba without copying it, so the buffer must outlive the image; being
    // declared earlier, it does.
    const std::unique_ptr<liq_image, LiqFree> image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    if (!image) throw Error("Cannot choose the palette", "libimagequant took no picture of " + std::to_string(width) + " x " + std::to_string(height));
    liq_result* quantized = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &quantized) != LIQ_OK || !quantized)
        throw Error("Cannot choose the palette", "libimagequant found none");
    const std::unique_ptr<liq_result, LiqFree> result(quantized);
    liq_set_dithering_level(result.get(), 1.0f);
    if (liq_write_remapped_image(result.get(), image.get(), made.indices.data(), made.indices.size()) != LIQ_OK)
        throw Error("Cannot choose the palette", "libimagequant could not map the picture");
    // Read after remapping, which may still adjust the palette to the picture; the result owns it,
    // so the entries are copied out.
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count && i < entries; ++i) {
        const liq_color c = palette->entries[i];
        made.palette[i] = static_cast<std::uint32_t>(c.a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
                          static_cast<std::uint32_t>(c.g) << 8 | c.b;
    }
    return made;
}

} // namespace quorvel
