/*
 * Checks the way from C source text back to a picture. arraysOfC finds the arrays in a text and
 * gives their names, bytes and any sizes defined beside them, and throws an Error that quotes a
 * value it cannot take. pictureOfLayoutBytes and pictureOfBinaryDigits then draw such data by a
 * display layout's rule or digit by digit. They are tested here on bytes written out by hand,
 * apart from the parser.
 */
#include "export/c_array.h"

#include "common/error.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CArrays, ValuesOfEveryKindAndWhatIsSkipped) {
    struct Case {
        const char* desc;
        const char* text;
        const char* name;
        Bytes bytes;
        int width, height;
    };
    // A width and height of 0 mean that the text defines no sizes, and an empty name that the list
    // had no declaration. 16-bit values become two bytes each, so 0xF800 is expected as 0x00,
    // 0xF8.
    const Case cases[] = {
        {"the hex table: a bare list", "0x0, 0x5, 0xC8, 0x80, 0xFF, 0x10, ", "", {0, 5, 200, 128, 255, 16}, 0, 0},
        {"hex, decimal, octal and binary with suffixes", "const unsigned char t[] = {0x1Fu, 31, 037, 0b11111UL, 0};",
         "t", {31, 31, 31, 31, 0}, 0, 0},
        {"comments, PROGMEM, strings and the sizes defined beside it",
         "// 0x99 in a comment\n#define LOGO_WIDTH 3\n#define LOGO_HEIGHT 1\n"
         "const uint8_t logo[] PROGMEM = { /* 0x98 */ 0x01, 0x02, // 0x97\n 0x03 }; const char* s = \"0x96\";",
         "logo", {1, 2, 3}, 3, 1},
        {"16-bit values, low byte first", "static const uint16_t icon[2] = {0xF800, 0x07E0};", "icon",
         {0x00, 0xF8, 0xE0, 0x07}, 0, 0},
        {"an XBM's names", "#define x_width 8\n#define x_height 2\nstatic unsigned char x_bits[] = {\n 0x01, 0x80 };",
         "x_bits", {1, 0x80}, 8, 2},
        {"an LVGL map takes its sizes from the descriptor's name",
         "#define LV_WIDTH 2\n#define LV_HEIGHT 1\nconst uint8_t lv_map[] = {1, 2};\n"
         "const lv_image_dsc_t lv = {{0x19, 6, 0, 2, 1, 2, 0}, sizeof(lv_map), lv_map};",
         "lv_map", {1, 2}, 2, 1},
        {"the first branch of a board's #if", "#if defined(__AVR__)\nconst uint8_t a[] PROGMEM = {\n#else\n"
         "const uint8_t a[] = {\n#endif\n 7, 8,\n};",
         "a", {7, 8}, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<CArray> arrays = arraysOfC(c.text);
        // Exactly one array also shows that the quoted string, the LVGL descriptor and the second
        // #if branch do not add arrays of their own.
        ASSERT_EQ(arrays.size(), 1u) << c.desc;
        EXPECT_EQ(arrays[0].name, c.name) << c.desc;
        EXPECT_EQ(arrays[0].bytes, c.bytes) << c.desc;
        EXPECT_EQ(arrays[0].width, c.width) << c.desc;
        EXPECT_EQ(arrays[0].height, c.height) << c.desc;
    }
    const std::vector<CArray> two = arraysOfC("uint8_t a[] = {1}; uint8_t b[] = {2, 3};");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].name, "b");
    // Digits are kept as written, leading zeros included: eight from the first value and two from
    // the second make ten.
    EXPECT_EQ(arraysOfC("0b01011011, 0b01")[0].binaryDigits, "0101101101");
}

