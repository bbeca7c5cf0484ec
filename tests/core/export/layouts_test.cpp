/*
 * Checks that pictures packed for small displays are drawn correctly by the libraries that read
 * them. Each test makes a DisplaySource from a picture, lets exportForDisplay pack it, and
 * compares the bytes with hand-worked values or reads them back through small drawing rules
 * written here apart from the core. checkDisplayExport, the core's own check, is tested alongside:
 * it must accept what was packed and name the right pixel once a byte is damaged. The kind of
 * source decides what can follow, since one made without alpha cannot give the alpha layouts. The
 * thread count is shared by the whole process, so the test that changes it puts it back.
 */
#include "export/layouts.h"

#include "common/error.h"
#include "common/parallel.h"
#include "imaging/gray.h"
#include "support/random_picture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The drawing loops as each library documents them, written here on their
// own so that they check the core's packers and decoders alike. Each returns
// what the library draws at (x, y).
bool adafruitDrawBitmap(const std::vector<std::uint8_t>& bitmap, int w, int x, int y) {
    // Rows start on whole bytes, so the width is rounded up: 9 pixels take 2 bytes. Pixel (8, 1)
    // is then in byte 1 * 2 + 1 = 3 under mask 0x80, the top bit being the leftmost pixel.
    const int byteWidth = (w + 7) / 8;
    return (bitmap[static_cast<std::size_t>(y * byteWidth + x / 8)] & (0x80 >> (x & 7))) != 0;
}
// The same rows as drawBitmap with the bits in the other order: bit 0 is the leftmost pixel, so
// pixel (8, 1) is again in byte 3 but under mask 0x01.
bool adafruitDrawXBitmap(const std::vector<std::uint8_t>& bitmap, int w, int x, int y) {
    const int byteWidth = (w + 7) / 8;
    return (bitmap[static_cast<std::size_t>(y * byteWidth + x / 8)] & (0x01 << (x & 7))) != 0;
}
// One byte holds eight pixels below each other, the top one in bit 0, and a page is a strip of w
// such bytes. At width 9, pixel (2, 9) is in byte 2 + 1 * 9 = 11, bit 1.
bool ssd1306Pixel(const std::vector<std::uint8_t>& buffer, int w, int x, int y) {
    return (buffer[static_cast<std::size_t>(x + (y / 8) * w)] & (1 << (y & 7))) != 0;
}

struct Size {
    int width, height;
};

// Twenty sizes on both sides of a byte's edge, where rounding errors show: one pixel, one less
// than a byte, exactly a byte and one more. Width 127 adds a long row with a single padding bit.
std::vector<Size> sizesOfTheRules() {
    std::vector<Size> sizes;
    for (const int w : {1, 7, 8, 9, 127})
        for (const int h : {1, 7, 8, 9}) sizes.push_back({w, h});
    return sizes;
}

// Makes a source without alpha, which is enough for the gray, one-bit and plain Rgb565 layouts.
DisplaySource sourceOf(const Bitmap& picture) {
    return displaySourceOf(picture);
}

TEST(DisplayLayouts, OneBitLayoutsDrawEveryPixelByTheLibraryRule) {
    struct Case {
        DisplayLayout layout;
        // The drawing rule that the packed bytes are read with; it shares no code with the packer,
        // so an error made in both the packer and its decoder still shows.
        bool (*draw)(const std::vector<std::uint8_t>&, int, int, int);
        std::size_t (*bytes)(int w, int h);
    };
    const Case cases[] = {
        {DisplayLayout::MonoMsb, adafruitDrawBitmap, [](int w, int h) { return static_cast<std::size_t>((w + 7) / 8 * h); }},
        {DisplayLayout::MonoLsb, adafruitDrawXBitmap, [](int w, int h) { return static_cast<std::size_t>((w + 7) / 8 * h); }},
        {DisplayLayout::MonoPages, ssd1306Pixel, [](int w, int h) { return static_cast<std::size_t>(w * ((h + 7) / 8)); }},
    };
    // Runs on across sizes and layouts, so each picture differs from the last while every run of
    // the test sees the same ones.
    unsigned seed = 1;
    for (const Case& c : cases) {
        for (const Size s : sizesOfTheRules()) {
            const Bitmap picture = test::randomPicture(s.width, s.height, PixelFormat::Rgb24, seed++);
            const DisplaySource source = sourceOf(picture);
            for (const Dither dither : {Dither::None, Dither::FloydSteinberg}) {
                const DisplayExport made = exportForDisplay(source, {c.layout, 100, dither, false, false});
                const std::string where = std::string(layoutInfo(c.layout).name) + " " + std::to_string(s.width) + "x" +
                                          std::to_string(s.height);
                // Stops at a wrong size before the pixel loops, because the drawing rules index
                // the bytes without checking bounds.
                ASSERT_EQ(made.packed.bytes.size(), c.bytes(s.width, s.height)) << where;
                ASSERT_EQ(layoutByteCount(c.layout, s.width, s.height), c.bytes(s.width, s.height)) << where;
                int differing = 0;
                for (int y = 0; y < s.height; ++y)
                    for (int x = 0; x < s.width; ++x) {
                        // Without dithering the expected pixel follows from the picture alone: lit
                        // from gray level 100 upwards, the threshold itself included.
                        bool meant = GrayOf(picture.pixel(x, y)) >= 100;
                        // Error diffusion makes a pixel depend on its neighbours, so here the
                        // export's own record of what it meant to light is the reference. This
                        // still tests the packing, though not the choice of pixels.
                        if (dither != Dither::None) meant = made.meantLit.lit[static_cast<std::size_t>(y * s.width + x)] != 0;
                        // A mismatch adds 1. Counting them gives one failure per picture instead
                        // of one for each wrong pixel.
                        differing += c.draw(made.packed.bytes, s.width, x, y) != meant;
                    }
                EXPECT_EQ(differing, 0) << where;
                EXPECT_TRUE(checkDisplayExport(made).identical) << where;
            }
        }
    }
}

