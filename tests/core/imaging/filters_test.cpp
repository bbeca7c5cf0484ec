/*
 * Checks the five picture filters in two ways. Small pictures worked by hand fix the arithmetic:
 * high pass and the edges wrap modulo 256, low pass drops the fraction, and border pixels are
 * copied from the source. Then applyFilter is compared with applyFilterReference on generated
 * pictures of many sizes and formats. Agreement alone would miss a mistake made in both, so the
 * worked values have to hold as well. The seeds are fixed, so a failure comes back with the same
 * pixels on the next run.
 */
#include "imaging/filters.h"

#include "support/random_picture.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvel {
namespace {

// A 3 x 3 picture of `around` with `centre` in the middle, in one channel (red).
Bitmap centred(int centre, int around) {
    Bitmap b(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) b.setPixel(x, y, rgb(around, 0, 0));
    b.setPixel(1, 1, rgb(centre, 0, 0));
    return b;
}

// The picture is 3 x 3 in these cases, so (1, 1) is its one pixel with all eight neighbours and
// the one pixel a filter computes.
struct FilterCase {
    const char* desc;
    FilterKind kind;
    Bitmap picture;
    int centre; // red of the result's centre
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.desc; }

class FilterWorked : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterWorked, GivesTheChannelValue) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(red(applyFilter(c.picture, c.kind).pixel(1, 1)), c.centre);
}

// The five cells not written keep the white of a new bitmap. Taking the left neighbour by mistake
// would therefore give 10 - 255, which wraps to 11 and not to the expected 246.
Bitmap column(int above, int pixel) {
    Bitmap b(3, 3);
    for (int x = 0; x < 3; ++x) b.setPixel(x, 0, rgb(above, 0, 0));
    b.setPixel(1, 1, rgb(pixel, 0, 0));
    return b;
}

// High pass is nine times the centre less the eight around it: 1800 - 800 = 1000, less 3 * 256 is
// 232; 900 - 1600 = -700, plus 3 * 256 is 68. The low pass figures fit a centre weighing one third
// and a ring weighing two thirds: 255 * 2 / 3 = 170, 255 / 3 = 85, and 1 / 3 is cut to 0.
INSTANTIATE_TEST_SUITE_P(
    Values, FilterWorked,
    ::testing::Values(FilterCase{"high_pass_200_among_100_gives_1000_mod_256", FilterKind::HighPass, centred(200, 100), 232},
                      FilterCase{"high_pass_100_among_200_gives_minus_700_mod_256", FilterKind::HighPass, centred(100, 200), 68},
                      FilterCase{"vertical_10_below_20_gives_246", FilterKind::VerticalEdge, column(20, 10), 246},
                      FilterCase{"vertical_20_below_10_gives_10", FilterKind::VerticalEdge, column(10, 20), 10},
                      FilterCase{"low_pass_0_among_255_gives_170", FilterKind::LowPass, centred(0, 255), 170},
                      FilterCase{"low_pass_255_among_0_gives_85", FilterKind::LowPass, centred(255, 0), 85},
                      FilterCase{"low_pass_1_among_0_gives_0", FilterKind::LowPass, centred(1, 0), 0}),
    [](const auto& info) { return std::string(info.param.desc); });

// The loops below take their filters from this list, so a new FilterKind is not covered by them
// until it is added here.
const FilterKind kAll[] = {FilterKind::LowPass, FilterKind::HighPass, FilterKind::VerticalEdge, FilterKind::HorizontalEdge,
                           FilterKind::DiagonalEdge};

Bitmap noise(int w, int h, bool greenZero) {
    Bitmap b(w, h);
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps by definition, so the sequence is the same on platforms
            // with a 32-bit unsigned. The channels skip the lowest eight bits because in such a
            // generator those repeat after at most 256 steps.
            seed = seed * 1103515245u + 12345u;
            b.setPixel(x, y, rgb((seed >> 8) & 255, greenZero ? 0 : (seed >> 16) & 255, (seed >> 24) & 255));
        }
    return b;
}

TEST(Filters, HorizontalAndDiagonalEdgesSubtractTheirNeighbour) {
    Bitmap b(3, 3);
    b.setPixel(0, 1, rgb(30, 0, 0)); // left of the centre
    b.setPixel(0, 0, rgb(50, 0, 0)); // above-left
    b.setPixel(1, 1, rgb(40, 0, 0));
    // Horizontal subtracts the pixel to the left, 40 - 30 = 10; diagonal the one above-left, 40 -
    // 50 = -10, which wraps to 246. The two neighbours differ so that mixing them up shows.
    EXPECT_EQ(red(applyFilter(b, FilterKind::HorizontalEdge).pixel(1, 1)), 10);
    EXPECT_EQ(red(applyFilter(b, FilterKind::DiagonalEdge).pixel(1, 1)), 246);
}

