/*
 * Pins down how pictures are enlarged and shrunk at the fixed zoom positions, down to single pixel
 * values. A typical test turns a position into a float factor with zoomFactorAt, hands it to
 * zoomPicture, and compares size and pixels with expected numbers or with labelled pixels whose
 * colour tells where they came from. The last group bypasses zoomPicture: expectSameAsReference
 * runs a fast routine and its reference on equal targets and demands identical bitmaps. The
 * expected numbers fix the exact arithmetic, truncation and wrapped values included, so a change
 * in rounding shows up as a failure.
 */
#include "transform/zoom.h"

#include "common/error.h"
#include "support/labelled_picture.h"
#include "support/random_picture.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace quorvel {
namespace {

using test::labelled;
using test::labelOf;
using test::randomPicture;

// One zoom position and what it must yield. The factors are 10 to the power (position - 10) / 10,
// so ten steps multiply by ten: position 7 gives 0.5012 and position 17 gives 5.012.
struct FactorCase {
    int position;
    // The factor's exact float pattern; its last bits can decide which source pixel a result pixel
    // reads.
    std::uint32_t bits;
    const char* text;
    int width, height; // of a 400 x 300 picture
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FactorCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const FactorCase& c, std::ostream* os) { *os << "position " << c.position; }

class ZoomFactors : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ZoomFactors, GiveTheFloatTextAndSize) {
    const FactorCase& c = GetParam();
    const float z = zoomFactorAt(c.position);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(z), c.bits);
    EXPECT_EQ(ZoomFactorText(z), c.text);
    // Sizes are truncated, not rounded: at position 1, 300 x 0.1259 is 37.77 and gives 37 rows.
    const Bitmap result = zoomPicture(Bitmap(400, 300), z, Interpolation::None);
    EXPECT_EQ(result.width(), c.width);
    EXPECT_EQ(result.height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(
    AllPositions, ZoomFactors,
    ::testing::Values(FactorCase{0, 0x3DCCCCCD, "0.1", 40, 30}, FactorCase{1, 0x3E00E9F9, "0.1259", 50, 37},
                      FactorCase{2, 0x3E224B06, "0.1585", 63, 47}, FactorCase{3, 0x3E4C509B, "0.1995", 79, 59},
                      FactorCase{4, 0x3E809BCC, "0.2512", 100, 75}, FactorCase{5, 0x3EA1E89B, "0.3162", 126, 94},
                      FactorCase{6, 0x3ECBD4B4, "0.3981", 159, 119}, FactorCase{7, 0x3F004DCE, "0.5012", 200, 150},
                      FactorCase{8, 0x3F21866C, "0.631", 252, 189}, FactorCase{9, 0x3F4B5918, "0.7943", 317, 238},
                      FactorCase{10, 0x3F800000, "1", 400, 300}, FactorCase{11, 0x3FA12478, "1.259", 503, 377},
                      FactorCase{12, 0x3FCADDC8, "1.585", 633, 475}, FactorCase{13, 0x3FFF64C1, "1.995", 798, 598},
                      FactorCase{14, 0x4020C2BF, "2.512", 1004, 753}, FactorCase{15, 0x404A62C2, "3.162", 1264, 948},
                      FactorCase{16, 0x407EC9E1, "3.981", 1592, 1194}, FactorCase{17, 0x40A06142, "5.012", 2004, 1503},
                      FactorCase{18, 0x40C9E807, "6.31", 2523, 1892}, FactorCase{19, 0x40FE2F5E, "7.943", 3177, 2382},
                      FactorCase{20, 0x41200000, "10", 4000, 3000}));

// Four significant digits are kept before the zeros go: 6.30957 becomes 6.310 and then 6.31.
TEST(ZoomFactorText, DropsTrailingZerosAndThePoint) {
    EXPECT_EQ(ZoomFactorText(1.0f), "1");
    EXPECT_EQ(ZoomFactorText(10.0f), "10");
    EXPECT_EQ(ZoomFactorText(6.30957365f), "6.31");
    EXPECT_EQ(ZoomFactorText(0.100000001f), "0.1");
    EXPECT_EQ(ZoomFactorText(0.5f), "0.5");
}

// Every pixel a colour of its own: (x, y) as x + 1 + (y << 12).

TEST(ZoomNearest, AtFactorOneIsAnExactCopyWithEitherInterpolation) {
    const Bitmap source = labelled(37, 23);
    for (Interpolation i : {Interpolation::None, Interpolation::Bilinear})
        EXPECT_EQ(zoomPicture(source, zoomFactorAt(10), i), source);
}

TEST(ZoomNearest, AtPosition0SamplesEveryTenthPixelOneBefore) {
    const Bitmap result = zoomPicture(labelled(400, 300), zoomFactorAt(0), Interpolation::None);
    ASSERT_EQ(result.width(), 40);
    ASSERT_EQ(result.height(), 30);
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 40; ++j) {
            // The float for position 0 lies slightly above 0.1, so j / z falls just short of 10 *
            // j and truncates to the pixel before it: column 1 reads 9, column 39 reads 389.
            // Column 0 stays at 0.
            const int x = j == 0 ? 0 : 10 * j - 1;
            const int y = i == 0 ? 0 : 10 * i - 1;
            ASSERT_EQ(result.pixel(j, i), labelOf(x, y)) << j << "," << i;
        }
}

