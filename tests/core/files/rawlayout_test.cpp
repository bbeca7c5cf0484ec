/*
 * Checks the decoder for raw pixel data whose format, size, offset, row stride and row direction
 * are given by a RawLayout, along with the text form of such a layout. Single-pixel cases fix each
 * format's byte and bit order, and whole pictures then test how rows are found in the file.
 * rawLayoutProblem judges a layout from the file's length alone, and decodeRawLayout reports the
 * same wording in the error it throws. The text tests require that a layout which was parsed and
 * written out parses back to an equal layout.
 */
#include "files/rawlayout.h"

#include "common/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One pixel in one format and its expected colour. The number of bytes must equal the format's
// pixel size, which the test asserts before it hands their address to the decoder.
struct PixelCase {
    const char* desc;
    RawFormat format;
    Bytes bytes;
    Colour colour;
};
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.desc; }

class RawLayoutPixel : public ::testing::TestWithParam<PixelCase> {};

// Each case decodes as a 1x1 picture and as the middle pixel of a 3-wide row
// with a byte of padding, two bytes of header before it.
TEST_P(RawLayoutPixel, BytesGiveTheColour) {
    const PixelCase& c = GetParam();
    const int b = rawBytesPerPixel(c.format);
    ASSERT_EQ(static_cast<int>(c.bytes.size()), b);
    EXPECT_EQ(decodeRawLayout(c.bytes.data(), c.bytes.size(), RawLayout{c.format, 1, 1, 0, b}, "p.raw").pixel(0, 0), c.colour);

    // The filler 0x5A stands in for the header, padding and neighbouring pixels, so a read from a
    // wrong place tends to give a wrong colour. With two-byte pixels the stride is 3 * 2 + 1 = 7,
    // the buffer 2 + 2 * 7 = 16 bytes, and the pixel at column 1 of row 1 starts at 2 + 7 + 2 =
    // 11.
    Bytes padded(2 + 2 * static_cast<std::size_t>(3 * b + 1), 0x5A);
    std::copy(c.bytes.begin(), c.bytes.end(), padded.begin() + 2 + (3 * b + 1) + b);
    const Bitmap two = decodeRawLayout(padded.data(), padded.size(), RawLayout{c.format, 3, 2, 2, 3 * b + 1}, "p.raw");
    EXPECT_EQ(two.pixel(1, 1), c.colour);
    // The single-pixel decoder has to agree with the picture decoder on the same bytes.
    EXPECT_EQ(decodeRawLayoutPixel(c.bytes.data(), c.format), c.colour);
}

