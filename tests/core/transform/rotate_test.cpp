#include "transform/rotate.h"

#include "common/error.h"
#include "common/parallel.h"
#include "support/labelled_picture.h"
#include "support/random_picture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <set>

namespace quorvel {
namespace {

using test::labelled;
using test::labelOf;
using test::placeOfLabel;
using test::randomPicture;
Bitmap turned(const Bitmap& source, int angle, RotationAlgorithm algorithm) {
    return rotatePicture(source, angle, algorithm);
}

struct SideCase {
    int width, height;
    std::int64_t side;
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class RotationSide : public ::testing::TestWithParam<SideCase> {};

TEST_P(RotationSide, IsTheDiagonalRoundedUp) {
    EXPECT_EQ(rotationSide(GetParam().width, GetParam().height), GetParam().side);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RotationSide,
                         ::testing::Values(SideCase{400, 300, 500}, SideCase{401, 300, 501}, SideCase{620, 380, 728},
                                           SideCase{640, 480, 800}, SideCase{1300, 1000, 1641}, SideCase{1, 1, 2},
                                           SideCase{0, 0, 0},
                                           // 2 x 32768^2 is 2^31: past a 32-bit sum, not past ours.
                                           SideCase{32768, 32768, 46341}));

TEST(RotationRadians, AreTheFloatsTheAngleBoxGives) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rotationRadians(45)), 0x3F490FDBu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rotationRadians(180)), 0x40490FDBu);
    constexpr long double kPi = 3.14159265358979323846264338327950288L;
    for (int angle = 1; angle <= 359; ++angle)
        EXPECT_EQ(rotationRadians(angle), static_cast<float>(angle * kPi / 180)) << angle;
}

// How often RotateForward reaches each result pixel of a W x H picture.
std::map<std::pair<std::int64_t, std::int64_t>, int> forwardReach(int w, int h, int angle) {
    const std::int64_t side = rotationSide(w, h);
    const ForwardTurn turn(w, h, rotationRadians(angle), rotationCentre(side));
    std::map<std::pair<std::int64_t, std::int64_t>, int> reach;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Place p = turn.placeOf(x, y);
            ++reach[{p.column, p.row}];
        }
    return reach;
}

TEST(RotateForward, At45DegreesWritesTheKnownNumberOfPixelsTwiceOrMore) {
    const auto reach = forwardReach(400, 300, 45);
    int many = 0;
    for (const auto& [place, times] : reach) many += times >= 2;
    EXPECT_EQ(many, 20538);
}

class ForwardQuarterTurn : public ::testing::TestWithParam<int> {};

TEST_P(ForwardQuarterTurn, ReachesAllButOnePixelOfTheTurnedPicture) {
    const auto reach = forwardReach(400, 300, GetParam());
    EXPECT_EQ(reach.size(), 119999u);
    int twice = 0;
    for (const auto& [place, times] : reach) twice += times == 2;
    EXPECT_EQ(twice, 1);

    // The centre pixel and its neighbour above land on the result's centre.
    const std::int64_t centre = 250;
    EXPECT_EQ(reach.at({centre, centre}), 2);
}

INSTANTIATE_TEST_SUITE_P(Angles, ForwardQuarterTurn, ::testing::Values(90, 180, 270));

TEST(RotateForward, KeepsTheLastWriteAndLeavesHolesWhiteAt45Degrees) {
    const auto reach = forwardReach(400, 300, 45);
    const Bitmap result = turned(labelled(400, 300), 45, RotationAlgorithm::Forward);
    // The last source pixel in row order that lands on a place is the one shown.
    const std::int64_t side = rotationSide(400, 300);
    const ForwardTurn turn(400, 300, rotationRadians(45), rotationCentre(side));
    std::map<std::pair<std::int64_t, std::int64_t>, Colour> last;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const Place p = turn.placeOf(x, y);
            last[{p.column, p.row}] = labelOf(x, y);
        }
    for (const auto& [place, colour] : last)
        ASSERT_EQ(result.pixel(static_cast<int>(place.first), static_cast<int>(place.second)), colour);
    // About one pixel in six of the turned picture's area is a hole.
    const double holes = 120000.0 - static_cast<double>(reach.size());
    EXPECT_GT(holes / 120000.0, 0.12);
    EXPECT_LT(holes / 120000.0, 0.22);
}