// The float 10 is exact, so the shift by one seen at position 0 does not arise and integer
// division names the source pixel: column 69 reads column 6.
TEST(ZoomNearest, AtPosition20MakesBlocksOfTenByTen) {
    const Bitmap source = labelled(7, 5);
    const Bitmap result = zoomPicture(source, zoomFactorAt(20), Interpolation::None);
    ASSERT_EQ(result.width(), 70);
    ASSERT_EQ(result.height(), 50);
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 70; ++j) ASSERT_EQ(result.pixel(j, i), source.pixel(j / 10, i / 10));
}

// Positions 0 to 9 are the factors below 1, where the choice of interpolation must not alter a
// pixel.
TEST(ZoomNearest, BilinearChosenBelowFactorOneGivesTheSameResult) {
    const Bitmap source = labelled(50, 40);
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(zoomPicture(source, zoomFactorAt(p), Interpolation::Bilinear),
                  zoomPicture(source, zoomFactorAt(p), Interpolation::None))
            << p;
}

TEST(ZoomNearest, ReadsATableFormatThroughItsColours) {
    Bitmap source(2, 2, PixelFormat::Indexed4, {kBlack, rgb(200, 100, 50)});
    source.setPixel(0, 1, kBlack); // a new table picture starts at the entry closest to white
    // Result (15, 15) comes from source (1, 1), which still has its starting colour, and (5, 15)
    // comes from (0, 1), which was set to black.
    const Bitmap result = zoomPicture(source, zoomFactorAt(20), Interpolation::None);
    EXPECT_EQ(result.format(), PixelFormat::Rgb24);
    EXPECT_EQ(result.pixel(15, 15), rgb(200, 100, 50));
    EXPECT_EQ(result.pixel(5, 15), kBlack);
}

std::vector<int> reds(const Bitmap& b, int row) {
    std::vector<int> out;
    for (int x = 0; x < b.width(); ++x) out.push_back(red(b.pixel(x, row)));
    return out;
}

// One pixel high, with the values in red alone. Green and blue stay 0, so anything leaking between
// channels can be seen.
Bitmap redRow(std::initializer_list<int> values) {
    Bitmap b(static_cast<int>(values.size()), 1);
    int x = 0;
    for (int v : values) b.setPixel(x++, 0, rgb(v, 0, 0));
    return b;
}

// Within a block of ten the right neighbour's weight is offset / 9, so the ramp reaches the
// neighbour's full value in the block's last column: column 1 gives 255 / 9 = 28.3, cut to 28, and
// column 9 gives 255. Source pixel 1 is never set and keeps the white of a new picture.
TEST(ZoomBilinear, AtPosition20RampsAndBlendsTowardTheWhiteBeyondTheEdges) {
    Bitmap source(2, 1);
    source.setPixel(0, 0, kBlack);
    const Bitmap result = zoomPicture(source, zoomFactorAt(20), Interpolation::Bilinear);
    ASSERT_EQ(result.width(), 20);
    ASSERT_EQ(result.height(), 10);
    // Fractions are cut off, so a sum that lands just short of a whole number comes out one lower:
    // 84 for 85, 169 for 170, 254 for 255.
    EXPECT_EQ(reds(result, 0), (std::vector<int>{0, 28, 56, 84, 113, 141, 169, 198, 226, 255, 255, 255, 255, 255, 255,
                                                 255, 254, 255, 255, 255}));
    // Row 5 has weight 5 / 9 toward the white below the picture. Column 0 gives 255 x 5 / 9 = 141,
    // and column 3 gives 255 x (1 - 4 / 9 x 6 / 9) = 179.
    const std::vector<int> row5 = reds(result, 5);
    EXPECT_EQ(std::vector<int>(row5.begin(), row5.begin() + 10),
              (std::vector<int>{141, 154, 166, 179, 192, 204, 217, 229, 242, 255}));
    // Gray in, gray out: the channels blend alike.
    EXPECT_EQ(result.pixel(3, 5), grayColour(179));
}

