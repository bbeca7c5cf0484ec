#include "imaging/histogram.h"

#include "imaging/gray.h"
#include "support/random_picture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

Bitmap filled(int w, int h, Colour c, PixelFormat f = PixelFormat::Rgb24, std::vector<Colour> table = {}) {
    Bitmap b(w, h, f, std::move(table));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, c);
    return b;
}

int barHeight(const Bitmap& graph, int v) {
    int h = 0;
    for (int y = kGraphHeight - 1; y >= 0 && graph.pixel(v, y) == kBlack; --y) ++h;
    return h;
}

TEST(HistogramGraph, BarHeightsInTheExtendedFormat) {
    std::array<std::int32_t, 256> counts{};
    counts[10] = 233;
    counts[20] = 59;  // exact arithmetic would give 59
    counts[30] = 121; // double precision alone would give 120
    counts[40] = 1;
    const Bitmap graph = histogramGraph(counts);
    EXPECT_EQ(graph.width(), 256);
    EXPECT_EQ(graph.height(), 234);
    EXPECT_EQ(barHeight(graph, 10), 233);
    EXPECT_EQ(barHeight(graph, 20), 58);
    EXPECT_EQ(barHeight(graph, 30), 121);
    EXPECT_EQ(barHeight(graph, 40), 1);
    EXPECT_EQ(barHeight(graph, 0), 0);
    EXPECT_EQ(graph.pixel(10, 0), kWhite); // the tallest bar leaves row 0 white
}

TEST(HistogramGraph, OneColourPictureHasOneFullBar) {
    GrayLevelBuffers working;
    const Bitmap graph = histogramOf(working, filled(20, 10, rgb(200, 100, 50)));
    EXPECT_EQ(working.Histogram[125], 200);
    EXPECT_EQ(barHeight(graph, 125), 233);
    for (int v = 0; v < 256; ++v)
        if (v != 125) {
            EXPECT_EQ(barHeight(graph, v), 0) << v;
        }
}

TEST(HistogramGraph, LeavesTheCumulativeTablesAlone) {
    GrayLevelBuffers working;
    working.CumulativeHistogram[3] = 77;
    working.HistogramMax = 5;
    histogramOf(working, filled(4, 4, kWhite));
    EXPECT_EQ(working.CumulativeHistogram[3], 77);
    EXPECT_EQ(working.HistogramMax, 5);
}

TEST(Equalize, OneColourBecomesWhiteAndOnePixelToo) {
    GrayLevelBuffers working;
    EXPECT_EQ(equalize(working, filled(5, 4, rgb(10, 20, 30))), filled(5, 4, kWhite));
    EXPECT_EQ(working.HistogramMax, 20);
    EXPECT_EQ(equalize(working, filled(1, 1, kBlack)).pixel(0, 0), kWhite);
}

TEST(Equalize, HalfBlackHalfWhite) {
    GrayLevelBuffers working;
    Bitmap b = filled(4, 2, kWhite);
    for (int x = 0; x < 4; ++x) b.setPixel(x, 0, kBlack);
    const Bitmap r = equalize(working, b);
    EXPECT_EQ(r.pixel(0, 0), grayColour(127));
    EXPECT_EQ(r.pixel(0, 1), kWhite);
    EXPECT_EQ(working.CumulativeHistogram[0], 4);
    EXPECT_EQ(working.CumulativeHistogram[255], 8);
}