// Here 5- and 6-bit channels are widened to the full range, so the highest code gives 255. 12 34
// as rgb565be-bgr holds blue 2, green 17 and red 20, which widen to 0x10, 0x45 and 0xA5, where
// plain shifting would give 0x10, 0x44 and 0xA0. Sixteen-bit gray keeps its high byte and drops
// the low one without rounding: 0x12FF gives 0x12. Alpha and spare bytes do not affect the colour.
INSTANTIATE_TEST_SUITE_P(
    Formats, RawLayoutPixel,
    ::testing::Values(
        PixelCase{"gray8_black", RawFormat::Gray8, {0x00}, rgb(0, 0, 0)},
        PixelCase{"gray8_white", RawFormat::Gray8, {0xFF}, rgb(255, 255, 255)},
        PixelCase{"gray8_mid", RawFormat::Gray8, {0x81}, rgb(0x81, 0x81, 0x81)},
        PixelCase{"gray16le_top_byte_second", RawFormat::Gray16le, {0xFF, 0x12}, rgb(0x12, 0x12, 0x12)},
        PixelCase{"gray16le_white", RawFormat::Gray16le, {0xFF, 0xFF}, rgb(255, 255, 255)},
        PixelCase{"gray16be_top_byte_first", RawFormat::Gray16be, {0x12, 0xFF}, rgb(0x12, 0x12, 0x12)},
        PixelCase{"gray16be_black", RawFormat::Gray16be, {0x00, 0xFF}, rgb(0, 0, 0)},
        PixelCase{"565be_bgr_blue_high", RawFormat::Rgb565beBgr, {0xF8, 0x00}, rgb(0, 0, 255)},
        PixelCase{"565be_bgr_green", RawFormat::Rgb565beBgr, {0x07, 0xE0}, rgb(0, 255, 0)},
        PixelCase{"565be_bgr_red_low", RawFormat::Rgb565beBgr, {0x00, 0x1F}, rgb(255, 0, 0)},
        PixelCase{"565be_bgr_widened", RawFormat::Rgb565beBgr, {0x12, 0x34}, rgb(0xA5, 0x45, 0x10)},
        PixelCase{"565le_red", RawFormat::Rgb565le, {0x00, 0xF8}, rgb(255, 0, 0)},
        PixelCase{"565le_green", RawFormat::Rgb565le, {0xE0, 0x07}, rgb(0, 255, 0)},
        PixelCase{"565le_blue", RawFormat::Rgb565le, {0x1F, 0x00}, rgb(0, 0, 255)},
        PixelCase{"565le_low_codes_widen", RawFormat::Rgb565le, {0x21, 0x08}, rgb(8, 4, 8)},
        PixelCase{"565be_red", RawFormat::Rgb565be, {0xF8, 0x00}, rgb(255, 0, 0)},
        PixelCase{"565be_green", RawFormat::Rgb565be, {0x07, 0xE0}, rgb(0, 255, 0)},
        PixelCase{"565be_blue", RawFormat::Rgb565be, {0x00, 0x1F}, rgb(0, 0, 255)},
        PixelCase{"555le_red", RawFormat::Rgb555le, {0x00, 0x7C}, rgb(255, 0, 0)},
        PixelCase{"555le_green", RawFormat::Rgb555le, {0xE0, 0x03}, rgb(0, 255, 0)},
        PixelCase{"555le_blue", RawFormat::Rgb555le, {0x1F, 0x00}, rgb(0, 0, 255)},
        PixelCase{"555le_top_bit_ignored", RawFormat::Rgb555le, {0x00, 0x80}, rgb(0, 0, 0)},
        PixelCase{"rgb24", RawFormat::Rgb24, {0xFF, 0x00, 0x80}, rgb(255, 0, 0x80)},
        PixelCase{"bgr24", RawFormat::Bgr24, {0xFF, 0x00, 0x80}, rgb(0x80, 0, 255)},
        PixelCase{"rgba32_alpha_dropped", RawFormat::Rgba32, {0x01, 0x02, 0xFF, 0x00}, rgb(1, 2, 255)},
        PixelCase{"bgra32", RawFormat::Bgra32, {0x01, 0x02, 0xFF, 0x80}, rgb(255, 2, 1)},
        PixelCase{"argb32_alpha_first", RawFormat::Argb32, {0xFF, 0x01, 0x02, 0x03}, rgb(1, 2, 3)},
        PixelCase{"bgrx32_spare_last", RawFormat::Bgrx32, {0x01, 0x02, 0x03, 0x77}, rgb(3, 2, 1)},
        PixelCase{"rgbx32_spare_last", RawFormat::Rgbx32, {0x01, 0x02, 0x03, 0x77}, rgb(1, 2, 3)},
        PixelCase{"xrgb32_spare_first", RawFormat::Xrgb32, {0x77, 0x01, 0x02, 0x03}, rgb(1, 2, 3)},
        PixelCase{"xbgr32_spare_first", RawFormat::Xbgr32, {0x77, 0x01, 0x02, 0x03}, rgb(3, 2, 1)}),
    [](const auto& info) { return std::string(info.param.desc); });

TEST(RawLayoutDecode, RowsFollowTheStrideAndTheLastRowMayLackItsPadding) {
    // 3x2 gray8 at offset 1 with a stride of 5: the second row's padding is cut.
    const Bytes file = {9, 10, 11, 12, 0, 0, 20, 21, 22};
    // Row 0 starts at byte 1 and row 1 at 1 + 5 = 6, and three pixels from there end exactly at
    // the file's nine bytes. The 9 in front and the two zeros between the rows must not show up as
    // pixels.
    const Bitmap b = decodeRawLayout(file.data(), file.size(), RawLayout{RawFormat::Gray8, 3, 2, 1, 5}, "f.raw");
    ASSERT_EQ(b.width(), 3);
    ASSERT_EQ(b.height(), 2);
    EXPECT_EQ(b.pixel(0, 0), grayColour(10));
    EXPECT_EQ(b.pixel(2, 0), grayColour(12));
    EXPECT_EQ(b.pixel(0, 1), grayColour(20));
    EXPECT_EQ(b.pixel(2, 1), grayColour(22));
}