TEST(CArrays, ValuesThatDoNotFitAreNamedWithTheirLine) {
    const struct {
        const char* text;
        // A part of the message, looked for anywhere in it.
        const char* says;
    } cases[] = {
        {"uint8_t a[] = {\n0x100};", "Line 2: 0x100 does not fit in 8 bits"},
        {"uint16_t a[] = {0x10000};", "0x10000 does not fit in 16 bits"},
        {"uint8_t a[] = {-1};", "-1 is negative"},
        {"uint8_t a[] = {0x};", "'0x' is not an integer value"},
        {"uint8_t a[] = {99999999999999999999999};", "is not an integer value"},
        {"nothing here", "no array and no values"},
    };
    for (const auto& c : cases) {
        try {
            arraysOfC(c.text);
            // Reached only when arraysOfC returned, so a value wrongly accepted fails the test
            // instead of passing unnoticed.
            ADD_FAILURE() << c.text << " was read";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(CArrays, BytesAreDrawnByTheLayoutsRule) {
    // 9 x 2 in mono-msb: rows of two bytes; (0, 0) and (8, 1) lit.
    const Bitmap mono = pictureOfLayoutBytes(DisplayLayout::MonoMsb, 9, 2, false, {0x80, 0x00, 0x00, 0x80});
    EXPECT_EQ(mono.pixel(0, 0), rgb(255, 255, 255));
    EXPECT_EQ(mono.pixel(1, 0), rgb(0, 0, 0));
    // Row 1 starts at byte 2, and x = 8 is the top bit of that row's second byte, so the last 0x80
    // lights it.
    EXPECT_EQ(mono.pixel(8, 1), rgb(255, 255, 255));
    // LVGL's I1 data, led by its palette, draws the same.
    const Bitmap lvgl =
        pictureOfLayoutBytes(DisplayLayout::MonoMsb, 9, 2, false, {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x80});
    // The picture needs four bytes and twelve are given; the first eight are the palette and must
    // not be drawn as pixels.
    EXPECT_EQ(lvgl.pixel(8, 1), rgb(255, 255, 255));
    const Bitmap colour = pictureOfLayoutBytes(DisplayLayout::Rgb565, 2, 1, false, {0x00, 0xF8, 0xE0, 0x07});
    EXPECT_EQ(colour.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(colour.pixel(1, 0), rgb(0, 255, 0));
    // With the flag set the high byte comes first, so 0xF8, 0x00 is the same red as 0x00, 0xF8
    // above.
    EXPECT_EQ(pictureOfLayoutBytes(DisplayLayout::Rgb565, 1, 1, true, {0xF8, 0x00}).pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(pictureOfLayoutBytes(DisplayLayout::Gray8, 2, 1, false, {7, 200}).pixel(1, 0), grayColour(200));
    // Four pixels need four bytes; three are refused rather than filled up.
    EXPECT_THROW(pictureOfLayoutBytes(DisplayLayout::Gray8, 2, 2, false, {1, 2, 3}), Error);
    // 3 x 1 in gray4: the high nibble first, 15 white; the row's last nibble is padding.
    const Bitmap gray4 = pictureOfLayoutBytes(DisplayLayout::Gray4, 3, 1, false, {0xF0, 0x80});
    EXPECT_EQ(gray4.pixel(0, 0), grayColour(255));
    EXPECT_EQ(gray4.pixel(1, 0), grayColour(0));
    // A nibble is scaled by 17, so that 15 gives 255 and 8 gives 136.
    EXPECT_EQ(gray4.pixel(2, 0), grayColour(8 * 17));
    // Colours with alpha are laid over white; A8's alpha is a gray level.
    const Bitmap argb = pictureOfLayoutBytes(DisplayLayout::Argb8888, 2, 1, false, {0, 0, 255, 255, 0, 0, 255, 0});
    // The bytes run blue, green, red, alpha: the first pixel is opaque red, the second a red with
    // alpha 0 that leaves only white.
    EXPECT_EQ(argb.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(argb.pixel(1, 0), rgb(255, 255, 255));
    const Bitmap halfRed = pictureOfLayoutBytes(DisplayLayout::Rgb565A8, 1, 1, false, {0x00, 0xF8, 128});
    // Green and blue are 0 at alpha 128 over white: 255 - 128 = 127 of the white remains.
    EXPECT_EQ(halfRed.pixel(0, 0), rgb(255, 127, 127));
    EXPECT_EQ(pictureOfLayoutBytes(DisplayLayout::A8, 2, 1, false, {0, 90}).pixel(1, 0), grayColour(90));
    // The bin table's five by two: digits run across the rows.
    const Bitmap bin = pictureOfBinaryDigits(5, 2, "0101101101");
    EXPECT_EQ(bin.pixel(1, 0), rgb(255, 255, 255));
    // Rows are not padded to whole bytes: (0, 1) is digit 1 * 5 + 0 = 5, and (4, 1) is digit 9,
    // the last.
    EXPECT_EQ(bin.pixel(0, 1), rgb(0, 0, 0));
    EXPECT_EQ(bin.pixel(4, 1), rgb(255, 255, 255));
    EXPECT_THROW(pictureOfBinaryDigits(5, 2, "0101"), Error);
}

} // namespace
} // namespace quorvel