TEST(DisplayLayouts, RowPaddingAndPagePaddingStayUnlit) {
    // u8g2's drawBitmap draws the padding bits of a row too: they must be 0.
    const DisplaySource white = sourceOf(Bitmap(9, 9));
    for (const DisplayLayout layout : {DisplayLayout::MonoMsb, DisplayLayout::MonoLsb, DisplayLayout::MonoPages}) {
        const DisplayExport made = exportForDisplay(white, {layout, 128, Dither::None, false, false});
        const auto& b = made.packed.bytes;
        if (layout == DisplayLayout::MonoPages) {
            // The first page holds rows 0 to 7, all lit.
            for (int x = 0; x < 9; ++x) EXPECT_EQ(b[static_cast<std::size_t>(x)], 0xFF);
            // The second page holds only row 8, so just bit 0 is set in each column and the seven
            // bits below it stay clear.
            for (int x = 0; x < 9; ++x) EXPECT_EQ(b[static_cast<std::size_t>(9 + x)], 0x01);
        } else {
            for (int y = 0; y < 9; ++y) {
                EXPECT_EQ(b[static_cast<std::size_t>(2 * y)], 0xFF);
                // The second byte of a row holds only column 8, which is the top bit in one layout
                // and the lowest in the other.
                EXPECT_EQ(b[static_cast<std::size_t>(2 * y + 1)], layout == DisplayLayout::MonoMsb ? 0x80 : 0x01);
            }
        }
    }
}

TEST(DisplayLayouts, WorkedBytes) {
    // 9 x 2: lit at (0, 0), (8, 0) and (1, 1).
    Bitmap picture(9, 2);
    // A new Bitmap is white, so it has to be painted black before single pixels can stand out.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x) picture.setPixel(x, y, kBlack);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{8, 0}, std::pair{1, 1}}) picture.setPixel(x, y, grayColour(200));
    struct Case {
        DisplayLayout layout;
        std::vector<std::uint8_t> bytes;
    };
    // The picture is the same throughout, so the rows can be compared with each other. Both
    // picture rows fit in one page, where column 1 has its pixel in bit 1, giving 0x02. At 4 bits
    // a row of 9 pixels takes 5 bytes, and pixel (1, 1) is the low half of byte 5, giving 0x0C. At
    // 2 bits a row takes 3 bytes, and the same pixel is in bits 5 and 4 of byte 3, giving 0x20.
    const Case cases[] = {
        {DisplayLayout::MonoMsb, {0x80, 0x80, 0x40, 0x00}},
        {DisplayLayout::MonoLsb, {0x01, 0x01, 0x02, 0x00}},
        {DisplayLayout::MonoPages, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0x01}},
        {DisplayLayout::Gray8, {200, 0, 0, 0, 0, 0, 0, 0, 200, 0, 200, 0, 0, 0, 0, 0, 0, 0}},
        // 200 rounds to 12 of 15 and to 2 of 3; the left pixel in the top bits, rows padded.
        {DisplayLayout::Gray4, {0xC0, 0, 0, 0, 0xC0, 0x0C, 0, 0, 0, 0}},
        {DisplayLayout::Gray2, {0x80, 0, 0x80, 0x20, 0, 0}},
    };
    const DisplaySource source = sourceOf(picture);
    for (const Case& c : cases) {
        const DisplayExport made = exportForDisplay(source, {c.layout, 128, Dither::None, false, false});
        EXPECT_EQ(made.packed.bytes, c.bytes) << layoutInfo(c.layout).name;
        EXPECT_TRUE(checkDisplayExport(made).identical) << layoutInfo(c.layout).name;
    }
}