// The weight is offset / (z - 1), which passes 1 when z is close to 1. Column 1 reads source 0
// with weight 1 / 0.2589 = 3.862, so 255 x 3.862 = 984, less 768 is 216. Column 2 reads source 1
// with weight 0.7411 / 0.2589 = 2.862, so 255 x (1 - 2.862) = -474, plus 512 is 38. Clamping would
// change both values.
TEST(ZoomBilinear, AtPosition11WrapsNegativeWeightsModulo256) {
    const Bitmap result = zoomPicture(redRow({0, 255, 0}), zoomFactorAt(11), Interpolation::Bilinear);
    ASSERT_EQ(result.width(), 3);
    ASSERT_EQ(result.height(), 1);
    EXPECT_EQ(reds(result, 0), (std::vector<int>{0, 216, 38}));
    // Red wraps within its own channel; nothing may carry over into green.
    EXPECT_EQ(green(result.pixel(1, 0)), 0);
}

// Here z - 1 is 6.943, so the weight passes 1 only slightly, at the end of a block. Column 7 gives
// 255 x 7 / 6.943 = 257, wrapped to 1; column 15 gives 255 x (1 - 1.0163) = -4, wrapped to 252.
TEST(ZoomBilinear, AtPosition19WrapsSlightlyNegativeWeights) {
    const Bitmap result = zoomPicture(redRow({0, 255, 0}), zoomFactorAt(19), Interpolation::Bilinear);
    ASSERT_EQ(result.width(), 23);
    ASSERT_EQ(result.height(), 7);
    EXPECT_EQ(reds(result, 0), (std::vector<int>{0, 36, 73, 110, 146, 183, 220, 1, 252, 216, 179, 142, 106, 69, 32, 252,
                                                 4, 40, 77, 114, 151, 187, 224}));
}

TEST(ZoomPicture, OfAnEmptyPictureIsEmpty) {
    for (int p : {0, 10, 20}) EXPECT_TRUE(zoomPicture(Bitmap(), zoomFactorAt(p), Interpolation::Bilinear).empty());
}

TEST(ZoomPicture, RefusesAResultBeyondTheLimitBeforeTakingMemory) {
    // A 1-bit picture of 8192 x 4096 takes 4 MB; ten times larger it would be 100 times that in 24 bits.
    const Bitmap wide(8192, 4096, PixelFormat::Indexed1, {kBlack, kWhite});
    // The result breaks both limits, the width and the total of about 3.36 thousand million
    // pixels. Only Error is caught, so another exception, such as a failed allocation, would also
    // fail the test.
    try {
        zoomPicture(wide, zoomFactorAt(20), Interpolation::None);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The zoomed picture would be 81920 x 40960 pixels; the limit is 65536 pixels a side and "
                               "268435456 pixels in all");
    }
}

// The 130,000,000 pixels stay below the limit of 268,435,456 and both sides below 65536, so this
// has to succeed.
TEST(ZoomPicture, MakesTheLargestFactor10ResultOfAFullRawPicture) {
    const Bitmap source = labelled(1300, 1000);
    const Bitmap result = zoomPicture(source, zoomFactorAt(20), Interpolation::None);
    ASSERT_EQ(result.width(), 13000);
    ASSERT_EQ(result.height(), 10000);
    EXPECT_EQ(result.pixel(12999, 9999), labelOf(1299, 999));
    EXPECT_EQ(result.pixel(6543, 2109), labelOf(654, 210));
}


// Runs both routines on the same source and factor, calling them directly instead of through
// zoomPicture, so the targets must be given their zoomed size here first.
template <void (*Fast)(const Bitmap&, Bitmap&, float), void (*Reference)(const Bitmap&, Bitmap&, float)>
void expectSameAsReference(const Bitmap& source, float z) {
    const ZoomSize size = zoomedSize(source.width(), source.height(), z);
    Bitmap fast(static_cast<int>(size.width), static_cast<int>(size.height));
    // The copy gives both targets equal contents, so a difference can only come from what the
    // routines write.
    Bitmap reference = fast;
    Fast(source, fast, z);
    Reference(source, reference, z);
    // A fatal failure leaves this helper only; the calling loop goes on with its next case.
    ASSERT_EQ(fast, reference) << source.width() << "x" << source.height() << " at " << z;
}