// A 24-bit result keeps each row's levels in its own row until it is
// written; narrow rows, where the levels and the pixels overlap most, still
// get every pixel's gray, in several bands of rows and a short last one;
// widths about the sixteen pixels the shuffles take at a time too, and the
// rows' padding stays zero.
TEST(Equalize, NarrowTwentyFourBitRowsGetEveryPixelsGray) {
    for (int width : {1, 2, 3, 4, 5, 15, 16, 17, 31, 32, 33, 47, 48, 49, 301}) {
        const Bitmap picture = test::randomPicture(width, 150, PixelFormat::Rgb24, static_cast<unsigned>(width));
        GrayLevelBuffers working;
        const Bitmap equalized = equalize(working, picture);
        std::array<std::int32_t, 256> cumulative{};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < width; ++x) ++cumulative[GrayOfExtended(picture.pixel(x, y))];
        for (std::size_t v = 1; v < 256; ++v) cumulative[v] += cumulative[v - 1];
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < width; ++x) {
                const std::int64_t level = cumulative[GrayOfExtended(picture.pixel(x, y))];
                ASSERT_EQ(equalized.pixel(x, y), grayColour(static_cast<int>(level * 255 / cumulative[255])))
                    << width << ": " << x << "," << y;
            }
        for (int y = 0; y < picture.height(); ++y)
            for (std::size_t at = 3 * static_cast<std::size_t>(width); at < equalized.stride(); ++at)
                ASSERT_EQ(equalized.row(y)[at], 0) << width << ": padding of row " << y;
    }
}

TEST(Equalize, ColourBecomesGrayAndTheFormatStays) {
    GrayLevelBuffers working;
    Bitmap b(3, 1);
    b.setPixel(0, 0, rgb(255, 0, 0));
    b.setPixel(1, 0, rgb(0, 255, 0));
    b.setPixel(2, 0, rgb(0, 0, 255));
    const Bitmap r = equalize(working, b);
    EXPECT_EQ(r.format(), PixelFormat::Rgb24);
    // Levels 77, 151, 29 are ranked 2, 3, 1 of 3.
    EXPECT_EQ(r.pixel(0, 0), grayColour(170));
    EXPECT_EQ(r.pixel(1, 0), grayColour(255));
    EXPECT_EQ(r.pixel(2, 0), grayColour(85));
}

TEST(Equalize, ColourTableTakesTheClosestTableColour) {
    GrayLevelBuffers working;
    const std::vector<Colour> table = {rgb(255, 0, 0), rgb(250, 250, 240)};
    Bitmap b = filled(2, 2, rgb(255, 0, 0), PixelFormat::Indexed8, table);
    const Bitmap r = equalize(working, b);
    EXPECT_EQ(r.format(), PixelFormat::Indexed8);
    EXPECT_EQ(r.pixel(0, 0), rgb(250, 250, 240)); // white's closest entry, not gray
}

// 16- and 32-bit pictures are read through their own channel rules and
// written back in their own format: rgb(100, 200, 50) reads as (99, 198, 49)
// in 5-5-5 and (99, 199, 49) in 5-6-5, and level 127 is stored as 123 in five
// bits, 125 in six.
TEST(Equalize, SixteenAndThirtyTwoBitPicturesKeepTheirFormat) {
    struct Case {
        PixelFormat format;
        Colour expected[4];
    };
    const Case cases[] = {
        {PixelFormat::Rgb555, {grayColour(189), grayColour(123), grayColour(66), kWhite}},
        {PixelFormat::Rgb565, {rgb(189, 190, 189), rgb(123, 125, 123), rgb(66, 65, 66), kWhite}},
        {PixelFormat::Rgb32, {grayColour(191), grayColour(127), grayColour(63), kWhite}},
    };
    for (const Case& c : cases) {
        Bitmap b(4, 1, c.format);
        const Colour colours[] = {rgb(100, 200, 50), rgb(255, 0, 0), rgb(0, 0, 255), kWhite};
        for (int x = 0; x < 4; ++x) b.setPixel(x, 0, colours[x]);
        GrayLevelBuffers working;
        const Bitmap r = equalize(working, b);
        EXPECT_EQ(r.format(), c.format) << bitsPerPixel(c.format);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(r.pixel(x, 0), c.expected[x]) << bitsPerPixel(c.format) << " bits, pixel " << x;
        EXPECT_EQ(working.CumulativeHistogram[255], 4);
    }
}