// A 16-bit value keeps the top 5 bits of red, 6 of green and 5 of blue, and drops the rest without
// rounding.
TEST(DisplayLayouts, Rgb565ValuesAndByteOrder) {
    struct Case {
        const char* desc;
        Colour colour;
        std::uint16_t value;
    };
    // rgb(8, 4, 8) has the smallest levels that survive: 1 in each field, or 0x0800 + 0x0020 +
    // 0x0001 = 0x0821. One less in each channel gives 0.
    const Case cases[] = {
        {"red", rgb(255, 0, 0), 0xF800},      {"green", rgb(0, 255, 0), 0x07E0}, {"blue", rgb(0, 0, 255), 0x001F},
        {"white", rgb(255, 255, 255), 0xFFFF}, {"lowest step of each", rgb(8, 4, 8), 0x0821},
        {"below the lowest step", rgb(7, 3, 7), 0x0000},
    };
    for (const Case& c : cases) {
        Bitmap picture(1, 1);
        picture.setPixel(0, 0, c.colour);
        const DisplaySource source = sourceOf(picture);
        // The plain export stores the low byte first, as a little-endian processor reads it; the
        // swapped one stores the high byte first. The check has to read both as the same colour.
        const DisplayExport plain = exportForDisplay(source, {DisplayLayout::Rgb565, 128, Dither::None, false, false});
        const DisplayExport swapped = exportForDisplay(source, {DisplayLayout::Rgb565, 128, Dither::None, false, true});
        EXPECT_EQ(plain.packed.bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.value & 0xFF),
                                                                 static_cast<std::uint8_t>(c.value >> 8)}))
            << c.desc;
        EXPECT_EQ(swapped.packed.bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.value >> 8),
                                                                   static_cast<std::uint8_t>(c.value & 0xFF)}))
            << c.desc;
        EXPECT_TRUE(checkDisplayExport(plain).identical);
        EXPECT_TRUE(checkDisplayExport(swapped).identical);
    }
}

TEST(DisplayLayouts, GrayAndColourLayoutsDrawEveryPixel) {
    unsigned seed = 100;
    for (const Size s : sizesOfTheRules()) {
        const Bitmap picture = test::randomPicture(s.width, s.height, PixelFormat::Rgb24, seed++);
        const DisplaySource source = sourceOf(picture);
        const DisplayExport gray = exportForDisplay(source, {DisplayLayout::Gray8, 128, Dither::None, false, false});
        const DisplayExport colour = exportForDisplay(source, {DisplayLayout::Rgb565, 128, Dither::None, false, false});
        ASSERT_EQ(gray.packed.bytes.size(), static_cast<std::size_t>(s.width * s.height));
        ASSERT_EQ(colour.packed.bytes.size(), static_cast<std::size_t>(2 * s.width * s.height));
        int differing = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * s.width + x);
                const Colour c = picture.pixel(x, y);
                // drawGrayscaleBitmap: bitmap[j * w + i]; drawRGBBitmap: the 16-bit value at j * w + i.
                differing += gray.packed.bytes[i] != GrayOf(c);
                // Puts the value together from its bytes, low byte first, so the result does not
                // depend on the byte order of the machine that runs the test.
                const unsigned value = colour.packed.bytes[2 * i] | (colour.packed.bytes[2 * i + 1] << 8);
                // Works out the expected value here from the three channels, without calling the
                // core's rgb565Of.
                differing += value != ((static_cast<unsigned>(red(c)) >> 3) << 11 | (static_cast<unsigned>(green(c)) >> 2) << 5 |
                                       static_cast<unsigned>(blue(c)) >> 3);
            }
        EXPECT_EQ(differing, 0) << s.width << "x" << s.height;
        EXPECT_TRUE(checkDisplayExport(gray).identical);
        EXPECT_TRUE(checkDisplayExport(colour).identical);
    }
}

TEST(DisplayLayouts, FewerGraysRoundToTheNearestLevelAndReadBack) {
    // Every level: the nearest of 16 or 4, widened back as the panel shows it.
    Bitmap ramp(256, 1);
    for (int x = 0; x < 256; ++x) ramp.setPixel(x, 0, grayColour(static_cast<std::uint8_t>(x)));
    const DisplaySource source = sourceOf(ramp);
    for (const auto& [layout, top] : {std::pair{DisplayLayout::Gray4, 15}, std::pair{DisplayLayout::Gray2, 3}}) {
        const DisplayExport made = exportForDisplay(source, {layout, 128, Dither::None, false, false});
        ASSERT_EQ(made.meantFewerGrays.size(), 256u);
        for (int v = 0; v < 256; ++v) {
            // Adding 127, just under half of 255, turns the division into rounding. With 16
            // levels, 8 gives (120 + 127) / 255 = 0, while 9 gives (135 + 127) / 255 = 1.
            const int nearest = (v * top + 127) / 255;
            // The level is widened to the full range again: steps of 17 for 16 levels and of 85
            // for 4, both exact. Level 200 thus becomes 12 * 17 = 204, or 2 * 85 = 170.
            EXPECT_EQ(made.meantFewerGrays[static_cast<std::size_t>(v)], nearest * 255 / top) << v;
            // No level is nearer to v than the one taken.
            EXPECT_LE(std::abs(nearest * 255 - v * top), 255 / 2 + 1) << v;
        }
        EXPECT_TRUE(checkDisplayExport(made).identical) << layoutInfo(layout).name;
        std::vector<std::uint8_t> damaged = made.packed.bytes;
        // Changes one pixel by one level. Byte 5 holds pixels 10 and 11 at 4 bits, and bit 4 is
        // the lowest of pixel 10; at 2 bits it holds pixels 20 to 23, and bit 4 is the lowest of
        // pixel 21.
        damaged[5] ^= 0x10;
        EXPECT_FALSE(checkDisplayExport(made, damaged).identical) << layoutInfo(layout).name;
    }
}