TEST(Filters, OneColourStaysForLowAndHighPassAndGoesBlackInsideForEdges) {
    Bitmap plain(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) plain.setPixel(x, y, rgb(90, 150, 210));
    EXPECT_EQ(applyFilter(plain, FilterKind::LowPass), plain);
    // With all nine pixels alike, high pass gives 9c - 8c = c, so the colour survives without
    // wrapping.
    EXPECT_EQ(applyFilter(plain, FilterKind::HighPass), plain);
    for (FilterKind k : {FilterKind::VerticalEdge, FilterKind::HorizontalEdge, FilterKind::DiagonalEdge}) {
        const Bitmap r = applyFilter(plain, k);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                // The outermost rows and columns lack some neighbours and are copied, so they keep
                // the colour while the inside drops to c - c = 0.
                const bool border = x == 0 || y == 0 || x == 5 || y == 4;
                EXPECT_EQ(r.pixel(x, y), border ? rgb(90, 150, 210) : kBlack) << x << "," << y;
            }
    }
}

TEST(Filters, BorderKeptAndOnlyInnerPixelsComputedFromTheSource) {
    const Bitmap source = noise(7, 6, false);
    for (FilterKind k : kAll) {
        const Bitmap r = applyFilter(source, k);
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(r.pixel(x, 0), source.pixel(x, 0));
            EXPECT_EQ(r.pixel(x, 5), source.pixel(x, 5));
        }
        for (int y = 0; y < 6; ++y) {
            EXPECT_EQ(r.pixel(0, y), source.pixel(0, y));
            EXPECT_EQ(r.pixel(6, y), source.pixel(6, y));
        }
        // Reads come from the source only: the vertical edge of (1, 2) uses the
        // source's (1, 1), not the result's.
        if (k == FilterKind::VerticalEdge) {
            // The mask turns a negative difference into its value modulo 256, as the filter stores
            // it: -10 & 255 is 246.
            EXPECT_EQ(red(r.pixel(1, 2)), (red(source.pixel(1, 2)) - red(source.pixel(1, 1))) & 255);
        }
    }
}

TEST(Filters, ChannelsNeverMix) {
    // Green is 0 throughout the source, so any other green in a result must have leaked in from
    // red or blue.
    const Bitmap source = noise(9, 9, true);
    for (FilterKind k : kAll) {
        const Bitmap r = applyFilter(source, k);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) EXPECT_EQ(green(r.pixel(x, y)), 0);
    }
}

TEST(Filters, ThinPicturesComeOutUnchangedAndThreeByThreeOnlyInTheCentre) {
    for (FilterKind k : kAll) {
        // With just two rows or two columns, each pixel lies on the border and none is left to
        // compute.
        const Bitmap wide = noise(9, 2, false), tall = noise(2, 9, false);
        EXPECT_EQ(applyFilter(wide, k), wide);
        EXPECT_EQ(applyFilter(tall, k), tall);
        const Bitmap three = noise(3, 3, false);
        const Bitmap r = applyFilter(three, k);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                if (x != 1 || y != 1) {
                    EXPECT_EQ(r.pixel(x, y), three.pixel(x, y));
                }
    }
}

TEST(Filters, ColourTablePicturesStoreTheClosestTableColourAndKeepTheirFormat) {
    // The computed 170 is 42 away from the gray entry but 85 from white, so gray is stored
    // although neither matches.
    std::vector<Colour> table = {kBlack, kWhite, rgb(128, 128, 128)};
    Bitmap b(3, 3, PixelFormat::Indexed8, table);
    b.setPixel(1, 1, kBlack); // low pass of white around black: 170 -> the table's 128 gray
    const Bitmap r = applyFilter(b, FilterKind::LowPass);
    EXPECT_EQ(r.format(), PixelFormat::Indexed8);
    EXPECT_EQ(r.pixel(1, 1), rgb(128, 128, 128));
}

TEST(Filters, RowWiseAgreesWithThePixelByPixelReferenceOnLargeRandomPictures) {
    struct Size {
        int w, h;
    };
    // The sizes step from no inner pixel (1 x 1, 2 x 7) to one (3 x 3) and two (4 x 3), then to
    // rows long enough for whole-row work, one of them of odd width.
    for (const Size s : {Size{1, 1}, Size{2, 7}, Size{3, 3}, Size{4, 3}, Size{641, 357}, Size{1300, 1000}}) {
        const Bitmap source = noise(s.w, s.h, false);
        for (FilterKind k : kAll) ASSERT_EQ(applyFilter(source, k), applyFilterReference(source, k)) << s.w << "x" << s.h;
    }
    // Extreme channels: the wrap of high pass and the largest low pass sum.
    Bitmap corners(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) corners.setPixel(x, y, (x + y) % 2 ? kWhite : kBlack);
    for (FilterKind k : kAll) EXPECT_EQ(applyFilter(corners, k), applyFilterReference(corners, k));
}

