// The finder window's two readings side by side: when a candidate's order of
// red and blue is uncertain, which readings are shown, where, and what Use
// reads after a pick.
#include "app/rawfinder_view.h"

#include "support/bmp_builder.h"
#include "support/scene_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace quorvel {
namespace {

constexpr const char* kUncertain = "rows continue, red/blue order uncertain";

RawCandidate candidate(RawFormat format, std::int64_t width, std::int64_t height, std::int64_t offset, std::int64_t stride,
                       const char* reason, bool bottomUp = false) {
    return RawCandidate{RawLayout{format, width, height, offset, stride, bottomUp}, 0.1, 4.0, false, reason};
}

// A hue wheel in rgb24, ranked by hand: the pairs of the same bytes with red
// and blue traded lie side by side or apart, uncertain or not.
class RawFinderRedBlueTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeFile(path, encodeRawLayout(test::hueWheel(200, 200, true), RawFormat::Rgb24, 0, 600));
        view.path = path;
        view.bytes = readRawLayoutFile(path);
        view.candidates = {
            candidate(RawFormat::Bgr24, 200, 200, 0, 600, kUncertain),         // 0: with 1
            candidate(RawFormat::Rgb24, 200, 200, 0, 600, kUncertain),         // 1: with 0
            candidate(RawFormat::Gray8, 600, 200, 0, 600, "rows continue"),    // 2: no counterpart
            candidate(RawFormat::Rgb24, 199, 200, 3, 597, kUncertain),         // 3: with 6, three further on
            candidate(RawFormat::Bgr24, 199, 200, 6, 597, kUncertain),         // 4: 3's bytes from elsewhere
            candidate(RawFormat::Bgr24, 100, 400, 0, 300, kUncertain),         // 5: counterpart not listed
            candidate(RawFormat::Bgr24, 199, 200, 3, 597, kUncertain),         // 6: with 3
            candidate(RawFormat::Rgba32, 150, 200, 0, 600, "rows continue"),   // 7: order certain
            candidate(RawFormat::Bgra32, 150, 200, 0, 600, "rows continue"),   // 8: order certain
            candidate(RawFormat::Xrgb32, 150, 200, 0, 600, kUncertain, true),  // 9: bottom-up, its counterpart top-down
            candidate(RawFormat::Xbgr32, 150, 200, 0, 600, kUncertain),        // 10
            candidate(RawFormat::Rgb565le, 300, 200, 0, 600, kUncertain),      // 11: a format without counterpart
        };
        chooseCandidate(view, 0);
    }
    void TearDown() override { std::remove(path.c_str()); }

    const std::string path = ::testing::TempDir() + "rawfinder_red_blue_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
    RawFinderView view;
};

TEST_F(RawFinderRedBlueTest, AnUncertainCandidateIsShownWithItsListedCounterpartHigherRankedLeft) {
    struct Case {
        std::size_t index;
        std::optional<RawRedBlueReadings> readings;
    };
    const Case cases[] = {
        {0, RawRedBlueReadings{{0, 1}}}, {1, RawRedBlueReadings{{0, 1}}}, {2, std::nullopt},
        {3, RawRedBlueReadings{{3, 6}}}, {4, std::nullopt},               {5, std::nullopt},
        {6, RawRedBlueReadings{{3, 6}}}, {7, std::nullopt},               {8, std::nullopt},
        {9, std::nullopt},               {10, std::nullopt},              {11, std::nullopt},
        {12, std::nullopt}, // past the list
    };
    for (const Case& c : cases) EXPECT_EQ(redBlueReadingsOf(view.candidates, c.index), c.readings) << "candidate " << c.index;
}

// A pick changes what the fields show and what Use reads, never where the two
// readings stand.
TEST_F(RawFinderRedBlueTest, APickChoosesItsReadingForUseAndKeepsBothInPlace) {
    ASSERT_EQ(view.redBlue, (RawRedBlueReadings{{0, 1}}));
    EXPECT_EQ(chosenRedBlueSide(view), 0);
    EXPECT_EQ(view.chosen.format, RawFormat::Bgr24);
    const Bitmap wheel = test::hueWheel(200, 200, true);
    EXPECT_FALSE(chosenRawPicture(view) == wheel);

    chooseRedBlueReading(view, 1);
    EXPECT_EQ(view.redBlue, (RawRedBlueReadings{{0, 1}}));
    EXPECT_EQ(chosenRedBlueSide(view), 1);
    EXPECT_EQ(view.chosenCandidate, 1u);
    EXPECT_EQ(view.chosen, (RawLayout{RawFormat::Rgb24, 200, 200, 0, 600}));
    EXPECT_EQ(view.problem, "");
    EXPECT_TRUE(chosenRawPicture(view) == wheel);

    for (const int outside : {-1, 2}) {
        chooseRedBlueReading(view, outside);
        EXPECT_EQ(view.chosen.format, RawFormat::Rgb24) << outside;
    }
    chooseRedBlueReading(view, 0);
    EXPECT_EQ(view.chosen.format, RawFormat::Bgr24);
    EXPECT_EQ(chosenRedBlueSide(view), 0);
}