// A single flipped bit damages a single pixel, so the check has exactly one right answer, and each
// layout leads back from byte and bit to a position in its own way.
TEST(DisplayCheck, NamesTheFirstDifferingPixel) {
    const Bitmap picture = test::randomPicture(9, 9, PixelFormat::Rgb24, 7);
    const DisplaySource source = sourceOf(picture);
    struct Case {
        DisplayLayout layout;
        std::size_t byte;
        std::uint8_t flip;
        int x, y;
        const char* rule;
    };
    // The index has to be undone by the layout's rule. Pixel 20 of a 9-wide picture is 2 * 9 + 2,
    // so (2, 2), and its high byte in Rgb565 is 2 * 20 + 1 = 41.
    const Case cases[] = {
        {DisplayLayout::MonoMsb, 4, 0x20, 2, 2, "drawBitmap"},             // row 2's first byte, bit 5: column 2
        {DisplayLayout::MonoLsb, 5, 0x01, 8, 2, "drawXBitmap"},            // row 2's second byte, bit 0: column 8
        {DisplayLayout::MonoPages, 12, 0x01, 3, 8, "SSD1306 page memory"}, // page 1, column 3, bit 0: row 8
        {DisplayLayout::Gray8, 20, 0x01, 2, 2, "drawGrayscaleBitmap"},     // pixel 20
        {DisplayLayout::Rgb565, 41, 0x80, 2, 2, "drawRGBBitmap"},          // pixel 20's high byte
    };
    for (const Case& c : cases) {
        const DisplayExport made = exportForDisplay(source, {c.layout, 128, Dither::None, false, false});
        std::vector<std::uint8_t> damaged = made.packed.bytes;
        damaged[c.byte] ^= c.flip;
        // With a second argument the check reads those bytes in place of the export's own and
        // compares them with what the export meant.
        const DisplayCheck check = checkDisplayExport(made, damaged);
        EXPECT_FALSE(check.identical) << c.rule;
        EXPECT_EQ(check.x, c.x) << c.rule;
        EXPECT_EQ(check.y, c.y) << c.rule;
        EXPECT_EQ(checkText(checkDisplayExport(made)), std::string("check: identical under ") + c.rule);
    }
}

TEST(DisplayCheck, TextOfADifference) {
    Bitmap picture(2, 1);
    picture.setPixel(0, 0, kBlack);
    picture.setPixel(1, 0, rgb(255, 255, 255));
    const DisplaySource source = sourceOf(picture);
    const DisplayExport made = exportForDisplay(source, {DisplayLayout::MonoMsb, 128, Dither::None, false, false});
    // The left pixel is dark and takes bit 7, the right one is lit and takes bit 6, which gives
    // 0x40.
    EXPECT_EQ(made.packed.bytes, std::vector<std::uint8_t>{0x40});
    // With 0x80 both pixels are wrong, and the text names the first.
    EXPECT_EQ(checkText(checkDisplayExport(made, std::vector<std::uint8_t>{0x80})),
              "check: pixel (0, 0) is meant dark, drawBitmap draws it lit");
    // The first byte is right and only the length is wrong, so the length has to be compared as
    // well as the pixels.
    EXPECT_EQ(checkText(checkDisplayExport(made, std::vector<std::uint8_t>{0x40, 0})),
              "check: 2 bytes where drawBitmap reads 1 bytes");
}

TEST(DisplayLayouts, OtsuIsTheThresholdWhenNoneIsGiven) {
    Bitmap picture(4, 1);
    const int levels[] = {0, 100, 250, 250};
    for (int x = 0; x < 4; ++x) picture.setPixel(x, 0, grayColour(levels[x]));
    const DisplaySource source = sourceOf(picture);
    // An empty threshold asks for one worked out from the picture.
    const DisplayExport made = exportForDisplay(source, {DisplayLayout::MonoMsb, std::nullopt, Dither::None, false, false});
    // Dark class {0, 100} (t = 100): 2/4 * 2/4 * (250 - 50)^2 beats t = 0's 1/4 * 3/4 * (200)^2.
    EXPECT_EQ(made.threshold, 101);
    EXPECT_TRUE(made.automatic);
    // One entry for each pixel in row order, not packed into bits.
    EXPECT_EQ(made.meantLit.lit, (std::vector<std::uint8_t>{0, 0, 1, 1}));
}

