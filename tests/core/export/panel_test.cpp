/*
 * Checks how a picture is turned, mirrored, scaled and placed on a panel, with and without alpha.
 * Small gray pictures with a distinct level for each pixel go through pictureForPanel or
 * scaledForPanel, and the result is read back as a flat list, so a misplaced pixel shows as a
 * number out of order. Large coloured pictures are compared with a slow, plain scaler written
 * here. The scaling rule is exact down to its rounding, so a change to the order or rounding of
 * the steps shows up.
 */
#include "export/panel.h"

#include "common/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// A picture whose pixel (x, y) is gray level 10 * (y * width + x) + 10.
Bitmap numbered(int width, int height) {
    // Levels stay distinct and unwrapped up to 25 pixels, the last being 250; a 26th would be 260
    // and wrap to 4 in the cast.
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, grayColour(static_cast<std::uint8_t>(10 * (y * width + x) + 10)));
    return picture;
}

// Lists the picture row by row from the top, reading red alone, which is enough for the gray
// pictures of numbered().
std::vector<int> levels(const Bitmap& picture) {
    std::vector<int> out;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) out.push_back(red(picture.pixel(x, y)));
    return out;
}

TEST(Panel, TurnsAndMirrorsMovePixelsWhereTheyBelong) {
    // 3 x 2:  10 20 30
    //         40 50 60
    struct Case {
        const char* desc;
        int turn;
        bool across, upDown;
        int width, height;
        std::vector<int> levels;
    };
    // The last case fixes the order of the steps: turning first gives 40 10 / 50 20 / 60 30, and
    // mirroring that gives 10 40 / 20 50 / 30 60. Mirroring before the turn would give 60 30 / 50
    // 20 / 40 10 instead.
    const Case cases[] = {
        {"90 clockwise: the left column becomes the top row, read upwards", 90, false, false, 2, 3, {40, 10, 50, 20, 60, 30}},
        {"180", 180, false, false, 3, 2, {60, 50, 40, 30, 20, 10}},
        {"270 clockwise", 270, false, false, 2, 3, {30, 60, 20, 50, 10, 40}},
        {"mirrored left to right", 0, true, false, 3, 2, {30, 20, 10, 60, 50, 40}},
        {"mirrored top to bottom", 0, false, true, 3, 2, {40, 50, 60, 10, 20, 30}},
        {"turned 90, then mirrored left to right", 90, true, false, 2, 3, {10, 40, 20, 50, 30, 60}},
    };
    for (const Case& c : cases) {
        // Width and height stay unset, so the result takes the size of the turned picture: 3 x 2
        // becomes 2 x 3 at 90 and 270.
        PanelOptions o;
        o.turn = c.turn, o.flipAcross = c.across, o.flipUpDown = c.upDown;
        const Bitmap made = pictureForPanel(numbered(3, 2), o);
        EXPECT_EQ(made.width(), c.width) << c.desc;
        EXPECT_EQ(made.height(), c.height) << c.desc;
        EXPECT_EQ(levels(made), c.levels) << c.desc;
    }
    PanelOptions odd;
    odd.turn = 45;
    EXPECT_THROW(pictureForPanel(numbered(3, 2), odd), Error);
}