// Bottom-up rows, as BMP and TGA files keep them: the file's last row is the
// picture's first, and it alone may lack its padding.
TEST(RawLayoutDecode, BottomUpRowsComeFromTheFilesEnd) {
    const Bytes file = {9, 10, 11, 12, 0, 0, 20, 21, 22};
    // The last field turns the rows over: picture row 0 is read from byte 1 + 1 * 5 = 6 and row 1
    // from byte 1. Columns still run left to right.
    const Bitmap b = decodeRawLayout(file.data(), file.size(), RawLayout{RawFormat::Gray8, 3, 2, 1, 5, true}, "f.raw");
    EXPECT_EQ(b.pixel(0, 0), grayColour(20));
    EXPECT_EQ(b.pixel(2, 0), grayColour(22));
    EXPECT_EQ(b.pixel(0, 1), grayColour(10));
    EXPECT_EQ(b.pixel(2, 1), grayColour(12));
}

TEST(RawLayoutDecode, OddWidthsOfEveryFormatReadEveryPixel) {
    for (RawFormat f : kAllRawFormats) {
        const int bpp = rawBytesPerPixel(f);
        // Seven pixels per row leave a remainder for a decoder that works in groups of two or
        // four, and the stride has no padding to hide a read past the row's end.
        const std::int64_t w = 7, h = 3;
        Bytes file(static_cast<std::size_t>(w * h * bpp));
        // The factor 37 is odd, so the values repeat only after 256 bytes. The largest picture
        // here has 7 * 3 * 4 = 84, so no two bytes are equal and a shifted read is seen.
        for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 37 + 5);
        const Bitmap b = decodeRawLayout(file.data(), file.size(), RawLayout{f, w, h, 0, w * bpp}, "f.raw");
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(b.pixel(x, y), decodeRawLayoutPixel(&file[static_cast<std::size_t>((y * w + x) * bpp)], f))
                    << rawFormatName(f) << " at " << x << "," << y;
    }
}

// decodeRawLayoutPixel decodes one pixel on its own: it must give what the
// row decoder gives for every value of a 16-bit pixel, and for 24- and 32-bit
// pixels whose first two bytes take every value.
TEST(RawLayoutDecode, APixelOnItsOwnIsThePixelOfItsRow) {
    for (RawFormat f : kAllRawFormats) {
        const int bpp = rawBytesPerPixel(f);
        const std::int64_t w = 1024, h = 64; // 2^16 pixels, in rows one run decodes
        Bytes file(static_cast<std::size_t>(w * h * bpp));
        for (std::size_t i = 0; i < static_cast<std::size_t>(w * h); ++i) {
            // The first two bytes are the low and high half of i, so the 65,536 pixels go through
            // each 16-bit pair once. The other two are mixed from i so that they vary as well, and
            // the copy takes as many as the format needs.
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                           static_cast<std::uint8_t>(i * 7 + (i >> 8)), static_cast<std::uint8_t>(i * 13 + 5)};
            std::copy(bytes, bytes + bpp, file.begin() + static_cast<std::ptrdiff_t>(i) * bpp);
        }
        const Bitmap b = decodeRawLayout(file.data(), file.size(), RawLayout{f, w, h, 0, w * bpp}, "f.raw");
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (b.pixel(x, y) != decodeRawLayoutPixel(&file[static_cast<std::size_t>((y * w + x) * bpp)], f) && differing++ == 0)
                    ADD_FAILURE() << rawFormatName(f) << " at " << x << "," << y;
        EXPECT_EQ(differing, 0) << rawFormatName(f);
    }
}

// A layout, a file length and the message they must lead to. No pixel data is needed, since the
// check works on numbers alone.
struct ProblemCase {
    const char* desc;
    RawLayout layout;
    std::uint64_t fileLength;
    const char* expected; // part of the message, empty when the layout fits
};
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.desc; }