TEST(RotateInverse, At90DegreesReadsTheQuarterTurnOrItsNeighbour) {
    const Bitmap result = turned(labelled(400, 300), 90, RotationAlgorithm::Inverse);
    EXPECT_EQ(placeOfLabel(result.pixel(250, 100)).column, 51);
    EXPECT_EQ(placeOfLabel(result.pixel(250, 100)).row, 150);
    int read = 0;
    for (int i = 0; i < 500; ++i)
        for (int j = 0; j < 500; ++j) {
            const Colour c = result.pixel(j, i);
            if (c == kBlack) continue;
            ++read;
            // The exact clockwise quarter turn reads (W/2 + v, H/2 - u).
            const Place p = placeOfLabel(c);
            ASSERT_LE(std::abs(p.column - (200 + (i - 250))), 1) << j << "," << i;
            ASSERT_LE(std::abs(p.row - (150 - (j - 250))), 1) << j << "," << i;
        }
    EXPECT_NEAR(read, 120000, 1000);
}

TEST(RotateInverse, At180DegreesCopiesTheMiddleRowIntoTwoQuarters) {
    const Bitmap result = turned(labelled(400, 300), 180, RotationAlgorithm::Inverse);
    struct Read {
        int j, i, x, y;
    };
    for (const Read r : {Read{100, 100, 350, 150}, Read{400, 400, 50, 150}, Read{250, 100, 200, 150}}) {
        const Place p = placeOfLabel(result.pixel(r.j, r.i));
        EXPECT_EQ(p.column, r.x) << r.j << "," << r.i;
        EXPECT_EQ(p.row, r.y) << r.j << "," << r.i;
    }
    EXPECT_EQ(result.pixel(300, 100), kBlack);
    EXPECT_EQ(result.pixel(100, 300), kBlack);
}

TEST(RotateInverse, At180DegreesOnAnOddSideIsAllBlack) {
    const Bitmap result = turned(labelled(401, 300), 180, RotationAlgorithm::Inverse);
    ASSERT_EQ(result.width(), 501);
    for (int i = 0; i < 501; ++i)
        for (int j = 0; j < 501; ++j) ASSERT_EQ(result.pixel(j, i), kBlack) << j << "," << i;
}

TEST(RotateInverse, NearNoTurnBreaksIntoShiftedStrips) {
    // At 1 degree rows drift from the exact turn by up to the cotangent (57).
    const Bitmap result = turned(labelled(400, 300), 1, RotationAlgorithm::Inverse);
    std::int64_t worst = 0;
    const long double r = static_cast<double>(rotationRadians(1));
    for (int i = 0; i < 500; ++i)
        for (int j = 0; j < 500; ++j) {
            const Colour c = result.pixel(j, i);
            if (c == kBlack) continue;
            const long double u = j - 250.0L, v = i - 250.0L;
            const auto exactRow = static_cast<std::int64_t>(-std::sin(r) * u + std::cos(r) * v);
            worst = std::max(worst, std::abs(placeOfLabel(c).row - (150 + exactRow)));
        }
    EXPECT_GE(worst, 50);
    EXPECT_LE(worst, 59);
}

struct ClockwiseCase {
    const char* desc;
    RotationAlgorithm algorithm;
    Colour outside;
};
void PrintTo(const ClockwiseCase& c, std::ostream* os) { *os << c.desc; }

class BothAlgorithms : public ::testing::TestWithParam<ClockwiseCase> {};