TEST(ZoomRowWise, NearestAgreesWithTheReferenceOnEveryPixelAtEveryPosition) {
    for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Indexed8, PixelFormat::Rgb565})
        for (int p = 0; p < kZoomPositions; ++p)
            expectSameAsReference<ZoomNearest, ZoomNearestReference>(randomPicture(157, 93, format, 11u + p),
                                                                     zoomFactorAt(p));
    expectSameAsReference<ZoomNearest, ZoomNearestReference>(randomPicture(1300, 1000, PixelFormat::Rgb24, 5),
                                                             zoomFactorAt(3));
}

// Starts at position 11, the first factor above 1, because bilinear gives the nearest result at
// and below 1.
TEST(ZoomRowWise, BilinearAgreesWithTheReferenceOnEveryPixelAtEveryEnlargement) {
    for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Indexed8})
        for (int p = 11; p < kZoomPositions; ++p)
            expectSameAsReference<ZoomBilinear, ZoomBilinearReference>(randomPicture(61, 37, format, 3u + p),
                                                                       zoomFactorAt(p));
    // Factor 10 takes the whole-number path: a larger picture, and the edges.
    expectSameAsReference<ZoomBilinear, ZoomBilinearReference>(randomPicture(400, 300, PixelFormat::Rgb24, 9),
                                                               zoomFactorAt(20));
    // With a single source pixel, the blends have no neighbour inside the picture to draw on.
    expectSameAsReference<ZoomBilinear, ZoomBilinearReference>(randomPicture(1, 1, PixelFormat::Rgb24, 1),
                                                               zoomFactorAt(20));
    // Flat patches and the extreme channels, where values are whole numbers
    // (or nearly) and the largest sums arise; 203 wide ends rows off a group.
    Bitmap patches(203, 50);
    for (int y = 0; y < patches.height(); ++y)
        for (int x = 0; x < patches.width(); ++x) {
            // Patches of 7 x 5 pixels take the four kinds in turn. The last kind is a gradient
            // whose channels stay within 0 to 255 because the picture is 203 wide and 50 high.
            const int patch = (x / 7 + y / 5) % 4;
            patches.setPixel(x, y, patch == 0 ? kBlack : patch == 1 ? kWhite : patch == 2 ? rgb(255, 0, 128) : rgb(x, y, 255 - x));
        }
    for (int p = 11; p < kZoomPositions; ++p) expectSameAsReference<ZoomBilinear, ZoomBilinearReference>(patches, zoomFactorAt(p));
    // Factor 10's sums in 15-bit limbs: runs of 0 and 255 (the largest sums,
    // and whole numbers), 0 beside 255 (the largest steps) and noise, over
    // 20 blocks of columns and a last one that ends inside a group of lanes,
    // every column phase against every row phase.
    Bitmap extremes = randomPicture(1030, 23, PixelFormat::Rgb24, 41);
    for (int y = 0; y < extremes.height(); ++y)
        for (int x = 0; x < extremes.width(); ++x) {
            // Runs of three columns share a kind, and the pattern shifts by one kind from row to
            // row. Kind 4 matches no branch and keeps the noise.
            const int kind = (x / 3 + y) % 5;
            if (kind == 0) extremes.setPixel(x, y, kWhite);
            if (kind == 1) extremes.setPixel(x, y, kBlack);
            if (kind == 2) extremes.setPixel(x, y, (x + y) % 2 ? kWhite : kBlack);
            if (kind == 3) extremes.setPixel(x, y, rgb(255, 0, x % 2 ? 255 : 0));
        }
    expectSameAsReference<ZoomBilinear, ZoomBilinearReference>(extremes, zoomFactorAt(20));
    // Weights of other factors take doubles, checked near whole numbers.
    for (int p : {11, 15, 19})
        expectSameAsReference<ZoomBilinear, ZoomBilinearReference>(randomPicture(300, 200, PixelFormat::Rgb24, 20u + p),
                                                                   zoomFactorAt(p));
}

} // namespace
} // namespace quorvel