// A 32-bit picture whose fourth bytes are all alike (0xFF, as a BMP with
// alpha writes them for an opaque picture) keeps them alike under every
// filter: another program reading them as alpha sees the picture whole.
TEST(Filters, ThirtyTwoBitPicturesKeepTheirFourthBytes) {
    for (const std::uint8_t fourth : {std::uint8_t{0xFF}, std::uint8_t{0}, std::uint8_t{0x80}}) {
        Bitmap source(37, 23, PixelFormat::Rgb32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                // At 37 x 23 the largest red is 36 * 7 = 252 and the largest green 22 * 11 = 242,
                // so both fit a byte unmasked; x * y reaches 792 and needs the mask.
                source.setPixel(x, y, rgb(x * 7, y * 11, (x * y) & 0xFF));
                // Pixel x takes bytes 4x to 4x + 3 of its row. The last is not part of the colour
                // pixel returns, so it is written and checked through row.
                source.row(y)[4 * x + 3] = fourth;
            }
        for (FilterKind k : kAll) {
            // The loop keeps the braced list alive until it ends, so the reference to each
            // temporary result stays valid.
            for (const Bitmap& result : {applyFilter(source, k), applyFilterReference(source, k)})
                for (int y = 0; y < result.height(); ++y)
                    for (int x = 0; x < result.width(); ++x)
                        ASSERT_EQ(result.row(y)[4 * x + 3], fourth) << "filter " << static_cast<int>(k) << " at " << x << "," << y;
        }
    }
}

// The 32-bit rows, the 15- and 16-bit rows and the remembered table indices
// give the reference's pixels: 32-bit pictures whose fourth bytes are not 0
// (every pixel keeps its own, as setPixel leaves them), 15-bit
// words with their top bit set, and table pictures of every depth, with
// repeated table colours (the first of equal ones wins) and indices past the
// table's end (read as black).
TEST(Filters, ThirtyTwoSixteenBitAndColourTablePicturesAgreeWithTheReferenceOnEveryPixel) {
    // All cases draw from this one generator in turn, so inserting or resizing a case changes the
    // pixels of those after it.
    std::mt19937 random(11);
    // tableSize is 0 for formats without a table. A size below what the index bits can reach, such
    // as 200 or 7 for eight bits and 5 for four, is what produces indices past the end.
    struct Case {
        PixelFormat format;
        int tableSize;
        int w, h;
    };
    const Case cases[] = {
        {PixelFormat::Rgb32, 0, 3, 3},      {PixelFormat::Rgb32, 0, 4, 5},      {PixelFormat::Rgb32, 0, 641, 357},
        {PixelFormat::Indexed8, 256, 3, 3}, {PixelFormat::Indexed8, 256, 513, 300},
        {PixelFormat::Indexed8, 200, 300, 200}, {PixelFormat::Indexed8, 7, 64, 64},
        {PixelFormat::Indexed4, 16, 257, 130}, {PixelFormat::Indexed4, 5, 31, 17},
        {PixelFormat::Indexed1, 2, 333, 111},
        {PixelFormat::Rgb565, 0, 3, 3},     {PixelFormat::Rgb565, 0, 301, 157}, {PixelFormat::Rgb555, 0, 4, 5},
        {PixelFormat::Rgb555, 0, 299, 130},
    };
    for (const Case& c : cases) {
        std::vector<Colour> table;
        // Entries 8, 17, 26 and so on repeat entry 0, so the tables of 16 or more colours hold
        // duplicates. The mask clears the top byte, leaving a plain colour rather than a system
        // index.
        for (int i = 0; i < c.tableSize; ++i) table.push_back(i % 9 == 8 ? table[0] : static_cast<Colour>(random() & 0xFFFFFF));
        Bitmap source(c.w, c.h, c.format, table);
        // Filling the raw bytes reaches states setPixel would not store, since it picks an
        // existing table entry: indices past the table's end, for one.
        for (int y = 0; y < c.h; ++y)
            for (std::size_t i = 0; i < source.stride(); ++i) source.row(y)[i] = static_cast<std::uint8_t>(random());
        for (FilterKind k : kAll)
            ASSERT_EQ(applyFilter(source, k), applyFilterReference(source, k))
                << bitsPerPixel(c.format) << " bits, " << c.w << "x" << c.h << ", filter " << static_cast<int>(k);
    }
}

} // namespace
} // namespace quorvel
