/*
 * Turns a picture into the bytes a display library reads, and tells whether those bytes draw the
 * picture meant. A DisplaySource carries gray levels, 565 colours or ARGB pixels; exportForDisplay
 * checks that it has what the layout needs, packs it and keeps the meant pixels beside the packed
 * bytes. drawnPicture decodes bytes by loops written apart from the packers, and checkDrawn finds
 * the first pixel where decoded and meant values differ. A layout's bit order, stride and pixel
 * form are thus stated on both sides, and a change to one side alone shows up as a failed check.
 */
#include "export/layouts.h"

#include "common/error.h"
#include "common/parallel.h"
#include "export/palette.h"

#include "imaging/histogram.h"

#include <algorithm>
#include <cstdio>

namespace quorvel {

// The enumerator's value is the index, so kDisplayLayouts must keep its rows in the order of the
// enumerators.
const DisplayLayoutInfo& layoutInfo(DisplayLayout layout) { return kDisplayLayouts[static_cast<std::size_t>(layout)]; }

// The match is exact, case included; an unknown name gives nothing rather than an error.
std::optional<DisplayLayout> displayLayoutNamed(std::string_view name) {
    for (const DisplayLayoutInfo& info : kDisplayLayouts)
        if (name == info.name) return info.layout;
    return std::nullopt;
}

// Fills gray, histogram and rgb565 but leaves argb empty, which is how exportForDisplay knows that
// this source has no alpha to offer.
DisplaySource displaySourceOf(const Bitmap& picture) {
    DisplaySource source;
    source.width = picture.width();
    source.height = picture.height();
    const std::size_t count = static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height);
    source.gray.resize(count);
    source.histogram = grayLevelsByRows(picture, source.gray.data());
    source.rgb565.resize(count);
    // The row buffer belongs to one chunk and each row writes only its own stretch of rgb565, so
    // chunks can run side by side without a lock.
    forEachChunk(source.height, 1, [&](std::int64_t first, std::int64_t end) {
        std::vector<Colour> row(static_cast<std::size_t>(source.width));
        for (auto y = static_cast<int>(first); y < end; ++y) {
            picture.readRow(y, row.data());
            std::uint16_t* out = source.rgb565.data() + static_cast<std::size_t>(y) * source.width;
            for (int x = 0; x < source.width; ++x) out[x] = rgb565Of(row[static_cast<std::size_t>(x)]);
        }
    });
    return source;
}

namespace {

// `alpha` must not exceed 255, as it is shifted to the top byte unmasked. Red 0x12, green 0x34 and
// blue 0x56 with alpha 255 give 0xFF123456.
std::uint32_t argbOf(Colour c, unsigned alpha) {
    return alpha << 24 | static_cast<std::uint32_t>(red(c)) << 16 | static_cast<std::uint32_t>(green(c)) << 8 |
           static_cast<std::uint32_t>(blue(c));
}
// Keeps the top 5, 6 and 5 bits of red, green and blue, cutting the rest without rounding, and
// ignores alpha. 0xFF123456 gives red 2, green 13 and blue 10, packed as 0x11AA.
std::uint16_t rgb565OfArgb(std::uint32_t argb) {
    return static_cast<std::uint16_t>(((argb >> 19) & 0x1F) << 11 | ((argb >> 10) & 0x3F) << 5 | ((argb >> 3) & 0x1F));
}

} // namespace

// Fills argb and rgb565 and leaves gray empty, so exportForDisplay refuses the gray and mono
// layouts for a source made here.
DisplaySource displaySourceWithAlpha(const PixelsWithAlpha& pixels) {
    DisplaySource source;
    source.width = pixels.colours.width();
    source.height = pixels.colours.height();
    const std::size_t count = static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height);
    source.argb.resize(count);
    source.rgb565.resize(count);
    std::vector<Colour> row(static_cast<std::size_t>(source.width));
    for (int y = 0; y < source.height; ++y) {
        pixels.colours.readRow(y, row.data());
        const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width);
        for (int x = 0; x < source.width; ++x) {
            const std::size_t i = start + static_cast<std::size_t>(x);
            // The alpha plane is indexed only when the picture is not opaque; it then needs one
            // entry a pixel, in row order.
            source.argb[i] = argbOf(row[static_cast<std::size_t>(x)], pixels.opaque() ? 255u : pixels.alpha[i]);
            source.rgb565[i] = rgb565Of(row[static_cast<std::size_t>(x)]);
        }
    }
    return source;
}