TEST(DisplayLayouts, NamesRoundTrip) {
    for (const DisplayLayoutInfo& info : kDisplayLayouts) {
        EXPECT_EQ(displayLayoutNamed(info.name), info.layout);
        // Compares addresses: layoutInfo has to return the table's own entry for the layout, which
        // also shows that no two entries share one.
        EXPECT_EQ(&layoutInfo(info.layout), &info);
    }
    EXPECT_FALSE(displayLayoutNamed("mono"));
}

// The packers and the row-wise dithers split their rows across threads; every
// count gives the bytes of one thread, pages and partial rows included.
TEST(DisplayLayouts, EveryThreadCountGivesTheBytesOfOne) {
    // Neither side is a multiple of 8. A row takes 26 bytes with 5 padding bits, and the last of
    // the 8 pages holds only 5 rows, so the threads have uneven shares to divide.
    const Bitmap picture = test::randomPicture(203, 61, PixelFormat::Rgb24, 17);
    // The thread count belongs to the process and not to this test, so the old value is kept and
    // set again at the end for the tests that follow.
    const int before = threadCount();
    for (const DisplayLayout layout : {DisplayLayout::Gray8, DisplayLayout::MonoMsb, DisplayLayout::MonoLsb,
                                       DisplayLayout::MonoPages, DisplayLayout::Rgb565})
        for (const Dither dither : {Dither::None, Dither::Bayer4})
            for (const bool swapBytes : {false, true}) {
                DisplayExportOptions options;
                options.layout = layout;
                options.dither = dither;
                options.swapBytes = swapBytes;
                setThreadCount(1);
                // The source is made again for each count as well, so the work done before packing
                // is compared across threads too.
                const DisplaySource sourceOfOne = sourceOf(picture);
                const DisplayExport one = exportForDisplay(sourceOfOne, options);
                for (const int threads : {2, 3, 7}) {
                    setThreadCount(threads);
                    const DisplaySource source = sourceOf(picture);
                    const DisplayExport many = exportForDisplay(source, options);
                    EXPECT_EQ(many.packed.bytes, one.packed.bytes)
                        << layoutInfo(layout).name << " dither " << static_cast<int>(dither) << " at " << threads;
                }
            }
    setThreadCount(before);
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// 3 x 2 colours with alpha 0, 1, 127, 128, 254 and 255.
PixelsWithAlpha withAlpha() {
    // The alpha values stand on both sides of 128, where the mask changes, and at both ends of the
    // range. The colour 18, 52, 86 is 0x12, 0x34, 0x56 in hexadecimal, three different bytes that
    // show any mistake in their order.
    PixelsWithAlpha pixels;
    pixels.colours = Bitmap(3, 2);
    const Colour colours[6] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(18, 52, 86), rgb(255, 255, 255), rgb(1, 2, 3)};
    for (int i = 0; i < 6; ++i) pixels.colours.setPixel(i % 3, i / 3, colours[i]);
    pixels.alpha = {0, 1, 127, 128, 254, 255};
    return pixels;
}

// LVGL's reading of each format at (x, y), as its documentation lays the
// bytes out: lv_color32_t (blue, green, red, alpha) for ARGB8888; for
// RGB565A8 the 565 rows of `stride` bytes, then h rows of stride / 2 alpha bytes.
std::uint32_t lvglArgb8888(const std::vector<std::uint8_t>& data, int w, int x, int y) {
    // Pixel (0, 1) at width 3 starts at byte (1 * 3 + 0) * 4 = 12. The alpha byte is made unsigned
    // before the shift, because 128 or more moved up by 24 bits does not fit in an int.
    const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
    return static_cast<std::uint32_t>(data[at + 3]) << 24 | data[at + 2] << 16 | data[at + 1] << 8 | data[at];
}
std::pair<std::uint16_t, std::uint8_t> lvglRgb565A8(const std::vector<std::uint8_t>& data, int w, int h, int x, int y) {
    // Alpha has its own plane behind all the colour rows. For pixel (0, 1) of a 3 x 2 picture the
    // row length is 6, so the colour is at bytes 6 and 7 and the alpha at 2 * 6 + 1 * 3 = 15.
    const std::size_t stride = 2 * static_cast<std::size_t>(w);
    const std::size_t colour = y * stride + 2 * x;
    return {static_cast<std::uint16_t>(data[colour] | data[colour + 1] << 8), data[h * stride + y * (stride / 2) + x]};
}