TEST_F(RawFinderRedBlueTest, ACertainCandidateOrEditedFieldsShowOneReading) {
    chooseCandidate(view, 7);
    EXPECT_FALSE(view.redBlue);
    EXPECT_EQ(chosenRedBlueSide(view), std::nullopt);
    EXPECT_EQ(rawFinderLayoutNote(view), "rgba32:150x200+0/600");
    chooseRedBlueReading(view, 1); // nothing to pick from
    EXPECT_EQ(view.chosen.format, RawFormat::Rgba32);
    EXPECT_EQ(view.chosenCandidate, 7u);

    // The fields typed into: the layout is no candidate's any more, even when
    // it is one of the two readings.
    for (const char* width : {"200", "2x0"}) {
        chooseCandidate(view, 1);
        ASSERT_TRUE(view.redBlue);
        editLayout(view, RawFormat::Bgr24, width, "0", "600");
        EXPECT_FALSE(view.redBlue) << width;
        EXPECT_FALSE(view.chosenCandidate) << width;
    }
    EXPECT_EQ(rawFinderLayoutNote(view), "width, offset and stride are whole numbers of pixels and bytes");
}

TEST_F(RawFinderRedBlueTest, TheNoteAsksForAPickWhileBothAreShown) {
    EXPECT_EQ(rawFinderLayoutNote(view), "bgr24:200x200+0/600\nred/blue order uncertain: pick a reading");
    chooseCandidate(view, 5);
    EXPECT_EQ(rawFinderLayoutNote(view), "bgr24:100x400+0/300");
}

TEST(RawFinderRedBlueFormats, EachOrderHasItsCounterpartAndAnAltLetterOnTheChannelItNamesFirst) {
    struct Case {
        RawFormat format;
        std::optional<RawFormat> counterpart;
        const char* caption;
    };
    const Case cases[] = {
        {RawFormat::Rgb24, RawFormat::Bgr24, "&rgb24"},
        {RawFormat::Bgr24, RawFormat::Rgb24, "&bgr24"},
        {RawFormat::Rgba32, RawFormat::Bgra32, "&rgba32"},
        {RawFormat::Bgra32, RawFormat::Rgba32, "&bgra32"},
        {RawFormat::Rgbx32, RawFormat::Bgrx32, "&rgbx32"},
        {RawFormat::Bgrx32, RawFormat::Rgbx32, "&bgrx32"},
        {RawFormat::Xrgb32, RawFormat::Xbgr32, "x&rgb32"},
        {RawFormat::Xbgr32, RawFormat::Xrgb32, "x&bgr32"},
        {RawFormat::Rgb565be, RawFormat::Rgb565beBgr, "&rgb565be"},
        {RawFormat::Rgb565beBgr, RawFormat::Rgb565be, "rgb565be-&bgr"},
        {RawFormat::Rgb565le, std::nullopt, "rgb565le"},
        {RawFormat::Argb32, std::nullopt, "argb32"},
        {RawFormat::Gray8, std::nullopt, "gray8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(redBlueCounterpart(c.format), c.counterpart) << rawFormatName(c.format);
        EXPECT_EQ(redBlueReadingCaption(c.format), c.caption);
    }
}

// The finder's own list for a dump that cannot tell red from blue: its best
// two are the two orders, shown side by side from the start.
TEST(RawFinderRedBlueOpen, AHueWheelOpensWithBothOrdersSideBySide) {
    const std::string path = ::testing::TempDir() + "rawfinder_red_blue_wheel_" + std::to_string(::getpid()) + ".raw";
    test::writeFile(path, encodeRawLayout(test::hueWheel(200, 200, true), RawFormat::Rgb24, 0, 600));
    const RawFinderView view = openRawFinderView(path);
    std::remove(path.c_str());
    ASSERT_EQ(view.redBlue, (RawRedBlueReadings{{0, 1}}));
    EXPECT_EQ(chosenRedBlueSide(view), 0);
    const std::set<RawFormat> orders = {view.candidates[0].layout.format, view.candidates[1].layout.format};
    EXPECT_EQ(orders, (std::set<RawFormat>{RawFormat::Rgb24, RawFormat::Bgr24}));
}

} // namespace
} // namespace quorvel