TEST_P(BothAlgorithms, TurnClockwiseAndFillTheCornersTheirOwnWay) {
    // At 90 degrees the top rows become the rightmost columns and the left
    // columns the top rows. Two of each, since either algorithm may be one off.
    Bitmap source(400, 300, PixelFormat::Rgb24);
    for (int x = 0; x < 400; ++x)
        for (int y : {0, 1}) source.setPixel(x, y, rgb(255, 0, 0));
    for (int y = 2; y < 300; ++y)
        for (int x : {0, 1}) source.setPixel(x, y, rgb(0, 0, 255));
    const Bitmap result = turned(source, 90, GetParam().algorithm);
    ASSERT_EQ(result.width(), 500);
    // The turned picture is 300 wide and 400 tall: columns 100..399, rows 50..449.
    EXPECT_EQ(result.pixel(399, 250), rgb(255, 0, 0));
    EXPECT_EQ(result.pixel(250, 50), rgb(0, 0, 255));
    EXPECT_EQ(result.pixel(250, 449), kWhite); // from the source's right column
    EXPECT_EQ(result.pixel(0, 0), GetParam().outside);
    EXPECT_EQ(result.pixel(499, 499), GetParam().outside);
}

INSTANTIATE_TEST_SUITE_P(Algorithms, BothAlgorithms,
                         ::testing::Values(ClockwiseCase{"forward", RotationAlgorithm::Forward, kWhite},
                                           ClockwiseCase{"inverse", RotationAlgorithm::Inverse, kBlack}),
                         [](const auto& info) { return std::string(info.param.desc); });

TEST(RotatePicture, OfAnEmptyPictureIsEmpty) {
    EXPECT_TRUE(rotatePicture(Bitmap(), 45, RotationAlgorithm::Forward).empty());
    EXPECT_TRUE(rotatePicture(Bitmap(), 45, RotationAlgorithm::Inverse).empty());
}

TEST(RotatePicture, ReadsATableFormatThroughItsColours) {
    Bitmap source(4, 2, PixelFormat::Indexed1, {kBlack, rgb(10, 20, 30)});
    source.setPixel(0, 0, rgb(10, 20, 30));
    const Bitmap result = rotatePicture(source, 180, RotationAlgorithm::Forward);
    ASSERT_EQ(result.format(), PixelFormat::Rgb24);
    // (0, 0) is 2 left of and 1 above the centre (2, 1): half-turned, it lands
    // 2 right of and 1 below the result's centre (2.5, 2.5), truncated.
    EXPECT_EQ(result.pixel(4, 3), rgb(10, 20, 30));
}

TEST(RotatePicture, RefusesASquareBeyondTheLimitBeforeTakingMemory) {
    // 65536 x 1 is a small picture whose square (65537 a side) is not.
    const Bitmap thin(65536, 1, PixelFormat::Indexed1, {kBlack, kWhite});
    try {
        rotatePicture(thin, 45, RotationAlgorithm::Inverse);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The rotated picture would be 65537 x 65537 pixels; the limit is 65536 pixels a side "
                               "and 268435456 pixels in all");
    }
}

void expectShortcutsAgree(const Bitmap& source, int angle) {
    const std::int64_t side = rotationSide(source.width(), source.height());
    const float r = rotationRadians(angle), c = rotationCentre(side);
    for (bool inverse : {false, true}) {
        Bitmap fast(static_cast<int>(side), static_cast<int>(side));
        Bitmap reference = fast;
        if (inverse) {
            RotateInverse(source, fast, r, c);
            RotateInverseReference(source, reference, r, c);
        } else {
            RotateForward(source, fast, r, c);
            RotateForwardReference(source, reference, r, c);
        }
        ASSERT_EQ(fast, reference) << (inverse ? "inverse " : "forward ") << source.width() << "x" << source.height()
                                   << " at " << angle;
    }
}

TEST(RotateShortcuts, AgreeWithTheExtendedFormatAtEveryAngle) {
    const Bitmap colour = randomPicture(61, 47, PixelFormat::Rgb24, 7);
    const Bitmap indexed = randomPicture(40, 40, PixelFormat::Indexed8, 8);
    // Larger than the blocks the turns work through, both ways: the twice
    // written places where two blocks meet must keep the later write. A
    // square side of 200 ends its rows on a whole group of eight.
    // 132 wide has rows with no padding: the last pixel's read ends the picture.
    const Bitmap tiled = randomPicture(150, 131, PixelFormat::Rgb24, 9);
    const Bitmap unpadded = randomPicture(132, 101, PixelFormat::Rgb24, 11);
    const Bitmap tiledIndexed = randomPicture(131, 70, PixelFormat::Indexed8, 10);
    for (int angle = 1; angle <= 359; ++angle) {
        expectShortcutsAgree(colour, angle);
        expectShortcutsAgree(indexed, angle);
        expectShortcutsAgree(tiled, angle);
        expectShortcutsAgree(unpadded, angle);
        expectShortcutsAgree(tiledIndexed, angle);
    }
}