namespace {

// Rounds up so that a partly filled byte is counted: a width of 10 takes 2 bytes.
std::size_t rowBytes(int width) { return (static_cast<std::size_t>(width) + 7) / 8; }
// A page is eight rows high, and a partial one counts whole: a height of 20 takes 3 pages.
std::size_t pages(int height) { return (static_cast<std::size_t>(height) + 7) / 8; }
std::size_t pixelCount(int width, int height) { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

// Serves both 1-bit row layouts; only the shift differs. With just the leftmost of eight pixels
// lit the byte is 0x80 when `leftmostHigh`, otherwise 0x01. The `lit` values must be 0 or 1, since
// they are shifted in unmasked and a larger one would spill into a neighbour's bit.
PackedLayout packRows(const LitPicture& picture, bool leftmostHigh) {
    const std::size_t stride = rowBytes(picture.width);
    PackedLayout packed{std::vector<std::uint8_t>(stride * static_cast<std::size_t>(picture.height), 0),
                        layoutInfo(leftmostHigh ? DisplayLayout::MonoMsb : DisplayLayout::MonoLsb).description};
    forEachChunk(picture.height, 1, [&](std::int64_t first, std::int64_t end) {
        for (auto y = static_cast<int>(first); y < end; ++y) {
            const std::uint8_t* in = picture.lit.data() + static_cast<std::size_t>(y) * picture.width;
            std::uint8_t* out = packed.bytes.data() + static_cast<std::size_t>(y) * stride;
            // Eight pixels a byte; the last byte of a row takes what remains.
            for (std::size_t k = 0; k < stride; ++k) {
                const std::uint8_t* eight = in + 8 * k;
                // At width 10 the second byte takes min(8, 10 - 8) = 2 pixels and its other six
                // bits stay 0. Without the limit the loop would read pixels of the next row, and
                // past the end of the picture on the last.
                const int count = std::min(8, picture.width - static_cast<int>(8 * k));
                unsigned byte = 0;
                for (int i = 0; i < count; ++i) byte |= static_cast<unsigned>(eight[i]) << (leftmostHigh ? 7 - i : i);
                out[k] = static_cast<std::uint8_t>(byte);
            }
        }
    });
    return packed;
}

} // namespace

// The exact length drawnPicture demands of the bytes it decodes. It covers the pixels alone: a
// palette or a mask is not counted.
std::size_t layoutByteCount(DisplayLayout layout, int width, int height) {
    switch (layout) {
    case DisplayLayout::Gray8: return pixelCount(width, height);
    case DisplayLayout::MonoMsb:
    case DisplayLayout::MonoLsb: return rowBytes(width) * static_cast<std::size_t>(height);
    case DisplayLayout::MonoPages: return static_cast<std::size_t>(width) * pages(height);
    case DisplayLayout::Rgb565: return 2 * pixelCount(width, height);
    // The rounding is done for each row, not for the whole picture, because a row starts on a
    // fresh byte. Five pixels take 3 bytes here and 2 in Gray2.
    case DisplayLayout::Gray4: return (static_cast<std::size_t>(width) + 1) / 2 * static_cast<std::size_t>(height);
    case DisplayLayout::Gray2: return (static_cast<std::size_t>(width) + 3) / 4 * static_cast<std::size_t>(height);
    case DisplayLayout::Argb8888: return 4 * pixelCount(width, height);
    // Two bytes of colour and one of alpha a pixel, the alpha standing in a plane of its own after
    // the colours.
    case DisplayLayout::Rgb565A8: return 3 * pixelCount(width, height);
    case DisplayLayout::A8: return pixelCount(width, height);
    case DisplayLayout::I2:
    case DisplayLayout::I4:
    case DisplayLayout::I8:
        // Bits are rounded up to whole bytes a row: five pixels of 2 bits are 10 bits, so 2 bytes.
        // packIndices and drawnByLvglIndexed compute the same stride.
        return (static_cast<std::size_t>(width) * static_cast<std::size_t>(indexBits(layout)) + 7) / 8 *
               static_cast<std::size_t>(height);
    }
    // Reached only by a value that is none of the enumerators listed above.
    return 0;
}

namespace {

// `gray` must hold at least width * height levels; anything after them is left out.
PackedLayout packGray8(int width, int height, std::span<const std::uint8_t> gray) {
    return {std::vector<std::uint8_t>(gray.begin(), gray.begin() + static_cast<std::ptrdiff_t>(pixelCount(width, height))),
            layoutInfo(DisplayLayout::Gray8).description};
}

// `bits` 4 or 2: each level rounded to the nearest of 2^bits, packed from the
// top bits of each byte; `shown` gets the rounded levels widened back to
// 0 .. 255, as the panel shows them.
PackedLayout packFewerGrays(int width, int height, std::span<const std::uint8_t> gray, int bits,
                            std::vector<std::uint8_t>& shown) {
    // For 4 bits `top` is 15 with two pixels a byte, for 2 bits it is 3 with four. Other depths
    // would also be labelled Gray2 below.
    const unsigned top = (1u << bits) - 1, perByte = 8u / static_cast<unsigned>(bits);
    const std::size_t stride = (static_cast<std::size_t>(width) + perByte - 1) / perByte;
    PackedLayout packed{std::vector<std::uint8_t>(stride * static_cast<std::size_t>(height), 0),
                        layoutInfo(bits == 4 ? DisplayLayout::Gray4 : DisplayLayout::Gray2).description};
    shown.resize(pixelCount(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            // Adding 127 before the division rounds to the nearest level instead of down. Gray 100
            // at 4 bits is (1500 + 127) / 255 = 6.
            const unsigned level = (gray[i] * top + 127) / 255;
            // 255 / top is exact for both depths (17 and 85), so level 6 of 15 becomes 102.
            // drawnFromGrayMemory widens by the same formula, which lets the check compare for
            // equality.
            shown[i] = static_cast<std::uint8_t>(level * 255 / top);
            // The leftmost pixel sits highest: shifts run 4, 0 at 4 bits and 6, 4, 2, 0 at 2 bits.
            const unsigned shift = static_cast<unsigned>(bits) * (perByte - 1 - static_cast<unsigned>(x) % perByte);
            std::uint8_t& byte = packed.bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) / perByte];
            // Pixels are merged by OR, which relies on the bytes having started at zero.
            byte = static_cast<std::uint8_t>(byte | level << shift);
        }
    return packed;
}

PackedLayout packMonoMsb(const LitPicture& picture) { return packRows(picture, true); }
PackedLayout packMonoLsb(const LitPicture& picture) { return packRows(picture, false); }

// A byte holds a column of eight pixels with the topmost in bit 0. In a picture 128 wide, pixel
// (3, 10) goes to byte 3 + 1 * 128 = 131, bit 2.
PackedLayout packMonoPages(const LitPicture& picture) {
    const std::size_t width = static_cast<std::size_t>(picture.width);
    PackedLayout packed{std::vector<std::uint8_t>(width * pages(picture.height), 0),
                        layoutInfo(DisplayLayout::MonoPages).description};
    // Each run owns whole pages, so the eight rows of a page meet in one run.
    forEachChunk(static_cast<std::int64_t>(pages(picture.height)), 1, [&](std::int64_t first, std::int64_t end) {
        // The last page may be short: 20 rows make 3 pages, and 8 * 3 = 24 is cut to 20. The bits
        // for the absent rows stay 0.
        const int lastRow = static_cast<int>(std::min<std::int64_t>(8 * end, picture.height));
        for (auto y = static_cast<int>(8 * first); y < lastRow; ++y) {
            const std::uint8_t* in = picture.lit.data() + static_cast<std::size_t>(y) * width;
            std::uint8_t* out = packed.bytes.data() + static_cast<std::size_t>(y / 8) * width;
            const int bit = y & 7;
            for (std::size_t x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(out[x] | (in[x] << bit));
        }
    });
    return packed;
}

// With `swapBytes` each value has its two bytes exchanged, for controllers fed high byte first.
PackedLayout packRgb565(int width, int height, std::span<const std::uint16_t> colours, bool swapBytes) {
    const std::size_t count = pixelCount(width, height);
    PackedLayout packed{std::vector<std::uint8_t>(2 * count), layoutInfo(DisplayLayout::Rgb565).description};
    // Appended to the text, so the description tells the two byte orders apart.
    if (swapBytes) packed.description += ", bytes swapped";
    std::uint8_t* out = packed.bytes.data();
    // The high byte's place within the pair. 0xF800 is written 00 F8 by default and F8 00 when
    // swapped.
    const int high = swapBytes ? 0 : 1;
    forEachChunk(height, 1, [&](std::int64_t first, std::int64_t end) {
        const std::size_t to = static_cast<std::size_t>(end) * static_cast<std::size_t>(width);
        for (std::size_t i = static_cast<std::size_t>(first) * static_cast<std::size_t>(width); i < to; ++i) {
            out[2 * i + high] = static_cast<std::uint8_t>(colours[i] >> 8);
            out[2 * i + 1 - high] = static_cast<std::uint8_t>(colours[i] & 0xFF);
        }
    });
    return packed;
}

// Shifts, not a memory copy, fix the order as blue, green, red, alpha whatever the host's byte
// order. 0xFF123456 becomes 56 34 12 FF.
PackedLayout packArgb8888(std::span<const std::uint32_t> argb) {
    PackedLayout packed{std::vector<std::uint8_t>(4 * argb.size()), layoutInfo(DisplayLayout::Argb8888).description};
    for (std::size_t i = 0; i < argb.size(); ++i)
        for (unsigned k = 0; k < 4; ++k) packed.bytes[4 * i + k] = static_cast<std::uint8_t>(argb[i] >> (8 * k));
    return packed;
}

// Writes all the colour pairs, low byte first, then the alpha plane from offset 2 * count. For
// four pixels the colours fill bytes 0 to 7 and the alphas 8 to 11.
PackedLayout packRgb565A8(std::span<const std::uint32_t> argb) {
    const std::size_t count = argb.size();
    PackedLayout packed{std::vector<std::uint8_t>(3 * count), layoutInfo(DisplayLayout::Rgb565A8).description};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t value = rgb565OfArgb(argb[i]);
        packed.bytes[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
        packed.bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
        packed.bytes[2 * count + i] = static_cast<std::uint8_t>(argb[i] >> 24);
    }
    return packed;
}

// Keeps the alpha alone; the colour of a pixel does not reach the output.
PackedLayout packA8(std::span<const std::uint32_t> argb) {
    PackedLayout packed{std::vector<std::uint8_t>(argb.size()), layoutInfo(DisplayLayout::A8).description};
    for (std::size_t i = 0; i < argb.size(); ++i) packed.bytes[i] = static_cast<std::uint8_t>(argb[i] >> 24);
    return packed;
}

// A pixel is drawn from alpha 128 up, so 127 is left out. exportForDisplay repeats this limit when
// it fills meantPixels, and the two must stay equal or the check fails. The bits are packed
// leftmost high because drawnByDrawBitmap reads the mask.
std::vector<std::uint8_t> packAlphaMask(int width, int height, std::span<const std::uint32_t> argb) {
    LitPicture opaque{width, height, std::vector<std::uint8_t>(pixelCount(width, height))};
    for (std::size_t i = 0; i < opaque.lit.size(); ++i) opaque.lit[i] = (argb[i] >> 24) >= 128 ? 1 : 0;
    return packRows(opaque, true).bytes;
}

// Each index must be below 2^bits, as a larger one would overwrite its left neighbour's bits. At 4
// bits the indices 3 and 10 pack to 0x3A; at 8 bits the shift is 0 and a byte holds one index.
PackedLayout packIndices(DisplayLayout layout, int width, int height, std::span<const std::uint8_t> indices) {
    const unsigned bits = static_cast<unsigned>(indexBits(layout)), perByte = 8 / bits;
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 7) / 8;
    PackedLayout packed{std::vector<std::uint8_t>(stride * static_cast<std::size_t>(height), 0), layoutInfo(layout).description};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned shift = bits * (perByte - 1 - static_cast<unsigned>(x) % perByte);
            std::uint8_t& byte = packed.bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) / perByte];
            byte = static_cast<std::uint8_t>(byte | indices[static_cast<std::size_t>(y) * width + x] << shift);
        }
    return packed;
}