TEST(GrayGrid, LargerPictureGrowsTheGridAndKeepsOneLevelPerPixel) {
    GrayLevelBuffers working;
    const int w = 1400, h = 1100;
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, rgb(x & 255, y & 255, (x ^ y) & 255));
    fillGrayGrid(working, b);
    EXPECT_EQ(working.GrayGridRows, 1100);
    for (auto [x, y] : {std::pair{0, 0}, {1399, 1099}, {0, 1000}, {1300, 5}, {1, 0}})
        EXPECT_EQ(working.GrayGrid[grayGridIndex(working, x, y)], GrayOf(b.pixel(x, y))) << x << "," << y;
    countHistogram(working, w, h);
    std::int64_t total = 0;
    for (std::int32_t c : working.Histogram) total += c;
    EXPECT_EQ(total, std::int64_t{w} * h);
    // A picture that fits goes back to the fixed layout of 1000 rows a column.
    fillGrayGrid(working, Bitmap(3, 6));
    EXPECT_EQ(working.GrayGridRows, 1000);
    EXPECT_EQ(grayGridIndex(working, 2, 5), 2005u);
}

TEST(Equalize, PhotoOfMoreThanEightMillionPixelsMapsWithoutOverflow) {
    GrayLevelBuffers working;
    Bitmap b(3000, 3000); // 9,000,000 pixels: the count times 255 needs more than 31 bits
    for (int y = 0; y < 3000; ++y)
        for (int x = 0; x < 3000; ++x) b.setPixel(x, y, y < 1500 ? kBlack : kWhite);
    const Bitmap r = equalize(working, b);
    EXPECT_EQ(r.pixel(0, 0), grayColour(127));
    EXPECT_EQ(r.pixel(2999, 2999), kWhite);
}


TEST(GrayGrid, EveryColourOfATrueColourPictureGetsItsExtendedFormatLevel) {
    // 4099 x 4099 holds all 16,777,216 colours (and a few more), at sizes
    // that are no multiple of the 16 x 16 blocks the grid is written in.
    constexpr int kSide = 4099;
    Bitmap all(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            all.setPixel(x, y, static_cast<Colour>((static_cast<std::int64_t>(y) * kSide + x) & 0xFFFFFF));
    GrayLevelBuffers working;
    fillGrayGrid(working, all);
    std::vector<std::uint8_t> band(static_cast<std::size_t>(kSide) * kGridBandRows);
    for (int y0 = 0; y0 < kSide; y0 += kGridBandRows) {
        const int rows = std::min(kGridBandRows, kSide - y0);
        readGridBand(working, y0, rows, kSide, band.data());
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < kSide; ++x) {
                const Colour c = all.pixel(x, y0 + r);
                ASSERT_EQ(working.GrayGrid[grayGridIndex(working, x, y0 + r)], GrayOfExtended(c)) << x << "," << y0 + r;
                ASSERT_EQ(band[static_cast<std::size_t>(r) * kSide + x], GrayOfExtended(c));
            }
    }
}

// A 32-bit picture equalizes row by row to the grays its 24-bit copy gets,
// each pixel's fourth byte 0, as in a new bitmap.
TEST(Equalize, ThirtyTwoBitPictureGetsTheGraysOfItsTwentyFourBitCopy) {
    constexpr int kWidth = 333, kHeight = 77;
    Bitmap wide(kWidth, kHeight, PixelFormat::Rgb32);
    Bitmap plain(kWidth, kHeight);
    std::uint32_t seed = 3;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const Colour c = (seed >> 4) & 0xFFFFFF;
            wide.setPixel(x, y, c);
            wide.row(y)[4 * x + 3] = static_cast<std::uint8_t>(seed >> 24);
            plain.setPixel(x, y, c);
        }
    GrayLevelBuffers working;
    const Bitmap r32 = equalize(working, wide);
    const Bitmap r24 = equalize(working, plain);
    ASSERT_EQ(r32.format(), PixelFormat::Rgb32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(r32.pixel(x, y), r24.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(r32.row(y)[4 * x + 3], 0) << x << "," << y;
        }
}

} // namespace
} // namespace quorvel
