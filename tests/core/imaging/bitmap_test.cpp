/*
 * Pins down how colours are packed into 32-bit values and how a Bitmap stores them in its pixel
 * formats. The pixel tests write with setPixel and read back with pixel, so the value that returns
 * shows the rounding or table match made on the way in. The EveryFormat tests run once per format
 * listed further down and rely on black and white being exact, which is why both shared colour
 * tables hold the two. The rest cover edges: positions outside, indices past the table, empty
 * bitmaps and size limits.
 */
#include "imaging/bitmap.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(Colour, ChannelsComeFromTheLowBytesAndTheTopByteNeverReachesOne) {
    EXPECT_EQ(red(0x00332211u), 0x11);
    EXPECT_EQ(green(0x00332211u), 0x22);
    EXPECT_EQ(blue(0x00332211u), 0x33);
    EXPECT_EQ(blue(0xAB332211u), 0x33);
    EXPECT_EQ(red(CLR_INVALID), 255);
    EXPECT_EQ(green(CLR_INVALID), 255);
    EXPECT_EQ(blue(CLR_INVALID), 255);
    EXPECT_EQ(rgb(0x11, 0x22, 0x33), 0x00332211u);
    EXPECT_EQ(grayColour(0x80), 0x00808080u);
}

TEST(Bitmap, ReadsOutsideYieldInvalidAndInsideThePixel) {
    Bitmap b(3, 2);
    b.setPixel(2, 1, rgb(1, 2, 3));
    // One step past each of the four sides of a 3 x 2 picture.
    for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) EXPECT_EQ(b.pixel(x, y), CLR_INVALID) << x << "," << y;
    EXPECT_EQ(b.pixel(2, 1), rgb(1, 2, 3));
}

TEST(Bitmap, WritesOutsideChangeNothing) {
    Bitmap b(3, 2);
    const Bitmap before = b;
    b.setPixel(5, 5, kBlack);
    b.setPixel(-1, 0, kBlack);
    b.setPixel(3, 1, kBlack);
    EXPECT_EQ(b, before);
}

TEST(Bitmap, WritingInvalidGivesBlackAndOtherSystemIndicesTheirColour) {
    Bitmap b(3, 2);
    // CLR_INVALID is stored as black although its channels read as 255, so a pixel copied from
    // outside a picture turns black, not white.
    b.setPixel(1, 1, CLR_INVALID);
    EXPECT_EQ(b.pixel(1, 1), 0x00000000u);
    // With 0x80 in the top byte the rest is a system colour index, not channels: this is index 5,
    // white, where plain 0x00000005 would be a very dark red.
    b.setPixel(0, 0, 0x80000005u); // the window colour of the scheme
    EXPECT_EQ(b.pixel(0, 0), systemColour(5));
    EXPECT_EQ(systemColour(5), kWhite);
    b.setPixel(0, 1, 0x80000019u); // index 25 is not defined
    EXPECT_EQ(b.pixel(0, 1), kBlack);
}

struct FormatCase {
    const char* desc;
    PixelFormat format;
    std::vector<Colour> table;
};
// GoogleTest finds this through the argument's type, so it has to stay in that type's namespace.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.desc; }

class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormat, SizedFromEmptyIsWhiteEverywhere) {
    const FormatCase& c = GetParam();
    // Index 0 is black in both tables, so zeroed storage would fail here; white is index 1 in the
    // short table and 15 in the longer one.
    const Bitmap b(4, 3, c.format, c.table);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b.pixel(x, y), kWhite) << x << "," << y;
}

TEST_P(EveryFormat, CopiesAreIndependent) {
    const FormatCase& c = GetParam();
    Bitmap original(5, 2, c.format, c.table);
    Bitmap copy = original;
    copy.setPixel(1, 1, kBlack);
    EXPECT_EQ(original.pixel(1, 1), kWhite);
    EXPECT_EQ(copy.pixel(1, 1), kBlack);
}

TEST_P(EveryFormat, NeighbouringPixelsKeepTheirOwnValues) {
    // Sub-byte and multi-byte packings must not spill into the next pixel.
    const FormatCase& c = GetParam();
    // Nine pixels cross a byte boundary in the sub-byte formats: at one bit each, pixel 8 opens
    // the second byte.
    Bitmap b(9, 2, c.format, c.table);
    for (int x = 0; x < 9; x += 2) b.setPixel(x, 0, kBlack);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(b.pixel(x, 0), x % 2 == 0 ? kBlack : kWhite) << x;
    for (int x = 0; x < 9; ++x) EXPECT_EQ(b.pixel(x, 1), kWhite) << x;
}