// What each library draws from the bytes, by its own loop: lit pixels for
// the 1-bit layouts, gray levels, or the 565 colour each pixel is sent
// (after the controller's swap for swapped bytes).
// The decoders follow each library's loop: a byte is fetched at every eighth
// column of a row (j * byteWidth + i / 8) and shifted once a column after.
LitPicture drawnByDrawBitmap(std::span<const std::uint8_t> bytes, int width, int height) {
    LitPicture drawn{width, height, std::vector<std::uint8_t>(pixelCount(width, height), 0)};
    const std::size_t byteWidth = rowBytes(width);
    for (int j = 0; j < height; ++j) {
        std::uint8_t b = 0;
        for (int i = 0; i < width; ++i) {
            // Column 0 fetches too, so a row never sees the padding bits left over from the row
            // above.
            if (i & 7) b = static_cast<std::uint8_t>(b << 1);
            else b = bytes[static_cast<std::size_t>(j) * byteWidth + static_cast<std::size_t>(i / 8)];
            // The shifts bring the current pixel to bit 7, so one mask serves all eight columns.
            if (b & 0x80) drawn.lit[static_cast<std::size_t>(j) * width + i] = 1;
        }
    }
    return drawn;
}

// The mirror of drawnByDrawBitmap: the leftmost pixel is in bit 0, so the byte moves right and the
// low bit is tested.
LitPicture drawnByDrawXBitmap(std::span<const std::uint8_t> bytes, int width, int height) {
    LitPicture drawn{width, height, std::vector<std::uint8_t>(pixelCount(width, height), 0)};
    const std::size_t byteWidth = rowBytes(width);
    for (int j = 0; j < height; ++j) {
        std::uint8_t b = 0;
        for (int i = 0; i < width; ++i) {
            if (i & 7) b = static_cast<std::uint8_t>(b >> 1);
            else b = bytes[static_cast<std::size_t>(j) * byteWidth + static_cast<std::size_t>(i / 8)];
            if (b & 0x01) drawn.lit[static_cast<std::size_t>(j) * width + i] = 1;
        }
    }
    return drawn;
}