class RawLayoutProblem : public ::testing::TestWithParam<ProblemCase> {};

// Only a part of the message is compared, so a case names the reason it is about and leaves the
// rest of the wording free.
TEST_P(RawLayoutProblem, IsFoundBeforeAnyRead) {
    const ProblemCase& c = GetParam();
    const std::string problem = rawLayoutProblem(c.layout, c.fileLength);
    if (std::string(c.expected).empty()) {
        EXPECT_EQ(problem, "");
    } else {
        EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
    }
}

// The bytes needed are offset + (height - 1) * stride + one row, so the last row's padding does
// not count: 4x2 rgb24 with stride 16 needs 16 + 12 = 28, and gray 4x4 at offset 54 needs 54 + 12
// + 4 = 70. The sum may reach 2^63 - 1 but not pass it: one row of 6 bytes at the maximum minus 6
// is merely too long for the file, while at the maximum minus 5 it overflows. Two strides of 2^62
// overflow by themselves.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RawLayoutProblem,
    ::testing::Values(
        ProblemCase{"exact_fit", {RawFormat::Rgb24, 4, 2, 0, 12}, 24, ""},
        ProblemCase{"last_row_padding_cut", {RawFormat::Rgb24, 4, 2, 0, 16}, 28, ""},
        ProblemCase{"one_byte_short", {RawFormat::Rgb24, 4, 2, 0, 12}, 23, "it needs 24 bytes, but the file holds 23"},
        ProblemCase{"offset_makes_it_short", {RawFormat::Gray8, 4, 4, 54, 4}, 69, "it needs 70 bytes"},
        ProblemCase{"stride_below_row", {RawFormat::Rgba32, 4, 2, 0, 15}, 1000, "shorter than a row of 16 bytes"},
        ProblemCase{"zero_width", {RawFormat::Gray8, 0, 2, 0, 0}, 1000, "at least 1x1"},
        ProblemCase{"too_wide", {RawFormat::Gray8, 65537, 1, 0, 65537}, 1 << 20, "beyond the limit"},
        ProblemCase{"too_many_pixels", {RawFormat::Gray8, 65536, 65536, 0, 65536}, 1 << 20, "beyond the limit"},
        ProblemCase{"negative_offset", {RawFormat::Gray8, 2, 2, -1, 2}, 1000, "negative"},
        ProblemCase{"stride_overflows", {RawFormat::Gray8, 2, 3, 0, std::int64_t{1} << 62}, 1000, "past 2^63 - 1 bytes"},
        ProblemCase{"offset_overflows", {RawFormat::Gray8, 2, 2, std::numeric_limits<std::int64_t>::max() - 2, 2}, 1000,
                    "past 2^63 - 1 bytes"},
        ProblemCase{"one_row_offset_overflows", {RawFormat::Gray8, 1, 1, std::numeric_limits<std::int64_t>::max(), 1}, 1000,
                    "its offset and rows reach past 2^63 - 1 bytes, beyond any file (this one holds 1000)"},
        ProblemCase{"one_row_at_the_last_offset", {RawFormat::Rgb24, 2, 1, std::numeric_limits<std::int64_t>::max() - 6, 6},
                    1000, "it needs 9223372036854775807 bytes"},
        ProblemCase{"one_row_a_byte_past", {RawFormat::Rgb24, 2, 1, std::numeric_limits<std::int64_t>::max() - 5, 6}, 1000,
                    "past 2^63 - 1 bytes"}),
    [](const auto& info) { return std::string(info.param.desc); });

TEST(RawLayoutDecode, AShortFileIsRefusedNamingTheFileAndTheLayout) {
    const Bytes file(100, 7);
    try {
        // Eight rows of 16 bytes need 7 * 16 + 16 = 128, and the file has 100. The message is the
        // file's name, the layout in its text form and the problem, in that order.
        decodeRawLayout(file.data(), file.size(), RawLayout{RawFormat::Rgb565le, 8, 8, 0, 16}, "dir/dump.raw");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "dir/dump.raw: cannot read it as rgb565le:8x8+0/16: it needs 128 bytes, but the file holds 100");
    }
}