TEST(DisplayLayouts, AlphaLayoutsHoldLvglsBytesAndReadBack) {
    const DisplaySource source = displaySourceWithAlpha(withAlpha());
    // Packs the same source in different ways; it has to outlive each export made from it here.
    const auto made = [&](DisplayLayout layout, bool mask = false) {
        DisplayExportOptions options;
        options.layout = layout, options.mask = mask;
        return exportForDisplay(source, options);
    };
    const DisplayExport argb = made(DisplayLayout::Argb8888);
    EXPECT_EQ(argb.packed.bytes, (std::vector<std::uint8_t>{0, 0, 255, 0, 0, 255, 0, 1, 255, 0, 0, 127,
                                                            86, 52, 18, 128, 255, 255, 255, 254, 3, 2, 1, 255}));
    EXPECT_EQ(lvglArgb8888(argb.packed.bytes, 3, 0, 1), 0x80123456u);
    const DisplayExport rgba = made(DisplayLayout::Rgb565A8);
    EXPECT_EQ(rgba.packed.bytes, (std::vector<std::uint8_t>{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xAA, 0x11, 0xFF, 0xFF,
                                                            0x00, 0x00, 0, 1, 127, 128, 254, 255}));
    // 18, 52 and 86 shrink to 2, 13 and 10, which gives 0x1000 + 0x01A0 + 0x000A = 0x11AA.
    EXPECT_EQ(lvglRgb565A8(rgba.packed.bytes, 3, 2, 0, 1), std::make_pair(std::uint16_t{0x11AA}, std::uint8_t{128}));
    EXPECT_EQ(made(DisplayLayout::A8).packed.bytes, (std::vector<std::uint8_t>{0, 1, 127, 128, 254, 255}));
    // The mask: bits set from alpha 128, in drawBitmap's rows.
    const DisplayExport masked = made(DisplayLayout::Rgb565, true);
    // The first row has alpha 0, 1 and 127, so no bit is set. The second has 128, 254 and 255, so
    // its top three bits are set, giving 0xE0.
    EXPECT_EQ(masked.maskBytes, (std::vector<std::uint8_t>{0x00, 0xE0}));
    // The mask stands beside the colours and does not change them: pixels it leaves out keep their
    // colour in the table.
    EXPECT_EQ(masked.packed.bytes, (std::vector<std::uint8_t>{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xAA, 0x11, 0xFF, 0xFF, 0x00, 0x00}));
    for (const DisplayExport* each : {&argb, &rgba, &masked})
        EXPECT_TRUE(checkDisplayExport(*each).identical) << checkText(checkDisplayExport(*each));
    // Larger pictures, every width about a byte: each pixel as LVGL reads it.
    for (const Size size : sizesOfTheRules()) {
        PixelsWithAlpha pixels;
        pixels.colours = test::randomPicture(size.width, size.height, PixelFormat::Rgb24, 11);
        // A second picture with another seed supplies the alpha values from its red channel, so
        // alpha does not follow the colours.
        const Bitmap alpha = test::randomPicture(size.width, size.height, PixelFormat::Rgb24, 12);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) pixels.alpha.push_back(static_cast<std::uint8_t>(red(alpha.pixel(x, y))));
        const DisplaySource big = displaySourceWithAlpha(pixels);
        DisplayExportOptions options;
        options.layout = DisplayLayout::Rgb565A8;
        const DisplayExport each = exportForDisplay(big, options);
        // The options are used again with only the layout and the mask changed.
        options.layout = DisplayLayout::Rgb565, options.mask = true;
        const DisplayExport mask = exportForDisplay(big, options);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * size.width + x;
                const auto [colour, a] = lvglRgb565A8(each.packed.bytes, size.width, size.height, x, y);
                ASSERT_EQ(colour, rgb565Of(pixels.colours.pixel(x, y)));
                ASSERT_EQ(a, pixels.alpha[i]);
                // The mask has the same row format as a one-bit picture, so the drawBitmap rule
                // reads it.
                ASSERT_EQ(adafruitDrawBitmap(mask.maskBytes, size.width, x, y), pixels.alpha[i] >= 128);
            }
        EXPECT_TRUE(checkDisplayExport(each).identical);
        EXPECT_TRUE(checkDisplayExport(mask).identical);
    }
}