// The controller's buffer as its drawPixel addresses it: buffer[x + (y / 8) * WIDTH], bit y & 7.
LitPicture drawnFromPageMemory(std::span<const std::uint8_t> bytes, int width, int height) {
    LitPicture drawn{width, height, std::vector<std::uint8_t>(pixelCount(width, height), 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bytes[static_cast<std::size_t>(x) + static_cast<std::size_t>(y / 8) * width] & (1 << (y & 7)))
                drawn.lit[static_cast<std::size_t>(y) * width + x] = 1;
    return drawn;
}

// The index is the same on both sides, so the levels come back unchanged in row order.
std::vector<std::uint8_t> drawnByDrawGrayscaleBitmap(std::span<const std::uint8_t> bytes, int width, int height) {
    std::vector<std::uint8_t> drawn(pixelCount(width, height));
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            drawn[static_cast<std::size_t>(j) * width + i] = bytes[static_cast<std::size_t>(j) * width + i];
    return drawn;
}

// A 4- or 2-bit display memory read as its controller scans it, each level
// widened to 0 .. 255 (times 17 or 85).
std::vector<std::uint8_t> drawnFromGrayMemory(std::span<const std::uint8_t> bytes, int width, int height, int bits) {
    const unsigned top = (1u << bits) - 1, perByte = 8u / static_cast<unsigned>(bits);
    const std::size_t stride = (static_cast<std::size_t>(width) + perByte - 1) / perByte;
    std::vector<std::uint8_t> drawn(pixelCount(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned byte = bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) / perByte];
            const unsigned shift = static_cast<unsigned>(bits) * (perByte - 1 - static_cast<unsigned>(x) % perByte);
            // Undoes packFewerGrays: at 4 bits the byte 0x6F gives 6 and 15, widened to 102 and
            // 255.
            drawn[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(((byte >> shift) & top) * 255 / top);
        }
    return drawn;
}

// Each pair is read low byte first whatever the order it was written in. Swapped bytes F8 00 read
// as 0x00F8, and the exchange brings back 0xF800, so the result compares directly with the source
// colours.
std::vector<std::uint16_t> drawnByDrawRGBBitmap(std::span<const std::uint8_t> bytes, int width, int height,
                                                bool swappedBytesSent) {
    std::vector<std::uint16_t> drawn(pixelCount(width, height));
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        const auto value = static_cast<std::uint16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
        drawn[k] = swappedBytesSent ? swappedBytes(value) : value;
    }
    return drawn;
}

