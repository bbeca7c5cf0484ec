#include "files/rawsize.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel {
namespace {

using Kind = AutosizeProposal::Kind;

// Gives texts such as "375x320 in". The root is left out, so a test that cares about it has to
// look at `last` itself.
std::string describe(const AutosizeProposal& p) {
    std::ostringstream s;
    s << p.width << "x" << p.height << (p.kind == Kind::InRange ? " in" : p.kind == Kind::OutOfRange ? " out" : " none");
    return s.str();
}

class RawSize : public ::testing::Test {
protected:
    void read(std::int32_t bytes, std::int32_t bytesPerPixel) {
        working.RawFileSize = bytes;
        working.settings.RawInBytesPerPixel = bytesPerPixel;
    }
    std::string click() { return describe(Autosize(working, state)); }
    WorkingState working;
    MainWindowState state = startState();
};

TEST_F(RawSize, WorkedExampleClickByClick) {
    read(120'000, 1);
    state.editMenusEnabled = true;
    const char* inRange[] = {"375x320", "400x300", "480x250", "500x240", "600x200", "625x192", "750x160",
                             "800x150", "960x125", "1000x120", "1200x100", "1250x96"};
    for (const char* expected : inRange) {
        EXPECT_EQ(click(), std::string(expected) + " in");
        EXPECT_EQ(std::to_string(working.settings.Width) + "x" + std::to_string(working.settings.Height), expected);
        EXPECT_TRUE(state.refreshEnabled);
    }
    EXPECT_TRUE(state.editMenusEnabled); // a passing check never enables or disables them
    EXPECT_EQ(click(), "1500x80 out");
    EXPECT_FALSE(state.refreshEnabled);
    EXPECT_FALSE(state.editMenusEnabled);
    EXPECT_EQ(working.settings.Width, 1250);
    EXPECT_EQ(working.settings.Height, 96);
    EXPECT_EQ(state.widthShown, 1500);
    EXPECT_EQ(state.heightShown, 80);
    int clicks = 13;
    std::string last;
    while ((last = click()) != "120000x1 out") {
        ++clicks;
        ASSERT_NE(last.substr(last.size() - 3), " in");
        ASSERT_LT(clicks, 40);
    }
    EXPECT_EQ(clicks + 1, 35);
    EXPECT_EQ(click(), "120001x1 none");
    EXPECT_EQ(working.settings.Width, 1250);
    EXPECT_EQ(click(), "375x320 in");
}

TEST_F(RawSize, SixteenBitFileOfTheSamePixelCountGivesTheSameProposals) {
    read(240'000, 2);
    EXPECT_EQ(click(), "375x320 in");
    EXPECT_EQ(click(), "400x300 in");
}

TEST_F(RawSize, SquareCountIsNeverProposedSquare) {
    read(90'000, 1);
    EXPECT_EQ(click(), "360x250 in");
}

TEST_F(RawSize, EmptyFileProposesWidthsOfHeightZero) {
    read(0, 1);
    EXPECT_EQ(click(), "1x0 out");
    EXPECT_EQ(click(), "2x0 out");
    EXPECT_EQ(click(), "3x0 out");
}

TEST_F(RawSize, FewerThanFourPixels) {
    read(1, 1);
    EXPECT_EQ(click(), "2x0 none"); // 2 and the last AutoHeight, 0 before any
    WorkingState fresh;
    working = fresh;
    read(2, 1);
    EXPECT_EQ(click(), "2x1 out");
    working = fresh;
    read(3, 1);
    EXPECT_EQ(click(), "3x1 out");
}

TEST_F(RawSize, PrimeCountAndTwoFactorCount) {
    read(120'011, 1);
    working.settings.Width = 400;
    EXPECT_EQ(click(), "120011x1 out");
    EXPECT_EQ(working.settings.Width, 400);
    WorkingState fresh;
    working = fresh;
    read(120'007, 1);
    EXPECT_EQ(click(), "2927x41 out");
    EXPECT_EQ(click(), "120007x1 out");
}

TEST_F(RawSize, LengthNotAMultipleOfThePixelWidthRestartsEveryClick) {
    read(120'001, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(click(), "250x240 in");
        EXPECT_EQ(working.settings.Width, 250);
        EXPECT_FALSE(state.refreshEnabled);
    }
}

TEST_F(RawSize, SecondFileOfTheSameLengthContinuesTheSearch) {
    read(120'000, 1);
    EXPECT_EQ(click(), "375x320 in");
    read(120'000, 1); // another file, same length and depth
    EXPECT_EQ(click(), "400x300 in");
}

TEST_F(RawSize, NoDivisorClickLeavesTheSettingsAndRefresh) {
    read(1, 1);
    state.refreshEnabled = true;
    state.editMenusEnabled = true;
    working.settings.Width = 123;
    click();
    EXPECT_TRUE(state.refreshEnabled);
    EXPECT_TRUE(state.editMenusEnabled);
    EXPECT_EQ(working.settings.Width, 123);
}

// The first letter of `desc` is part of the check: it must be 'w' for a width step and something
// else for a height step.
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
    WorkingState working;
    MainWindowState state = startState();
    const bool width = c.step == SizeStep::WidthUp10 || c.step == SizeStep::WidthDown10 || c.step == SizeStep::WidthUp1 ||
                       c.step == SizeStep::WidthDown1;
    (width ? working.settings.Width : working.settings.Height) = c.from;
    stepSize(working, state, c.step);
    EXPECT_EQ(width ? working.settings.Width : working.settings.Height, c.to);
    EXPECT_EQ(width ? state.widthShown : state.heightShown, c.to);
}

// Widths run from 10 to 1300 and heights from 10 to 1000, ends included. The cases sit on both
// sides of these ends: 990 + 10 reaches 1000, while 991 + 10 would pass it.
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

TEST_F(RawSize, SpinStepsRunTheCheck) {
    read(360'000, 3);
    state.editMenusEnabled = true;
    stepSize(working, state, SizeStep::WidthUp10);
    EXPECT_EQ(working.settings.Width, 410);
    EXPECT_FALSE(state.refreshEnabled);
    EXPECT_FALSE(state.editMenusEnabled);
    stepSize(working, state, SizeStep::WidthDown10);
    EXPECT_EQ(working.settings.Width, 400);
    EXPECT_TRUE(state.refreshEnabled);
    EXPECT_FALSE(state.editMenusEnabled); // only Refresh enables them again
}

TEST_F(RawSize, SpinAfterAnOutOfRangeProposalRewritesTheEditFromTheField) {
    read(120'000, 1);
    for (int i = 0; i < 13; ++i) click();
    EXPECT_EQ(state.widthShown, 1500);
    stepSize(working, state, SizeStep::WidthUp1);
    EXPECT_EQ(state.widthShown, 1251);
    EXPECT_EQ(state.heightShown, 80); // Edit3 keeps the proposal until its own field steps
}

} // namespace
} // namespace quorvel