TEST(RotateShortcuts, AgreeOnLargePicturesWhereTheFormulaIsNearWholeNumbers) {
    // Quarter and half turns put many places within rounding of a whole
    // number; 1 and 179 degrees stretch the inverse's rows by the cotangent.
    const Bitmap even = randomPicture(400, 300, PixelFormat::Rgb24, 3);
    const Bitmap odd = randomPicture(401, 300, PixelFormat::Rgb24, 4);
    for (int angle : {1, 10, 45, 89, 90, 91, 179, 180, 181, 270, 359}) {
        expectShortcutsAgree(even, angle);
        expectShortcutsAgree(odd, angle);
    }
}

// The forward turn's bands grow with the square and shrink with the
// threads; at every count the turn must write what one thread writes.
TEST(RotateShortcuts, ForwardBandsOfEverySizeWriteAsOneThread) {
    const Bitmap source = randomPicture(700, 500, PixelFormat::Rgb24, 13);
    const int before = threadCount();
    for (int threads : {1, 2, 3, 7}) {
        setThreadCount(threads);
        for (int angle : {1, 45, 100, 200, 315}) expectShortcutsAgree(source, angle);
    }
    setThreadCount(before);
}

TEST(RotateShortcuts, ForwardFallsBackWhereTheDoubleCrossesAWholeNumber) {
    // At 41 degrees about the centre 1.42612457 (0x1.6d168p+0), the row of
    // source pixel (1829, 618) of a 2001 x 2001 picture is 0.9999...44 below
    // 257 in the extended format, while the doubles of its two products, each
    // near 1000, sum to 257 + 5.7e-14: nearer a whole number than the
    // allowance, and on the other side of it. Only the fallback lands it in
    // row 256, as the reference does.
    const float r = rotationRadians(41), c = 0x1.6d168p+0f;
    const ForwardTurn turn(2001, 2001, r, c);
    const long double rowSum = (turn.cosDy()[618] + turn.sinDx()[1829]) + c;
    ASSERT_LT(rowSum, 257.0L);
    ASSERT_GT((static_cast<double>(turn.cosDy()[618]) + static_cast<double>(turn.sinDx()[1829])) + double{c}, 257.0);
    ASSERT_EQ(turn.rowOf(1829, 618), 256);
    const Bitmap source = randomPicture(2001, 2001, PixelFormat::Rgb24, 12);
    Bitmap fast(1200, 300);
    Bitmap reference = fast;
    RotateForward(source, fast, r, c);
    RotateForwardReference(source, reference, r, c);
    EXPECT_EQ(fast.pixel(877, 256), source.pixel(1829, 618));
    EXPECT_EQ(fast, reference);
}

TEST(RotateShortcuts, InverseFallsBackWhereTheDoubleCrossesAWholeNumber) {
    // At 38 degrees about the centre 0x1.e606f6p-1, result pixel (526, 807)
    // fetches from source column offset 910: its quotient lies 1.3e-14 above
    // 910 in the extended format, while the doubles give 909.99999999999989.
    // Only the fallback reads column 950 + 910 of this 1900-wide source.
    const float r = rotationRadians(38), c = 0x1.e606f6p-1f;
    const Bitmap source = randomPicture(1900, 1000, PixelFormat::Rgb24, 13);
    Bitmap fast(810, 810);
    Bitmap reference = fast;
    RotateInverse(source, fast, r, c);
    RotateInverseReference(source, reference, r, c);
    EXPECT_NE(reference.pixel(526, 807), kBlack);
    EXPECT_EQ(fast, reference);
}

} // namespace
} // namespace quorvel