// The meaning of a result word depends on the layout: full ARGB for Argb8888, alpha above a 565
// colour for Rgb565A8, alpha alone for A8. exportForDisplay builds meantPixels in the same three
// forms.
std::vector<std::uint32_t> drawnByLvglWithAlpha(DisplayLayout layout, std::span<const std::uint8_t> bytes, int width,
                                                int height) {
    const std::size_t count = pixelCount(width, height);
    std::vector<std::uint32_t> drawn(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (layout == DisplayLayout::Argb8888) // lv_color32_t: blue, green, red, alpha
            drawn[i] = static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24 | static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                       static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 | bytes[4 * i];
        else if (layout == DisplayLayout::Rgb565A8) // the alpha plane starts after h rows of the 565 stride
            drawn[i] = static_cast<std::uint32_t>(bytes[2 * count + i]) << 16 |
                       static_cast<std::uint32_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        else drawn[i] = bytes[i];
    }
    return drawn;
}

// `palette` must have 2^bits entries, since the bytes can hold any index of that width and the
// lookup has no test of its own; drawnPicture checks the size first.
std::vector<std::uint32_t> drawnByLvglIndexed(std::span<const std::uint8_t> bytes, std::span<const std::uint32_t> palette,
                                              int width, int height, int bits) {
    // Each row from its own first byte; the shift falls by `bits` a pixel
    // and moves to the next byte below zero.
    const std::size_t stride = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
    const unsigned mask = (1u << bits) - 1;
    std::vector<std::uint32_t> drawn(pixelCount(width, height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = bytes.data() + static_cast<std::size_t>(y) * stride;
        int shift = 8 - bits;
        for (int x = 0; x < width; ++x) {
            drawn[static_cast<std::size_t>(y) * width + x] = palette[(*in >> shift) & mask];
            shift -= bits;
            // At 4 bits the shift goes 4, 0, then -4, which resets it to 4 on the next byte. After
            // a row's last pixel `in` may stand past that row, but it is not read again before the
            // next row sets it anew.
            if (shift < 0) {
                shift = 8 - bits;
                ++in;
            }
        }
    }
    return drawn;
}

// Bit 16 marks a pixel as drawn, so drawn black (0x10000) differs from a pixel left alone (0). The
// colour stored under an undrawn pixel is dropped and cannot cause a difference.
std::vector<std::uint32_t> drawnByDrawRGBBitmapMasked(std::span<const std::uint8_t> bytes,
                                                      std::span<const std::uint8_t> mask, int width, int height,
                                                      bool swappedBytesSent) {
    const std::vector<std::uint16_t> colours = drawnByDrawRGBBitmap(bytes, width, height, swappedBytesSent);
    // The mask's bytes are read as drawBitmap reads its bitmap.
    const LitPicture drawnWhere = drawnByDrawBitmap(mask, width, height);
    std::vector<std::uint32_t> drawn(colours.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) drawn[i] = drawnWhere.lit[i] ? 0x10000u | colours[i] : 0;
    return drawn;
}
} // namespace

