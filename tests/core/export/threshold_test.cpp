#include "export/threshold.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <numeric>
#include <utility>

namespace quorvel {
namespace {

std::array<std::int32_t, 256> histogramOf(std::initializer_list<std::pair<int, int>> levelCounts) {
    std::array<std::int32_t, 256> h{};
    for (const auto& [level, count] : levelCounts) h[static_cast<std::size_t>(level)] = count;
    return h;
}

TEST(Otsu, HandWorkedHistograms) {
    struct Case {
        const char* desc;
        std::array<std::int32_t, 256> histogram;
        int threshold;
    };
    const Case cases[] = {
        // t = 0: 0.25 * 0.75 * (5/3)^2 = 0.521; t = 1: 0.5 * 0.5 * (2 - 0.5)^2 = 0.5625; t = 2: one class.
        {"0:1 1:1 2:2 splits after level 1", histogramOf({{0, 1}, {1, 1}, {2, 2}}), 2},
        // t = 0 and t = 2 give 0.1875 * 4 = 0.75 each, t = 1 gives 0.25 * 4 = 1.
        {"four equal levels split in the middle", histogramOf({{0, 1}, {1, 1}, {2, 1}, {3, 1}}), 2},
        // Every t from 10 to 19 gives the same variance: the first is taken.
        {"a tie takes the first t", histogramOf({{10, 1}, {20, 1}}), 11},
        // t = 50: 0.75 * 0.25 * 150^2 = 4218.75, the only split with two classes apart.
        {"3 at 50 and 1 at 200", histogramOf({{50, 3}, {200, 1}}), 51},
        // t = 0: (1/5)(4/5)(255 - 0)^2 ... every t below 255 puts 255 alone, so t = 0 wins the tie.
        {"one black among white", histogramOf({{0, 1}, {255, 4}}), 1},
        // t = 100: w0 = 2/3, mu0 = 50, mu1 = 250: 2/9 * 200^2 = 8888.9; t = 0: 1/3 * 2/3 * 175^2 = 6805.6.
        {"0, 100, 250 once each", histogramOf({{0, 1}, {100, 1}, {250, 1}}), 101},
        {"a single level", histogramOf({{128, 1000}}), 1},
        {"no pixels", histogramOf({}), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(otsuThreshold(c.histogram), c.threshold) << c.desc;
}

TEST(Otsu, LargestPicturesCompareExactly) {
    // 2^28 pixels split evenly between two levels one apart: the products
    // reach 2^120 and more, where 64-bit arithmetic would overflow.
    const auto h = histogramOf({{254, 1 << 27}, {255, 1 << 27}});
    EXPECT_EQ(otsuThreshold(h), 255);
    const auto h2 = histogramOf({{0, (1 << 28) - 1}, {255, 1}});
    EXPECT_EQ(otsuThreshold(h2), 1);
}

std::vector<std::uint8_t> flat(int width, int height, int level) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, static_cast<std::uint8_t>(level));
}

TEST(LitPixels, WorkedRows) {
    struct Case {
        const char* desc;
        std::vector<std::uint8_t> gray;
        int width, height, threshold;
        Dither dither;
        bool invert;
        std::vector<std::uint8_t> lit;
    };
    const Case cases[] = {
        {"threshold lights levels at or above it", {127, 128, 0, 255}, 4, 1, 128, Dither::None, false, {0, 1, 0, 1}},
        {"threshold 0 lights everything", {0, 1, 255}, 3, 1, 0, Dither::None, false, {1, 1, 1}},
        {"threshold 256 lights nothing", {0, 255, 255}, 3, 1, 256, Dither::None, false, {0, 0, 0}},
        {"invert swaps", {127, 128}, 2, 1, 128, Dither::None, true, {1, 0}},
        // 128 lit (error -127, -55 right); 73 dark (+31); 159 lit (-42); 86 dark.
        {"Floyd-Steinberg on a row of 128", flat(4, 1, 128), 4, 1, 128, Dither::FloydSteinberg, false, {1, 0, 1, 0}},
        // 128 lit (-15 to the next two); 113 dark (+14); 127 dark (+15); 157 lit.
        {"Atkinson on a row of 128", flat(4, 1, 128), 4, 1, 128, Dither::Atkinson, false, {1, 0, 0, 1}},
        {"Bayer at 128 is a checkerboard", flat(4, 4, 128), 4, 4, 128, Dither::Bayer4, false,
         {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1}},
        {"Bayer at 64 lights the four lowest indices", flat(4, 4, 64), 4, 4, 128, Dither::Bayer4, false,
         {1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const LitPicture lit = litPixels(c.width, c.height, c.gray, c.threshold, c.dither, c.invert);
        EXPECT_EQ(lit.lit, c.lit) << c.desc;
        EXPECT_EQ(lit.width, c.width);
        EXPECT_EQ(lit.height, c.height);
    }
}

TEST(LitPixels, FloydSteinbergCarriesErrorDownward) {
    // A column of two 100s: the first is dark and sends 5/16 of 100 (31) down;
    // in a picture one pixel wide the other shares fall outside and are lost.
    const LitPicture lit = litPixels(1, 2, std::vector<std::uint8_t>{100, 100}, 128, Dither::FloydSteinberg, false);
    EXPECT_EQ(lit.lit, (std::vector<std::uint8_t>{0, 1}));
}

double litFraction(const LitPicture& picture) {
    return static_cast<double>(std::accumulate(picture.lit.begin(), picture.lit.end(), 0)) /
           static_cast<double>(picture.lit.size());
}

struct GrayPicture {
    const char* desc;
    std::vector<std::uint8_t> gray;
};

std::vector<GrayPicture> rampAndFlatGrays(int width, int height, const std::vector<int>& flatLevels) {
    std::vector<std::uint8_t> ramp(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ramp[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(x * 256 / width);
    std::vector<GrayPicture> pictures{{"ramp 0..255", ramp}};
    for (const int level : flatLevels) pictures.push_back({"flat gray", flat(width, height, level)});
    return pictures;
}

TEST(LitPixels, ErrorDiffusionAndOrderedDitherKeepTheMeanLevel) {
    const int width = 256, height = 256;
    // A 4 x 4 pattern has 17 steps: a flat gray between two is off by up to
    // 1/32, so the ordered dither is held to grays on its steps.
    const std::pair<Dither, std::vector<int>> cases[] = {
        {Dither::FloydSteinberg, {32, 64, 100, 128, 191, 224, 250}},
        {Dither::Bayer4, {32, 64, 128, 191, 224}},
    };
    for (const auto& [dither, levels] : cases) {
        for (const GrayPicture& p : rampAndFlatGrays(width, height, levels)) {
            const double mean = std::accumulate(p.gray.begin(), p.gray.end(), 0.0) / static_cast<double>(p.gray.size());
            const LitPicture lit = litPixels(width, height, p.gray, 128, dither, false);
            EXPECT_NEAR(litFraction(lit), mean / 255, 0.01) << ditherName(dither) << ", " << p.desc << " " << mean;
        }
    }
}

TEST(LitPixels, AtkinsonKeepsTheMeanOfARampAndMidGray) {
    const int width = 256, height = 256;
    for (const GrayPicture& p : rampAndFlatGrays(width, height, {128})) {
        const double mean = std::accumulate(p.gray.begin(), p.gray.end(), 0.0) / static_cast<double>(p.gray.size());
        EXPECT_NEAR(litFraction(litPixels(width, height, p.gray, 128, Dither::Atkinson, false)), mean / 255, 0.01)
            << p.desc << " " << mean;
    }
    // Atkinson passes on only six eighths of each error: near black and white
    // the rest is lost, which is the look it is chosen for.
    EXPECT_EQ(litFraction(litPixels(width, height, flat(width, height, 32), 128, Dither::Atkinson, false)), 0.0);
    EXPECT_EQ(litFraction(litPixels(width, height, flat(width, height, 224), 128, Dither::Atkinson, false)), 1.0);
}

TEST(LitPixels, FloydSteinbergIsItsReferenceOnEveryPixel) {
    std::uint32_t state = 12345;
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{2, 3}, std::pair{127, 9},
                                        std::pair{640, 480}}) {
        std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * height);
        for (std::uint8_t& v : gray) v = static_cast<std::uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
        for (const int threshold : {0, 1, 100, 128, 255, 256})
            for (const bool invert : {false, true})
                ASSERT_EQ(litPixels(width, height, gray, threshold, Dither::FloydSteinberg, invert),
                          litPixelsReference(width, height, gray, threshold, Dither::FloydSteinberg, invert))
                    << width << "x" << height << " at " << threshold;
    }
}

TEST(LitPixels, DitherNamesRoundTrip) {
    for (const Dither d : {Dither::None, Dither::FloydSteinberg, Dither::Atkinson, Dither::Bayer4})
        EXPECT_EQ(ditherNamed(ditherName(d)), d);
    EXPECT_FALSE(ditherNamed("floyd"));
}

} // namespace
} // namespace quorvel
