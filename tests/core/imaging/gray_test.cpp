/*
 * Checks the gray level of a colour, 0.3 red + 0.59 green + 0.11 blue rounded up. GrayOf has to
 * match GrayOfExtended on all 2^24 colours, while evaluation in doubles and in exact integers
 * differs on a known number of them, which guards the precision and order of operations.
 */
#include "imaging/gray.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

struct GrayCase {
    const char* desc;
    Colour colour;
    int level;
};
void PrintTo(const GrayCase& c, std::ostream* os) { *os << c.desc; }

class GrayOfWorked : public ::testing::TestWithParam<GrayCase> {};

TEST_P(GrayOfWorked, GivesTheLevel) {
    EXPECT_EQ(GrayOf(GetParam().colour), GetParam().level);
    EXPECT_EQ(GrayOfExtended(GetParam().colour), GetParam().level);
}

// Rounding up shows in pure red, 76.5 to 77, and pure blue, 28.05 to 29. For (1, 218, 28) the
// decimal sum is exactly 132, but doubles land just above it and give 133.
INSTANTIATE_TEST_SUITE_P(
    Levels, GrayOfWorked,
    ::testing::Values(GrayCase{"black", rgb(0, 0, 0), 0}, GrayCase{"white", rgb(255, 255, 255), 255},
                      GrayCase{"mid_gray", rgb(128, 128, 128), 128}, GrayCase{"pure_red", rgb(255, 0, 0), 77},
                      GrayCase{"pure_green", rgb(0, 255, 0), 151}, GrayCase{"pure_blue", rgb(0, 0, 255), 29},
                      GrayCase{"red_1", rgb(1, 0, 0), 1}, GrayCase{"blue_1", rgb(0, 0, 1), 1},
                      GrayCase{"rgb_200_100_50", rgb(200, 100, 50), 125},
                      GrayCase{"rgb_1_218_28_not_the_double_133", rgb(1, 218, 28), 132},
                      GrayCase{"blue_100_rounds_to_exactly_11", rgb(0, 0, 100), 11},
                      GrayCase{"invalid_reads_as_white", CLR_INVALID, 255},
                      GrayCase{"white_without_top_byte", 0x00FFFFFFu, 255}),
    [](const auto& info) { return std::string(info.param.desc); });

// The weights add up to 1, so the sum for gray v is v itself, and the slightest excess would round
// up to v + 1.
TEST(GrayOf, EveryGrayGivesItsOwnLevel) {
    for (int v = 0; v < 256; ++v) EXPECT_EQ(GrayOf(grayColour(v)), v) << v;
}

// The same formula evaluated in plain doubles, and exactly (the weights are
// dyadic: 0.3 = a/2^54, 0.59 = b/2^53, 0.11 = c/2^56), for comparison.
int grayInDoubles(int r, int g, int b) {
    // volatile has the weights read as doubles at run time instead of folded into the products
    // beforehand.
    volatile double wr = 0.3, wg = 0.59, wb = 0.11;
    const double s = (r * wr + g * wg) + b * wb;
    return static_cast<int>(std::ceil(s));
}

// The sum can reach about 255 * 2^56, past the signed 64-bit limit of 2^63.
__extension__ typedef __int128 Wide;

int grayExact(int r, int g, int b) {
    const auto a = static_cast<Wide>(std::ldexp(0.3, 54));
    const auto bb = static_cast<Wide>(std::ldexp(0.59, 53));
    const auto c = static_cast<Wide>(std::ldexp(0.11, 56));
    const Wide sum = r * a * 4 + g * bb * 8 + b * c; // in units of 2^-56
    const Wide one = static_cast<Wide>(1) << 56;
    // Adding one less than the divisor makes the integer division round up.
    return static_cast<int>((sum + one - 1) / one);
}

TEST(GrayOf, DiffersFromDoublesAndFromExactArithmeticOnTheKnownColoursOnly) {
    // The order of operations and the rounding to a double are what set these
    // counts; any other evaluation moves them.
    int differFromDoubles = 0;
    int differFromExact = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const int level = GrayOf(rgb(r, g, b));
                ASSERT_LE(level, 255);
                differFromDoubles += level != grayInDoubles(r, g, b);
                differFromExact += level != grayExact(r, g, b);
            }
    EXPECT_EQ(differFromDoubles, 1765);
    EXPECT_EQ(differFromExact, 31);
    EXPECT_EQ(grayInDoubles(1, 218, 28), 133);
}

TEST(GrayOf, ShortcutAgreesWithTheExtendedFormatOnEveryColour) {
    int extendedOnly = 0;
    for (Colour c = 0; c < 0x1000000u; ++c) {
        ASSERT_EQ(GrayOf(c), GrayOfExtended(c)) << std::hex << c;
        // A weighted sum divisible by 100 means a whole-number level, where the last bit decides
        // whether it rounds up: (1, 218, 28) gives 13200.
        extendedOnly += (30 * red(c) + 59 * green(c) + 11 * blue(c)) % 100 == 0;
    }
    // The colours the shortcut leaves to the extended format: about one in a hundred.
    EXPECT_GT(extendedOnly, 160000);
    EXPECT_LT(extendedOnly, 175000);
    EXPECT_EQ(GrayOf(CLR_INVALID), 255);
}

} // namespace
} // namespace quorvel