// Packs `source` for one layout and records what the bytes are meant to show, in the field
// checkDrawn reads for that layout. Throws Error, before any packing, when the source lacks the
// data needed or a mask is asked for without rgb565.
DisplayExport exportForDisplay(const DisplaySource& source, const DisplayExportOptions& options) {
    // Plain rgb565 needs no alpha; with a mask it does, because the mask is made from it.
    const bool withAlpha = keepsAlpha(options.layout) || (options.layout == DisplayLayout::Rgb565 && options.mask);
    if (withAlpha && source.argb.empty())
        throw Error(std::string(layoutInfo(options.layout).name) + (options.mask ? " with a mask" : "") +
                    " needs the picture's alpha, and this source was made without it");
    // Both ways of making a source fill rgb565, so its size is the pixel count the gray levels
    // must match. A source made with alpha has none and stops here for gray and mono layouts.
    if (!withAlpha && options.layout != DisplayLayout::Rgb565 && source.gray.size() != source.rgb565.size())
        throw Error(std::string(layoutInfo(options.layout).name) + " needs the picture's gray levels");
    if (options.mask && options.layout != DisplayLayout::Rgb565) throw Error("A mask goes with rgb565 colours");
    DisplayExport made;
    made.layout = options.layout;
    made.width = source.width;
    made.height = source.height;
    made.swapBytes = options.swapBytes;
    made.automatic = !options.threshold;
    made.dither = options.dither;
    made.invert = options.invert;
    // A given threshold is held to 0 .. 256, so 300 becomes 256, one above the highest 8-bit
    // level. The value is set for every layout, but the switch below uses it only for the mono
    // ones.
    made.threshold = options.threshold ? std::clamp(*options.threshold, 0, 256) : otsuThreshold(source.histogram);
    // A new layout needs a case here and in layoutByteCount, drawnPicture and checkDrawn, with the
    // same meant and drawn fields paired.
    switch (options.layout) {
    case DisplayLayout::Gray8:
        made.meantGray = source.gray;
        made.packed = packGray8(source.width, source.height, source.gray);
        break;
    case DisplayLayout::Rgb565:
        made.meantColours = source.rgb565;
        made.packed = packRgb565(source.width, source.height, source.rgb565, options.swapBytes);
        if (options.mask) {
            made.mask = true;
            made.maskBytes = packAlphaMask(source.width, source.height, source.argb);
            made.meantPixels.resize(source.argb.size());
            // The same form as drawnByDrawRGBBitmapMasked returns: bit 16 and the colour where
            // drawn, 0 elsewhere.
            for (std::size_t i = 0; i < source.argb.size(); ++i)
                made.meantPixels[i] = (source.argb[i] >> 24) >= 128 ? 0x10000u | source.rgb565[i] : 0;
        }
        break;
    case DisplayLayout::Argb8888:
    case DisplayLayout::Rgb565A8:
    case DisplayLayout::A8:
        made.packed = options.layout == DisplayLayout::Argb8888   ? packArgb8888(source.argb)
                      : options.layout == DisplayLayout::Rgb565A8 ? packRgb565A8(source.argb)
                                                                  : packA8(source.argb);
        made.meantPixels.resize(source.argb.size());
        for (std::size_t i = 0; i < source.argb.size(); ++i) {
            const std::uint32_t c = source.argb[i];
            // For Rgb565A8 the pixel 0x80FF0000 is meant as 0x0080F800: alpha 128 over the 565
            // red.
            made.meantPixels[i] = options.layout == DisplayLayout::Argb8888   ? c
                                  : options.layout == DisplayLayout::Rgb565A8 ? (c >> 24) << 16 | rgb565OfArgb(c)
                                                                              : c >> 24;
        }
        break;
    case DisplayLayout::I2:
    case DisplayLayout::I4:
    case DisplayLayout::I8: {
        PalettePicture indexed = paletteOf(source.width, source.height, source.argb, indexBits(options.layout));
        made.packed = packIndices(options.layout, source.width, source.height, indexed.indices);
        made.meantPixels.resize(indexed.indices.size());
        // What is meant is the palette's colour, not the source's, so the check judges the packing
        // and not the colours lost to the palette. This must run before the palette is moved out
        // on the next line.
        for (std::size_t i = 0; i < indexed.indices.size(); ++i) made.meantPixels[i] = indexed.palette[indexed.indices[i]];
        made.palette = std::move(indexed.palette);
        made.grayPalette = indexed.gray;
        break;
    }
    case DisplayLayout::Gray4:
    case DisplayLayout::Gray2:
        // The meant levels are those already rounded, so the loss of depth does not count as a
        // difference.
        made.packed = packFewerGrays(source.width, source.height, source.gray,
                                     options.layout == DisplayLayout::Gray4 ? 4 : 2, made.meantFewerGrays);
        break;
    case DisplayLayout::MonoMsb:
    case DisplayLayout::MonoLsb:
    case DisplayLayout::MonoPages:
        // The lit pixels are settled first, as the packers below read them from `made`; threshold,
        // dither and inversion are therefore already part of what is meant.
        made.meantLit = litPixels(source.width, source.height, source.gray, made.threshold, options.dither, options.invert);
        made.packed = options.layout == DisplayLayout::MonoMsb   ? packMonoMsb(made.meantLit)
                      : options.layout == DisplayLayout::MonoLsb ? packMonoLsb(made.meantLit)
                                                                 : packMonoPages(made.meantLit);
        break;
    }
    return made;
}