TEST(DisplayCheck, AlphaLayoutsNameTheFirstDifferingPixel) {
    const DisplaySource source = displaySourceWithAlpha(withAlpha());
    struct Case {
        DisplayLayout layout;
        std::size_t byte;
        std::uint8_t flip;
        const char* text;
    };
    // Byte 15 of ARGB8888 is the alpha of pixel 15 / 4 = 3, which is (0, 1). Byte 14 of RGB565A8
    // lies 2 past the 12 colour bytes and so is the alpha of pixel 2, while byte 0 is a colour
    // byte of pixel 0. Flipping 0x80 in alpha 254 leaves 126.
    const Case cases[] = {
        {DisplayLayout::Argb8888, 15, 0x01,
         "check: pixel (0, 1) is meant 0x80123456, LVGL ARGB8888 draws it 0x81123456"},
        {DisplayLayout::Rgb565A8, 14, 0x01, "check: pixel (2, 0) is meant 0x001F alpha 127, LVGL RGB565A8 draws it 0x001F alpha 126"},
        {DisplayLayout::Rgb565A8, 0, 0x01, "check: pixel (0, 0) is meant 0xF800 alpha 0, LVGL RGB565A8 draws it 0xF801 alpha 0"},
        {DisplayLayout::A8, 4, 0x80, "check: pixel (1, 1) is meant alpha 254, LVGL A8 draws it alpha 126"},
    };
    for (const Case& c : cases) {
        DisplayExportOptions options;
        options.layout = c.layout;
        const DisplayExport made = exportForDisplay(source, options);
        std::vector<std::uint8_t> damaged = made.packed.bytes;
        damaged[c.byte] ^= c.flip;
        EXPECT_EQ(checkText(checkDisplayExport(made, damaged)), c.text);
    }
    // A mask bit cleared: the pixel is meant drawn and left out.
    DisplayExportOptions options;
    options.layout = DisplayLayout::Rgb565, options.mask = true;
    DisplayExport made = exportForDisplay(source, options);
    // The mask is part of the export and not of the bytes passed to the check, so the export
    // itself is changed. Byte 1 is the second row and 0x80 its first column, where alpha 128 had
    // just set the bit.
    made.maskBytes[1] ^= 0x80;
    EXPECT_EQ(checkText(checkDisplayExport(made)), "check: pixel (0, 1) is meant 0x11AA, drawRGBBitmap with its mask draws it not drawn");
}