TEST(Panel, ShrinkingAveragesByCoverAndGrowingTakesTheNearest) {
    struct Case {
        const char* desc;
        int fromWidth, toWidth;
        std::vector<int> levels;
    };
    // The + 1 is half the divisor 3, rounded down, and makes the division round to nearest: 40 / 3
    // gives 13 and 80 / 3 gives 27. From 2 to 5 the middle centre falls exactly between the two
    // pixels, and the right one is taken.
    const Case cases[] = {
        {"halves average pairs, rounding to nearest", 4, 2, {15, 35}},
        {"3 to 2: two thirds and one third", 3, 2, {(2 * 10 + 20 + 1) / 3, (20 + 2 * 30 + 1) / 3}},
        {"2 to 5: each output takes the pixel under its centre", 2, 5, {10, 10, 20, 20, 20}},
        {"the same size is the picture", 3, 3, {10, 20, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(levels(scaledForPanel(numbered(c.fromWidth, 1), c.toWidth, 1)), c.levels) << c.desc;
    // Resampled, a growing side blends the two pixels either side of each
    // output pixel's centre; the edges take the edge pixel; shrinking is as before.
    const Case resampled[] = {
        {"2 to 4: centres at -1/4, 1/4, 3/4 and 5/4 of a pixel", 2, 4, {10, 13, 18, 20}},
        {"2 to 5: centres at -3/10, 1/10, 1/2, 9/10, 13/10", 2, 5, {10, 11, 15, 19, 20}},
        {"3 to 2 shrinks by cover still", 3, 2, {(2 * 10 + 20 + 1) / 3, (20 + 2 * 30 + 1) / 3}},
    };
    for (const Case& c : resampled) {
        PanelOptions o;
        // Stretch lets the width change alone; a fit that keeps the proportions would leave 2 x 1
        // at its own size inside a 4 x 1 panel, with margins.
        o.width = c.toWidth, o.height = 1, o.fit = PanelFit::Stretch, o.resample = true;
        EXPECT_EQ(levels(pictureForPanel(numbered(c.fromWidth, 1), o)), c.levels) << c.desc;
    }
    // Both sides: a 4 x 4 picture to 2 x 2 is the mean of each quarter.
    const Bitmap quarter = scaledForPanel(numbered(4, 4), 2, 2);
    // All four means are whole (35, 55, 115, 135), and so are the means of the pairs within them,
    // so rounding after each side or once at the end gives the same result.
    EXPECT_EQ(levels(quarter), (std::vector<int>{(10 + 20 + 50 + 60 + 2) / 4, (30 + 40 + 70 + 80 + 2) / 4,
                                                 (90 + 100 + 130 + 140 + 2) / 4, (110 + 120 + 150 + 160 + 2) / 4}));
}

// One side scaled as scaledForPanel's comment says, pixel by pixel: the
// part of each source pixel an output pixel covers, or the nearest one.
std::vector<int> sideScaled(const std::vector<int>& in, int to) {
    const auto from = static_cast<std::int64_t>(in.size());
    std::vector<int> out(static_cast<std::size_t>(to));
    for (std::int64_t i = 0; i < to; ++i) {
        if (to >= from) {
            // The centre of output pixel i, (i + 1/2) * from / to, in whole numbers: from 2 to 5,
            // i = 2 gives 5 * 2 / 10 = 1. At equal sizes it comes to i, a plain copy.
            out[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>((2 * i + 1) * from / (2 * to))];
            continue;
        }
        // Both rows are laid on one axis of from * to units, where an output pixel is from units
        // long and a source pixel to units, so each overlap is a whole number. From 3 to 2, output
        // 0 spans 0 to 3 and overlaps the sources by 2, 1 and 0. The max drops sources that do not
        // touch it, whose difference would be zero or negative.
        std::int64_t sum = 0;
        for (std::int64_t j = 0; j < from; ++j)
            sum += std::max<std::int64_t>(0, std::min((i + 1) * from, (j + 1) * to) - std::max(i * from, j * to)) *
                   in[static_cast<std::size_t>(j)];
        // The overlaps add up to from, hence the divisor; from / 2 rounds to nearest.
        out[static_cast<std::size_t>(i)] = static_cast<int>((sum + from / 2) / from);
    }
    return out;
}

TEST(Panel, EveryPixelOfALargePictureAsTheRuleSays) {
    // Large enough for the threads to split the rows; the shrinking side
    // first; ratios whole and not, a shrink of a wide row by 31.25, and one
    // by less than two; each channel its own levels.
    struct Case {
        int w, h, toW, toH;
    };
    for (const Case& c : {Case{301, 203, 97, 61}, Case{4000, 40, 128, 9}, Case{255, 64, 254, 63}, Case{96, 90, 32, 30},
                          Case{50, 40, 97, 61}}) {
        Bitmap picture(c.w, c.h);
        // Indexed by channel, then row, then column, so that a whole row can be passed to
        // sideScaled.
        std::array<std::vector<std::vector<int>>, 3> levels;
        for (auto& channel : levels) channel.assign(c.h, std::vector<int>(c.w));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // The factors 37, 45 and 53 and the moduli 17, 18 and 19 set the channels apart,
                // so mixing them up would show.
                for (int k = 0; k < 3; ++k) levels[k][y][x] = (x * (37 + 8 * k) + y * 91 + (x * y) % (17 + k)) % 256;
                picture.setPixel(x, y, rgb(levels[0][y][x], levels[1][y][x], levels[2][y][x]));
            }
        // Scaled alone, and fitted to a panel of that size (which reads a 24-bit picture's own rows).
        PanelOptions stretched;
        stretched.width = c.toW, stretched.height = c.toH, stretched.fit = PanelFit::Stretch;
        const Bitmap made = scaledForPanel(picture, c.toW, c.toH);
        // Both ways must agree exactly, so the pixel checks below hold for both.
        ASSERT_TRUE(pictureForPanel(picture, stretched) == made) << c.w << " to " << c.toW;
        for (int k = 0; k < 3; ++k) {
            std::vector<std::vector<int>> across(c.h);
            // Rows are scaled and rounded to whole levels first, then the columns of that result.
            // The scaler under test has to round at the same two points to match exactly.
            for (int y = 0; y < c.h; ++y) across[y] = sideScaled(levels[k][y], c.toW);
            for (int x = 0; x < c.toW; ++x) {
                std::vector<int> column(c.h);
                for (int y = 0; y < c.h; ++y) column[y] = across[y][x];
                const std::vector<int> meant = sideScaled(column, c.toH);
                const auto channel = [k](Colour v) { return k == 0 ? red(v) : k == 1 ? green(v) : blue(v); };
                for (int y = 0; y < c.toH; ++y)
                    ASSERT_EQ(channel(made.pixel(x, y)), meant[y]) << c.w << " to " << c.toW << ": " << x << ", " << y << ", " << k;
            }
        }
    }
}

TEST(Panel, FitsContainCoverAndStretch) {
    // 4 x 2 into a 4 x 4 panel.
    struct Case {
        const char* desc;
        PanelFit fit;
        PanelAlign align;
        std::vector<int> levels;
    };
    const int w = 255; // the white margins
    // The 4 x 2 picture fits at its own size and leaves two spare rows: one above and one below
    // when centred, both below at the top left. Covering needs a factor of 2, so of 8 columns the
    // middle four remain, which come from source columns 1, 1, 2, 2.
    const Case cases[] = {
        {"contain centres the whole picture between margins", PanelFit::Contain, PanelAlign::Center,
         {w, w, w, w, 10, 20, 30, 40, 50, 60, 70, 80, w, w, w, w}},
        {"contain at the top left", PanelFit::Contain, PanelAlign::TopLeft,
         {10, 20, 30, 40, 50, 60, 70, 80, w, w, w, w, w, w, w, w}},
        {"cover fills the panel and cuts the sides", PanelFit::Cover, PanelAlign::Center,
         {20, 20, 30, 30, 20, 20, 30, 30, 60, 60, 70, 70, 60, 60, 70, 70}},
        {"stretch doubles the rows", PanelFit::Stretch, PanelAlign::Center,
         {10, 20, 30, 40, 10, 20, 30, 40, 50, 60, 70, 80, 50, 60, 70, 80}},
    };
    for (const Case& c : cases) {
        PanelOptions o;
        o.width = 4, o.height = 4, o.fit = c.fit, o.align = c.align;
        const Bitmap made = pictureForPanel(numbered(4, 2), o);
        ASSERT_EQ(made.width(), 4) << c.desc;
        ASSERT_EQ(made.height(), 4) << c.desc;
        EXPECT_EQ(levels(made), c.levels) << c.desc;
    }
    // Fit and alignment keep their defaults, which here act as contain and centre: the picture
    // halves to 2 x 1 and leaves one black row on each side.
    PanelOptions black;
    black.width = 2, black.height = 3, black.background = rgb(0, 0, 0);
    // 2 x 1 in the middle row: each pixel the mean of a 2 x 2 quarter.
    EXPECT_EQ(levels(pictureForPanel(numbered(4, 2), black)), (std::vector<int>{0, 0, 35, 55, 0, 0}));
}

TEST(Panel, NamesOfFitsAlignmentsAndColours) {
    EXPECT_EQ(panelFitNamed("cover"), PanelFit::Cover);
    EXPECT_FALSE(panelFitNamed("fill"));
    EXPECT_EQ(panelAlignNamed("top-left"), PanelAlign::TopLeft);
    // The # may be left out, and hex digits count in either case.
    EXPECT_EQ(panelColourNamed("#FF8000"), rgb(255, 128, 0));
    EXPECT_EQ(panelColourNamed("00ff00"), rgb(0, 255, 0));
    EXPECT_EQ(panelColourNamed("black"), rgb(0, 0, 0));
    // Too few digits, too many, and digits outside hex are all refused; so is red, although black
    // is a known name.
    for (const char* bad : {"#12345", "#GGGGGG", "", "#1234567", "red"}) EXPECT_FALSE(panelColourNamed(bad)) << bad;
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST(Panel, TheAlphaMovesWithItsColoursAndWeighsThem) {
    // Turned: the alpha lands where its pixel does.
    PixelsWithAlpha numberedWithAlpha{numbered(3, 2), {1, 2, 3, 4, 5, 6}};
    PanelOptions turn;
    turn.turn = 90;
    const PixelsWithAlpha turned = pictureForPanel(numberedWithAlpha, turn);
    EXPECT_EQ(levels(turned.colours), (std::vector<int>{40, 10, 50, 20, 60, 30}));
    EXPECT_EQ(turned.alpha, (std::vector<std::uint8_t>{4, 1, 5, 2, 6, 3}));

    struct Case {
        const char* desc;
        Colour left, right;
        std::uint8_t leftAlpha, rightAlpha;
        Colour colour;
        std::uint8_t alpha;
    };
    // Colours are weighted by alpha and divided by the sum of the alphas: red 200 at 192 beside 0
    // at 64 gives 200 * 192 / 256 = 150, and blue gives 100 * 64 / 256 = 25. Alpha itself is a
    // plain mean, with 127.5 rounding up to 128. When both alphas are 0 there is no weight to
    // divide by, and the result is black.
    const Case cases[] = {
        {"a transparent neighbour adds nothing to the colour", rgb(255, 0, 0), rgb(0, 255, 0), 255, 0, rgb(255, 0, 0), 128},
        {"the more opaque weighs more", rgb(200, 0, 0), rgb(0, 0, 100), 192, 64, rgb(150, 0, 25), 128},
        {"both opaque: the plain mean", rgb(10, 20, 30), rgb(20, 40, 61), 255, 255, rgb(15, 30, 46), 255},
        {"both transparent: nothing left", rgb(10, 20, 30), rgb(20, 40, 60), 0, 0, rgb(0, 0, 0), 0},
    };
    for (const Case& c : cases) {
        PixelsWithAlpha pair{Bitmap(2, 1), {c.leftAlpha, c.rightAlpha}};
        pair.colours.setPixel(0, 0, c.left);
        pair.colours.setPixel(1, 0, c.right);
        PanelOptions halve;
        halve.width = 1, halve.height = 1, halve.fit = PanelFit::Stretch;
        const PixelsWithAlpha made = pictureForPanel(pair, halve);
        EXPECT_EQ(made.colours.pixel(0, 0), c.colour) << c.desc;
        EXPECT_EQ(made.alpha, std::vector<std::uint8_t>{c.alpha}) << c.desc;
    }

    // Contain's margins: the background, opaque, or transparent.
    PixelsWithAlpha square{numbered(2, 2), {}};
    PanelOptions contain;
    contain.width = 4, contain.height = 2, contain.background = rgb(0, 0, 0);
    const PixelsWithAlpha black = pictureForPanel(square, contain);
    EXPECT_EQ(levels(black.colours), (std::vector<int>{0, 10, 20, 0, 0, 30, 40, 0}));
    EXPECT_EQ(black.alpha, std::vector<std::uint8_t>(8, 255));
    // Only the margins turn transparent; the picture's own pixels stay at 255.
    contain.transparentBackground = true;
    EXPECT_EQ(pictureForPanel(square, contain).alpha, (std::vector<std::uint8_t>{0, 255, 255, 0, 0, 255, 255, 0}));
    // Nothing to change: the picture as it was, opaque still.
    EXPECT_TRUE(pictureForPanel(square, PanelOptions{}).opaque());
}

} // namespace
} // namespace quorvel