const std::vector<Colour> kBlackWhite = {kBlack, kWhite};
// Even steps of 17 end at 15 * 17 = 255, so the first and last entries are exactly black and
// white.
const std::vector<Colour> kSixteen = [] {
    std::vector<Colour> t;
    for (int i = 0; i < 16; ++i) t.push_back(grayColour(i * 17));
    return t;
}();

INSTANTIATE_TEST_SUITE_P(
    Formats, EveryFormat,
    ::testing::Values(FormatCase{"indexed1", PixelFormat::Indexed1, kBlackWhite},
                      FormatCase{"indexed4", PixelFormat::Indexed4, kSixteen},
                      FormatCase{"indexed8", PixelFormat::Indexed8, kSixteen},
                      FormatCase{"rgb555", PixelFormat::Rgb555, {}}, FormatCase{"rgb565", PixelFormat::Rgb565, {}},
                      FormatCase{"rgb24", PixelFormat::Rgb24, {}}, FormatCase{"rgb32", PixelFormat::Rgb32, {}}),
    [](const auto& info) { return std::string(info.param.desc); });

TEST(Bitmap, TableFormatsStoreTheClosestEntry) {
    std::vector<Colour> table;
    // Green and blue are 0 in each entry, so red alone decides which one is closest.
    for (int i = 0; i < 256; ++i) table.push_back(rgb(i, 0, 0));
    Bitmap b(2, 1, PixelFormat::Indexed8, table);
    b.setPixel(0, 0, rgb(100, 3, 4));
    EXPECT_EQ(b.pixel(0, 0), rgb(100, 0, 0));
    EXPECT_EQ(b.indexAt(0, 0), 100);
}

TEST(Bitmap, TrueColourHoldsEveryColourExactly) {
    for (PixelFormat f : {PixelFormat::Rgb24, PixelFormat::Rgb32}) {
        Bitmap b(1, 1, f);
        for (Colour c : {0x00010203u, 0x00FEFDFCu, 0x00123456u}) {
            b.setPixel(0, 0, c);
            EXPECT_EQ(b.pixel(0, 0), c);
        }
    }
}

TEST(Bitmap, SixteenBitFormatsStoreTheNearestLevelTheyHold) {
    Bitmap b555(1, 1, PixelFormat::Rgb555);
    Bitmap b565(1, 1, PixelFormat::Rgb565);
    b555.setPixel(0, 0, rgb(130, 130, 6));
    b565.setPixel(0, 0, rgb(130, 130, 6));
    // 5-bit levels near 130: 123, 132; 6-bit: 130 itself; near 6: 8 (5-bit), 4 or 8.
    EXPECT_EQ(b555.pixel(0, 0), rgb(132, 132, 8));
    EXPECT_EQ(b565.pixel(0, 0), rgb(132, 130, 8));
    // Neighbouring five-bit levels lie at most 9 apart (123 and 132), so the nearest is within 4;
    // six-bit ones at most 5 apart (125 and 130), so within 2.
    for (int v = 0; v < 256; ++v) {
        EXPECT_LE(std::abs(expand5(nearest5(v)) - v), 4) << v;
        EXPECT_LE(std::abs(expand6(nearest6(v)) - v), 2) << v;
    }
}

TEST(Bitmap, IndexPastAShortTableReadsBlack) {
    Bitmap b(2, 1, PixelFormat::Indexed8, {kWhite, rgb(1, 2, 3)});
    // setPixel would pick an entry the table has; setIndexAt is what puts 200 beside a two-entry
    // table.
    b.setIndexAt(0, 0, 200);
    EXPECT_EQ(b.pixel(0, 0), kBlack);
}

TEST(Bitmap, EmptyBitmapsHaveNoPixels) {
    const Bitmap empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.pixel(0, 0), CLR_INVALID);
    const Bitmap noRows(5, 0);
    EXPECT_TRUE(noRows.empty());
}

TEST(Bitmap, RefusesSizesPastTheLimits) {
    EXPECT_TRUE(pictureSizeAllowed(16384, 16384));
    EXPECT_FALSE(pictureSizeAllowed(kMaxPictureSide + 1, 1));
    // 65536 * 65536 is 2^32, which would wrap to 0 in a 32-bit product.
    EXPECT_FALSE(pictureSizeAllowed(65536, 65536));
    EXPECT_FALSE(pictureSizeAllowed(-1, 1));
}

} // namespace
} // namespace quorvel