// A source keeps only what its kind of layout needs, so a wrong pairing has to be refused with an
// error and not filled with made-up values.
TEST(DisplayLayouts, ASourceGivesOnlyTheLayoutsItWasMadeFor) {
    Bitmap picture(2, 2);
    const DisplaySource plain = sourceOf(picture);
    // An empty alpha list means that the picture is opaque throughout.
    const DisplaySource alpha = displaySourceWithAlpha(PixelsWithAlpha{picture, {}});
    EXPECT_EQ(alpha.argb, std::vector<std::uint32_t>(4, 0xFFFFFFFFu)); // no alpha: opaque white
    for (const DisplayLayout layout : {DisplayLayout::Argb8888, DisplayLayout::Rgb565A8, DisplayLayout::A8}) {
        DisplayExportOptions options;
        options.layout = layout;
        EXPECT_THROW(exportForDisplay(plain, options), Error);
        EXPECT_NO_THROW(exportForDisplay(alpha, options));
    }
    DisplayExportOptions mask;
    mask.layout = DisplayLayout::Rgb565, mask.mask = true;
    // The mask comes from alpha, which a plain source does not have.
    EXPECT_THROW(exportForDisplay(plain, mask), Error);
    mask.layout = DisplayLayout::Gray8;
    // Alpha alone is not enough: the Gray8 layout does not take a mask.
    EXPECT_THROW(exportForDisplay(alpha, mask), Error);
    DisplayExportOptions gray;
    gray.layout = DisplayLayout::MonoMsb;
    // The refusal works the other way too: a source made with alpha does not give the one-bit
    // layout.
    EXPECT_THROW(exportForDisplay(alpha, gray), Error);
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// The source ends with this function while the export is returned, so this suits only layouts
// whose exports do not refer back to their source.
DisplayExport indexedExport(DisplayLayout layout, const PixelsWithAlpha& pixels) {
    DisplayExportOptions options;
    options.layout = layout;
    const DisplaySource source = displaySourceWithAlpha(pixels);
    return exportForDisplay(source, options); // an indexed export owns all it holds
}

// LVGL's indexed rows read on their own: index x of a row at bit
// (8 - bits) - bits * (x % (8 / bits)) of byte x / (8 / bits).
unsigned lvglIndex(const std::vector<std::uint8_t>& data, int w, int bits, int x, int y) {
    // Rows are padded to whole bytes: 9 indices of 2 bits take 18 bits, so 3 bytes. Index 5 of a
    // row is then in byte 1, shifted down by 8 - 2 - 2 * 1 = 4.
    const std::size_t stride = (static_cast<std::size_t>(w) * bits + 7) / 8;
    const int perByte = 8 / bits;
    return (data[y * stride + static_cast<std::size_t>(x / perByte)] >> (8 - bits - bits * (x % perByte))) & ((1u << bits) - 1);
}

// A picture with only gray colours needs no search for a palette: the entries are spread evenly
// from black to white, and each pixel takes the nearest one.
TEST(DisplayLayouts, IndexedLayoutsOfAGrayPictureTakeEvenGrayLevels) {
    PixelsWithAlpha gray{Bitmap(5, 1), {}};
    const int levels[5] = {0, 85, 170, 255, 128};
    for (int x = 0; x < 5; ++x) gray.colours.setPixel(x, 0, grayColour(static_cast<std::uint8_t>(levels[x])));
    const DisplayExport i2 = indexedExport(DisplayLayout::I2, gray);
    EXPECT_TRUE(i2.grayPalette);
    // Four entries lie 85 apart. Level 128 is 43 from 85 and 42 from 170, so it takes index 2.
    EXPECT_EQ(i2.palette, (std::vector<std::uint32_t>{0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}));
    EXPECT_EQ(i2.packed.bytes, (std::vector<std::uint8_t>{0x1B, 0x80})); // 0 1 2 3, then 128 nearest 170
    const DisplayExport i4 = indexedExport(DisplayLayout::I4, gray);
    // Sixteen entries lie 17 apart, so 85 is index 5 and 170 is index 10. Five indices fill two
    // and a half bytes, and the last half byte is 0.
    EXPECT_EQ(i4.packed.bytes, (std::vector<std::uint8_t>{0x05, 0xAF, 0x80})); // 0 5, 10 15, 8
    EXPECT_EQ(i4.palette[5], 0xFF555555u);
    const DisplayExport i8 = indexedExport(DisplayLayout::I8, gray);
    // With 256 entries each level has its own, so the index is the level itself.
    EXPECT_EQ(i8.packed.bytes, (std::vector<std::uint8_t>{0, 85, 170, 255, 128}));
    EXPECT_EQ(i8.palette[128], 0xFF808080u);
    for (const DisplayExport* made : {&i2, &i4, &i8}) EXPECT_TRUE(checkDisplayExport(*made).identical);
}

TEST(DisplayLayouts, IndexedLayoutsOfAColourPictureTakeLibimagequantsPalette) {
    // Three colours and a transparent corner fit a palette of four.
    PixelsWithAlpha few{Bitmap(9, 7), {}};
    const Colour colours[3] = {rgb(200, 30, 40), rgb(20, 180, 60), rgb(30, 40, 220)};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            // Bands three pixels wide move on by one colour each row, so neighbouring indices
            // within a byte often differ and a wrong shift shows.
            few.colours.setPixel(x, y, colours[(x / 3 + y) % 3]);
            few.alpha.push_back(x == 0 && y == 0 ? 0 : 255);
        }
    const DisplayExport i2 = indexedExport(DisplayLayout::I2, few);
    EXPECT_FALSE(i2.grayPalette);
    // An index of 2 bits goes up to 3, so the palette has to have all four entries before it is
    // read with one.
    ASSERT_EQ(i2.palette.size(), 4u);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            const std::uint32_t shown = i2.palette[lvglIndex(i2.packed.bytes, 9, 2, x, y)];
            if (x == 0 && y == 0) {
                // Only alpha is compared here, since the colour of a fully transparent pixel
                // cannot be seen.
                EXPECT_EQ(shown >> 24, 0u) << "the transparent pixel";
                continue;
            }
            const Colour meant = few.colours.pixel(x, y);
            EXPECT_EQ(shown >> 24, 0xFFu);
            // The quantiser may shift a colour slightly even when there is room for it, so each
            // channel may be off by 2.
            EXPECT_NEAR(static_cast<int>((shown >> 16) & 0xFF), red(meant), 2) << x << ", " << y;
            EXPECT_NEAR(static_cast<int>((shown >> 8) & 0xFF), green(meant), 2) << x << ", " << y;
            EXPECT_NEAR(static_cast<int>(shown & 0xFF), blue(meant), 2) << x << ", " << y;
        }
    // A photograph: every index read back by LVGL's rule is the pixel meant,
    // at widths about each byte, and the same picture gives the same bytes.
    for (const Size size : sizesOfTheRules())
        for (const DisplayLayout layout : {DisplayLayout::I2, DisplayLayout::I4, DisplayLayout::I8}) {
            const PixelsWithAlpha photo{test::randomPicture(size.width, size.height, PixelFormat::Rgb24, 21), {}};
            const DisplayExport made = indexedExport(layout, photo);
            const int bits = indexBits(layout);
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    ASSERT_EQ(made.palette[lvglIndex(made.packed.bytes, size.width, bits, x, y)],
                              made.meantPixels[static_cast<std::size_t>(y) * size.width + x]);
            EXPECT_TRUE(checkDisplayExport(made).identical);
            // A second export from a new source must give the same bytes, so repeated exports do
            // not change a saved file.
            EXPECT_EQ(indexedExport(layout, photo).packed.bytes, made.packed.bytes);
        }
    // A damaged index is named with both colours.
    DisplayExport made = indexedExport(DisplayLayout::I8, few);
    std::vector<std::uint8_t> damaged = made.packed.bytes;
    // At 8 bits an index is one byte, so byte 1 is pixel (1, 0), and flipping its lowest bit
    // points to another index.
    damaged[1] = static_cast<std::uint8_t>(damaged[1] ^ 1);
    const DisplayCheck check = checkDisplayExport(made, damaged);
    EXPECT_FALSE(check.identical);
    EXPECT_EQ(check.x, 1);
    EXPECT_EQ(check.rule, "LVGL I8");
}

} // namespace
} // namespace quorvel
