#include "files/rawsize.h"

#include <gtest/gtest.h>

#include "common/error.h"

#include <cmath>
#include <sstream>

namespace quorvel {
namespace {

using Kind = AutosizeProposal::Kind;

std::string describe(const AutosizeProposal& p) {
    std::ostringstream s;
    s << p.width << "x" << p.height << (p.kind == Kind::InRange ? " in" : p.kind == Kind::OutOfRange ? " out" : " none");
    return s.str();
}

// Successive clicks on one file: each proposal is the next one's `last`.
class Proposals : public ::testing::Test {
protected:
    void read(std::int32_t bytes, std::int32_t bytesPerPixel) {
        fileLength = bytes;
        bytesPerPixel_ = bytesPerPixel;
    }
    std::string click() {
        last = proposeSize(fileLength, bytesPerPixel_, last);
        return describe(last);
    }
    std::int32_t fileLength = 0;
    std::int32_t bytesPerPixel_ = 0;
    AutosizeProposal last;
};

TEST_F(Proposals, WorkedExampleClickByClick) {
    read(120'000, 1);
    const char* inRange[] = {"375x320", "400x300", "480x250", "500x240", "600x200", "625x192", "750x160",
                             "800x150", "960x125", "1000x120", "1200x100", "1250x96"};
    for (const char* expected : inRange) EXPECT_EQ(click(), std::string(expected) + " in");
    EXPECT_EQ(last.root, 346.410156f); // the float square root of 120,000
    EXPECT_EQ(click(), "1500x80 out");
    int clicks = 13;
    std::string latest;
    while ((latest = click()) != "120000x1 out") {
        ++clicks;
        ASSERT_NE(latest.substr(latest.size() - 3), " in");
        ASSERT_LT(clicks, 40);
    }
    EXPECT_EQ(clicks + 1, 35);
    EXPECT_EQ(click(), "120001x1 none");
    EXPECT_EQ(click(), "375x320 in");
}

TEST_F(Proposals, SixteenBitFileOfTheSamePixelCountGivesTheSameProposals) {
    read(240'000, 2);
    EXPECT_EQ(click(), "375x320 in");
    EXPECT_EQ(click(), "400x300 in");
}

TEST_F(Proposals, SquareCountIsNeverProposedSquare) {
    read(90'000, 1);
    EXPECT_EQ(click(), "360x250 in");
}

TEST_F(Proposals, EmptyFileProposesWidthsOfHeightZero) {
    read(0, 1);
    EXPECT_EQ(click(), "1x0 out");
    EXPECT_EQ(click(), "2x0 out");
    EXPECT_EQ(click(), "3x0 out");
}

TEST_F(Proposals, FewerThanFourPixels) {
    read(1, 1);
    EXPECT_EQ(click(), "2x0 none"); // 2 and the last AutoHeight, 0 before any
    last = {};
    read(2, 1);
    EXPECT_EQ(click(), "2x1 out");
    last = {};
    read(3, 1);
    EXPECT_EQ(click(), "3x1 out");
}

TEST_F(Proposals, PrimeCountAndTwoFactorCount) {
    read(120'011, 1);
    EXPECT_EQ(click(), "120011x1 out");
    last = {};
    read(120'007, 1);
    EXPECT_EQ(click(), "2927x41 out");
    EXPECT_EQ(click(), "120007x1 out");
}

TEST_F(Proposals, LengthNotAMultipleOfThePixelWidthRestartsEveryClick) {
    read(120'001, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(click(), "250x240 in");
}

TEST_F(Proposals, SecondFileOfTheSameLengthContinuesTheSearch) {
    read(120'000, 1);
    EXPECT_EQ(click(), "375x320 in");
    read(120'000, 1); // another file, same length and depth
    EXPECT_EQ(click(), "400x300 in");
}

TEST(RawSizeFits, OnlyTheExactLength) {
    struct Case {
        std::int32_t width, height, bytesPerPixel;
        std::int64_t fileLength;
        bool fits;
    };
    const Case cases[] = {
        {400, 300, 1, 120'000, true},   {400, 300, 3, 360'000, true},   {400, 300, 3, 360'001, false},
        {400, 300, 3, 359'999, false},  {1300, 1000, 3, 3'900'000, true}, {1300, 1000, 3, 2'147'483'647, false},
        {10, 10, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rawSizeFits(c.width, c.height, c.bytesPerPixel, c.fileLength), c.fits)
            << c.width << "x" << c.height << "x" << c.bytesPerPixel << " against " << c.fileLength;
}

// The search in steps of about the square root gives the plain search's
// width for every start: all starts of small counts, and every click's walk
// from a fresh search to "no divisor" for counts up to the largest raw file.
TEST(AutosizeSearch, EndsWhereTheSearchOfEveryWidthEnds) {
    for (std::int64_t p = 0; p <= 400; ++p)
        for (std::int64_t last = 0; last <= p + 2; ++last)
            ASSERT_EQ(widthAfterSearch(p, last), widthAfterSearchReference(p, last)) << p << " from " << last;
    const std::int64_t counts[] = {120'000, 120'011, 120'007, 1'300'000, 1'299'999, 3'900'000,
                                   3'899'999, 3'899'981 /* prime */, 1'948'081 /* 1399^2 */, 2'097'152, 1'950'000};
    for (const std::int64_t p : counts) {
        std::int64_t last = static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(p))));
        while (last <= p) {
            const std::int64_t next = widthAfterSearch(p, last);
            ASSERT_EQ(next, widthAfterSearchReference(p, last)) << p << " from " << last;
            last = next;
        }
    }
}

// From 2^31 - 1 bytes on the answer comes at once, with the true length.
TEST(ProposeSize, FileOfTwoGigabytesOrMoreIsAnsweredAtOnceWithItsTrueLength) {
    const std::int64_t lengths[] = {2'147'483'647, 2'147'483'648, 4'294'967'296, 5'368'709'120};
    const AutosizeProposal last{Kind::InRange, 375, 320, 346.410156f};
    for (const std::int64_t length : lengths)
        for (std::int32_t b = 1; b <= 3; ++b) {
            try {
                proposeSize(length, b, last);
                ADD_FAILURE() << length << " at " << b << ": no error";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), "The raw file holds " + std::to_string(length) +
                                                     " bytes; a raw picture of at most 1300 x 1000 pixels holds at "
                                                     "most 3900000");
            }
        }
}

// A file longer than RawBuffer but within 32 bits is searched as any other:
// its proposals are simply out of range.
TEST(ProposeSize, FileLongerThanTheBufferIsStillSearched) {
    const AutosizeProposal start{Kind::NoDivisor, 400, 300, 0.0f};
    const AutosizeProposal first = proposeSize(4'000'000, 1, start);
    EXPECT_EQ(first.kind, Kind::OutOfRange);
    EXPECT_EQ(first.width, 2500);
    EXPECT_EQ(first.height, 1600);
    EXPECT_EQ(proposeSize(2'147'483'646, 2, start).kind, Kind::OutOfRange);
}

TEST_F(Proposals, LargestFileThatFitsIsStillSearched) {
    read(3'900'000, 3);
    EXPECT_EQ(click(), "1250x1040 out");
    EXPECT_EQ(click(), "1300x1000 in");
}

struct StepCase {
    const char* desc;
    SizeStep step;
    std::int32_t from;
    std::int32_t to;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.desc; }

class SpinStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(SpinStep, StepsOnlyInsideTheRange) {
    const StepCase& c = GetParam();
    EXPECT_EQ(steppedSize(c.from, c.step), c.to);
    EXPECT_EQ(stepsWidth(c.step), c.desc[0] == 'w');
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SpinStep,
    ::testing::Values(StepCase{"w_up10_1290", SizeStep::WidthUp10, 1290, 1300}, StepCase{"w_up10_1295_stays", SizeStep::WidthUp10, 1295, 1295},
                      StepCase{"w_up1_1295", SizeStep::WidthUp1, 1295, 1296}, StepCase{"w_up1_1300_stays", SizeStep::WidthUp1, 1300, 1300},
                      StepCase{"w_up10_1300_stays", SizeStep::WidthUp10, 1300, 1300},
                      StepCase{"w_down10_20", SizeStep::WidthDown10, 20, 10}, StepCase{"w_down10_15_stays", SizeStep::WidthDown10, 15, 15},
                      StepCase{"w_down1_11", SizeStep::WidthDown1, 11, 10}, StepCase{"w_down1_10_stays", SizeStep::WidthDown1, 10, 10},
                      StepCase{"h_up10_990", SizeStep::HeightUp10, 990, 1000}, StepCase{"h_up10_991_stays", SizeStep::HeightUp10, 991, 991},
                      StepCase{"h_up1_999", SizeStep::HeightUp1, 999, 1000}, StepCase{"h_up1_1000_stays", SizeStep::HeightUp1, 1000, 1000},
                      StepCase{"h_down10_20", SizeStep::HeightDown10, 20, 10}, StepCase{"h_down10_10_stays", SizeStep::HeightDown10, 10, 10},
                      StepCase{"h_down1_10_stays", SizeStep::HeightDown1, 10, 10}, StepCase{"h_down1_300", SizeStep::HeightDown1, 300, 299}),
    [](const auto& info) { return std::string(info.param.desc); });

} // namespace
} // namespace quorvel