namespace {

// Six characters and the terminator fit in the 8 bytes, since a 16-bit value has at most four hex
// digits.
std::string hex565(std::uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(v));
    return text;
}

// Ten characters and the terminator, 11 in all, fit in the 12 bytes.
std::string hexArgb(std::uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
    return text;
}

// Compares two pixel sequences in row order and reports the first place they part, with `name`
// turning a value into words. `width` must be the picture's, as it converts the index to a
// position.
template <class Value, class Name>
DisplayCheck firstDifference(std::span<const Value> meant, std::span<const Value> drawn, int width, const char* rule,
                             Name name) {
    DisplayCheck check;
    check.rule = rule;
    const auto [m, d] = std::mismatch(meant.begin(), meant.end(), drawn.begin(), drawn.end());
    // mismatch stops at the end of the shorter sequence, so both must have ended for the pictures
    // to be equal. The check returned here is untouched and relies on `identical` being true by
    // default.
    if (m == meant.end() && d == drawn.end()) return check;
    const auto at = static_cast<std::size_t>(m - meant.begin());
    check.identical = false;
    // Index 130 in a picture 128 wide is x = 2, y = 1.
    check.x = static_cast<int>(at % static_cast<std::size_t>(width));
    check.y = static_cast<int>(at / static_cast<std::size_t>(width));
    // A sequence that ended early has no value to read at this place, so the end is tested before
    // the iterator is used.
    check.meant = m == meant.end() ? "nothing" : name(*m);
    check.drawn = d == drawn.end() ? "nothing" : name(*d);
    return check;
}

} // namespace

// Decodes `bytes` as the layout of `made`, filling only the fields that layout uses. The caller
// must look at `complete` before using the pixels.
DrawnPicture drawnPicture(const DisplayExport& made, std::span<const std::uint8_t> bytes) {
    DrawnPicture drawn;
    // The decoders index without bounds tests and depend on this exact length; a longer input is
    // turned away as well as a shorter one.
    if (bytes.size() != layoutByteCount(made.layout, made.width, made.height)) return drawn;
    drawn.complete = true;
    switch (made.layout) {
    case DisplayLayout::Gray8: drawn.gray = drawnByDrawGrayscaleBitmap(bytes, made.width, made.height); break;
    case DisplayLayout::Rgb565: drawn.colours = drawnByDrawRGBBitmap(bytes, made.width, made.height, made.swapBytes); break;
    case DisplayLayout::MonoMsb: drawn.lit = drawnByDrawBitmap(bytes, made.width, made.height); break;
    case DisplayLayout::MonoLsb: drawn.lit = drawnByDrawXBitmap(bytes, made.width, made.height); break;
    case DisplayLayout::MonoPages: drawn.lit = drawnFromPageMemory(bytes, made.width, made.height); break;
    case DisplayLayout::Gray4: drawn.gray = drawnFromGrayMemory(bytes, made.width, made.height, 4); break;
    case DisplayLayout::Gray2: drawn.gray = drawnFromGrayMemory(bytes, made.width, made.height, 2); break;
    case DisplayLayout::Argb8888:
    case DisplayLayout::Rgb565A8:
    case DisplayLayout::A8: drawn.pixels = drawnByLvglWithAlpha(made.layout, bytes, made.width, made.height); break;
    case DisplayLayout::I2:
    case DisplayLayout::I4:
    case DisplayLayout::I8:
        // An empty result, not `drawn`, is returned because `complete` has already been set above.
        if (made.palette.size() != (std::size_t{1} << indexBits(made.layout))) return {};
        drawn.pixels = drawnByLvglIndexed(bytes, made.palette, made.width, made.height, indexBits(made.layout));
        break;
    }
    // With a mask the result that counts is `pixels`; `colours` is filled too, but checkDrawn does
    // not compare it then.
    if (made.mask) {
        if (made.maskBytes.size() != layoutByteCount(DisplayLayout::MonoMsb, made.width, made.height)) return {};
        drawn.pixels = drawnByDrawRGBBitmapMasked(bytes, made.maskBytes, made.width, made.height, made.swapBytes);
    }
    return drawn;
}