// A text and the layout it must parse to, with nullopt where the text must be refused.
struct TextCase {
    const char* text;
    std::optional<RawLayout> layout;
};

// The order is fixed: format, size, then optionally +offset, /stride and ,bottom-up. A missing
// offset is 0, and a missing stride is a row without padding: 640 pixels of rgb565le give 1280.
// Numbers are plain decimal digits, so signs are refused even as -0, and leading zeros are
// allowed. 2^63 is refused, 2^63 - 1 is accepted. 70000x1 does parse, but with a stride of 0 in
// place of a computed one.
TEST(RawLayoutText, ParsesWhatItWritesAndRefusesTheRest) {
    const std::vector<TextCase> cases = {
        {"rgb565le:640x480", RawLayout{RawFormat::Rgb565le, 640, 480, 0, 1280}},
        {"gray8:7x3+54", RawLayout{RawFormat::Gray8, 7, 3, 54, 7}},
        {"bgr24:5x5/16", RawLayout{RawFormat::Bgr24, 5, 5, 0, 16}},
        {"argb32:2x2+4096/12", RawLayout{RawFormat::Argb32, 2, 2, 4096, 12}},
        {"bgrx32:640x480+54/2560,bottom-up", RawLayout{RawFormat::Bgrx32, 640, 480, 54, 2560, true}},
        {"xbgr32:2x2", RawLayout{RawFormat::Xbgr32, 2, 2, 0, 8}},
        {"rgb565be-bgr:10x1", RawLayout{RawFormat::Rgb565beBgr, 10, 1, 0, 20}},
        {"rgb565le", std::nullopt},
        {"rgb566:2x2", std::nullopt},
        {"gray8:2", std::nullopt},
        {"gray8:2x", std::nullopt},
        {"gray8:-2x2", std::nullopt},
        {"gray8:2x2+", std::nullopt},
        {"gray8:2x2+-1", std::nullopt},
        {"gray8:30x20+-0", std::nullopt},
        {"gray8:-0x2", std::nullopt},
        {"gray8:2x-0", std::nullopt},
        {"gray8:2x2/-0", std::nullopt},
        {"gray8:+2x2", std::nullopt},
        {"gray8:2x2++4", std::nullopt},
        {"gray8:2x2+4+4", std::nullopt},
        {"gray8:2x2/4+4", std::nullopt},
        {"gray8:2x2x2", std::nullopt},
        {"gray8::2x2", std::nullopt},
        {"GRAY8:2x2", std::nullopt},
        {"gray8:0x2a", std::nullopt},
        {"gray8:2x2+9223372036854775808", std::nullopt},
        {"gray8:007x03+0054/007", RawLayout{RawFormat::Gray8, 7, 3, 54, 7}},
        {"gray8:1x1+9223372036854775807", RawLayout{RawFormat::Gray8, 1, 1, std::numeric_limits<std::int64_t>::max(), 1}},
        {"gray8:70000x1", RawLayout{RawFormat::Gray8, 70000, 1, 0, 0}},
        {"gray8:2x2/x", std::nullopt},
        {"gray8:2x2 ", std::nullopt},
        {"gray8:99999999999999999999x2", std::nullopt},
        {"gray8:2x2,bottom-down", std::nullopt},
        {",bottom-up", std::nullopt},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(parseRawLayout(c.text), c.layout) << c.text;
        if (c.layout) {
            // What is compared is the layout and not the text, since different texts can mean the
            // same layout, as 007x03 and 7x3 do.
            EXPECT_EQ(parseRawLayout(rawLayoutText(*c.layout)), c.layout) << c.text;
        }
    }
}

// Each name must lead back to its own format, so two formats cannot share one. Names are matched
// with their case, hence RGB24 is unknown although rgb24 exists.
TEST(RawLayoutText, EveryFormatNameReadsBack) {
    for (RawFormat f : kAllRawFormats) EXPECT_EQ(rawFormatNamed(rawFormatName(f)), f);
    EXPECT_EQ(rawFormatNamed("RGB24"), std::nullopt);
}

} // namespace
} // namespace quorvel