// `drawn` must come from drawnPicture for the same `made`, as the layout and mask decide which
// fields are compared. `bytesRead` serves only the message for an incomplete picture.
DisplayCheck checkDrawn(const DisplayExport& made, const DrawnPicture& drawn, std::size_t bytesRead) {
    const char* rule = made.mask ? "drawRGBBitmap with its mask" : layoutInfo(made.layout).rule;
    if (!drawn.complete) {
        DisplayCheck check;
        check.identical = false;
        check.rule = rule;
        // checkText recognises this kind of failure by the ending " bytes", so the wording here
        // and there must change together.
        check.meant = std::to_string(layoutByteCount(made.layout, made.width, made.height)) + " bytes";
        check.drawn = std::to_string(bytesRead) + " bytes";
        return check;
    }
    switch (made.layout) {
    case DisplayLayout::Gray8:
        return firstDifference<std::uint8_t>(made.meantGray, drawn.gray, made.width, rule,
                               [](std::uint8_t v) { return "level " + std::to_string(v); });
    case DisplayLayout::Rgb565:
        if (made.mask)
            return firstDifference<std::uint32_t>(made.meantPixels, drawn.pixels, made.width, "drawRGBBitmap with its mask",
                                                  [](std::uint32_t v) {
                                                      // Zero is an undrawn pixel. Otherwise the cast drops
                                                      // the marker in bit 16, so 0x1F800 is named 0xF800.
                                                      return v ? hex565(static_cast<std::uint16_t>(v)) : std::string("not drawn");
                                                  });
        return firstDifference<std::uint16_t>(made.meantColours, drawn.colours, made.width, rule, hex565);
    case DisplayLayout::Rgb565A8:
        return firstDifference<std::uint32_t>(made.meantPixels, drawn.pixels, made.width, rule, [](std::uint32_t v) {
            // Splits the word built for this layout: 0x0080F800 is named "0xF800 alpha 128".
            return hex565(static_cast<std::uint16_t>(v)) + " alpha " + std::to_string(v >> 16);
        });
    case DisplayLayout::A8:
        return firstDifference<std::uint32_t>(made.meantPixels, drawn.pixels, made.width, rule,
                                              [](std::uint32_t v) { return "alpha " + std::to_string(v); });
    case DisplayLayout::I2:
    case DisplayLayout::I4:
    case DisplayLayout::I8:
    case DisplayLayout::Argb8888:
        // The indexed layouts share this case with Argb8888 because their pixels were already
        // looked up in the palette and are whole ARGB words.
        return firstDifference<std::uint32_t>(made.meantPixels, drawn.pixels, made.width, rule, hexArgb);
    case DisplayLayout::Gray4:
    case DisplayLayout::Gray2:
        return firstDifference<std::uint8_t>(made.meantFewerGrays, drawn.gray, made.width, rule,
                               [](std::uint8_t v) { return "level " + std::to_string(v); });
    case DisplayLayout::MonoMsb:
    case DisplayLayout::MonoLsb:
    case DisplayLayout::MonoPages:
        return firstDifference<std::uint8_t>(made.meantLit.lit, drawn.lit.lit, made.width, rule,
                               [](std::uint8_t v) { return std::string(v ? "lit" : "dark"); });
    }
    return {};
}

// Checks the bytes still held in `made`; the overload below takes bytes from elsewhere and judges
// them against the same meant pixels.
DisplayCheck checkDisplayExport(const DisplayExport& made) { return checkDisplayExport(made, made.packed.bytes); }

DisplayCheck checkDisplayExport(const DisplayExport& made, std::span<const std::uint8_t> bytes) {
    return checkDrawn(made, drawnPicture(made, bytes), bytes.size());
}

std::string checkText(const DisplayCheck& check) {
    if (check.identical) return "check: identical under " + check.rule;
    // A wrong length has no pixel to point at, so it must be caught before the position is
    // printed. None of the value names given to firstDifference ends this way.
    if (check.meant.ends_with(" bytes"))
        return "check: " + check.drawn + " where " + check.rule + " reads " + check.meant;
    return "check: pixel (" + std::to_string(check.x) + ", " + std::to_string(check.y) + ") is meant " + check.meant +
           ", " + check.rule + " draws it " + check.drawn;
}

} // namespace quorvel
