/*
 * Runs the rotation and zoom windows' logic without opening a window. Each test owns a
 * PictureSettings, which holds the angle or factor, and a window state, which holds the box's text
 * and colour, and hands both to the same calls. A step, a reported position or another
 * interpolation turns the box yellow, and an accept or update that succeeds turns it white. A call
 * that throws leaves the colour as it was, and for the zoom also the result bitmap.
 */
#include "app/transform_windows.h"

#include "common/error.h"
#include "support/random_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

// Update as the zoom window runs it, into a result of its own.
Bitmap zoomUpdated(const PictureSettings& settings, ZoomWindowState& window, const Picture& shown,
                   Interpolation interpolation) {
    // Starting from an empty bitmap gives a result that owes nothing to earlier updates, which the
    // memory reuse test needs as its reference.
    Bitmap result;
    updateZoomInto(settings, window, shown, interpolation, result);
    return result;
}

// The length of angles is also the number of presses. A last value written twice checks that one
// more press at the limit changes nothing.
struct StepCase {
    const char* desc;
    std::int32_t from;
    AngleStep step;
    std::vector<std::int32_t> angles; // after each press
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// StepCase.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.desc; }

class AngleSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(AngleSteps, StayWithin1To359AndAlwaysWriteTheBox) {
    const StepCase& c = GetParam();
    PictureSettings settings;
    settings.Angle = c.from;
    RotationWindowState window;
    for (std::int32_t expected : c.angles) {
        // White before each press, so the yellow checked below must come from this press, even one
        // that leaves the angle where it is.
        window.angleBoxColour = clWhite;
        stepAngle(settings, window, c.step);
        EXPECT_EQ(settings.Angle, expected);
        EXPECT_EQ(window.angleText, std::to_string(expected));
        EXPECT_EQ(window.angleBoxColour, clYellow);
    }
}

// A step of ten stops before the range does: 15 stays 15 though 5 would be in range, and 345 stays
// though 355 would be. From 20 it still reaches 10, and from 340 it reaches 350. Steps of one go
// right up to 1 and 359.
INSTANTIATE_TEST_SUITE_P(
    Presses, AngleSteps,
    ::testing::Values(StepCase{"down10_from_45_stops_at_15", 45, AngleStep::Down10, {35, 25, 15, 15}},
                      StepCase{"down1_from_3_stops_at_1", 3, AngleStep::Down1, {2, 1, 1}},
                      StepCase{"up10_from_345_stays", 345, AngleStep::Up10, {345}},
                      StepCase{"up10_from_340_gives_350", 340, AngleStep::Up10, {350, 350}},
                      StepCase{"up1_from_357_stops_at_359", 357, AngleStep::Up1, {358, 359, 359}},
                      StepCase{"down10_from_20_gives_10", 20, AngleStep::Down10, {10, 10}}),
    [](const auto& info) { return std::string(info.param.desc); });

TEST(RotationWindow, StartsAt45OnYellowAndTurnsWhiteOnAccept) {
    PictureSettings settings;
    RotationWindowState window;
    EXPECT_EQ(window.angleText, "45");
    EXPECT_EQ(window.angleBoxColour, clYellow);
    const Bitmap result = acceptRotation(settings, window, Picture(Bitmap(400, 300)), RotationAlgorithm::Forward);
    // The width equals the diagonal of the source: 400 squared plus 300 squared is 250000, whose
    // root is 500.
    EXPECT_EQ(result.width(), 500);
    EXPECT_EQ(window.angleBoxColour, clWhite);
    rotationWindowOpened(window);
    EXPECT_EQ(window.angleBoxColour, clYellow);
    EXPECT_EQ(window.angleText, "45");
}

TEST(RotationWindow, AcceptOfAnEmptyPictureGivesNoPixels) {
    PictureSettings settings;
    RotationWindowState window;
    EXPECT_TRUE(acceptRotation(settings, window, Picture(), RotationAlgorithm::Inverse).empty());
    // An empty picture is no failure: the accept counts and the box turns white as for any other.
    EXPECT_EQ(window.angleBoxColour, clWhite);
}

TEST(RotationWindow, AFailedAcceptKeepsTheBoxColour) {
    PictureSettings settings;
    RotationWindowState window;
    // At one bit a pixel this source takes only 8192 bytes, but turned by 45 degrees it would span
    // about 46341 pixels in both directions, so the accept throws.
    const Picture thin(Bitmap(65536, 1, PixelFormat::Indexed1, {kBlack, kWhite}));
    EXPECT_THROW(acceptRotation(settings, window, thin, RotationAlgorithm::Forward), Error);
    EXPECT_EQ(window.angleBoxColour, clYellow);
}

TEST(ZoomWindow, StartsAtOneInTheWindowColour) {
    const ZoomWindowState window;
    EXPECT_EQ(window.factorText, "1.0");
    // The box has a third colour until something happens to it: neither the yellow of a pending
    // value nor the white of an applied one.
    EXPECT_EQ(window.factorBoxColour, clWindow);
    EXPECT_EQ(PictureSettings{}.ZoomFactor, 1.0f);
}

TEST(ZoomWindow, ReportedPositionsSetFactorTextAndYellow) {
    PictureSettings settings;
    ZoomWindowState window;
    // Position p stands for a factor of 10 to the power (p - 10) / 10, written with four
    // significant digits. Position 11 gives 1.2589, shown as 1.259, and the ends 0 and 20 give 0.1
    // and 10.0.
    zoomPositionReported(settings, window, 11);
    EXPECT_EQ(window.factorText, "1.259");
    zoomPositionReported(settings, window, 10);
    EXPECT_EQ(settings.ZoomFactor, 1.0f);
    EXPECT_EQ(window.factorText, "1.0"); // as at the start
    EXPECT_EQ(window.factorBoxColour, clYellow);
    const std::pair<int, const char*> texts[] = {{0, "0.1"}, {9, "0.7943"}, {19, "7.943"}, {20, "10.0"}};
    for (auto [position, text] : texts) {
        zoomPositionReported(settings, window, position);
        EXPECT_EQ(window.factorText, text) << position;
    }
}

TEST(ZoomWindow, AnotherInterpolationTurnsTheBoxYellow) {
    PictureSettings settings;
    ZoomWindowState window;
    // The update comes first to make the box white, so that the change to yellow can be seen.
    zoomUpdated(settings, window, Picture(Bitmap(4, 3)), Interpolation::None);
    ASSERT_EQ(window.factorBoxColour, clWhite);
    zoomInterpolationChosen(window);
    EXPECT_EQ(window.factorBoxColour, clYellow);
    EXPECT_EQ(window.factorText, "1.0");
}

TEST(ZoomWindow, UpdateScalesTheShownPictureAndTurnsWhite) {
    PictureSettings settings;
    ZoomWindowState window;
    zoomWindowOpened(window);
    zoomPositionReported(settings, window, 0);
    const Bitmap result = zoomUpdated(settings, window, Picture(Bitmap(400, 300)), Interpolation::Bilinear);
    // Position 0 is a factor of 0.1, so 400x300 becomes 40x30.
    EXPECT_EQ(result.width(), 40);
    EXPECT_EQ(result.height(), 30);
    EXPECT_EQ(window.factorBoxColour, clWhite);
}

TEST(ZoomWindow, AFailedUpdateKeepsTheBoxColour) {
    PictureSettings settings;
    ZoomWindowState window;
    zoomPositionReported(settings, window, 20);
    // Position 20 is a factor of 10, which would make this picture 300000x300.
    const Picture wide(Bitmap(30000, 30, PixelFormat::Indexed1, {kBlack, kWhite}));
    EXPECT_THROW(zoomUpdated(settings, window, wide, Interpolation::None), Error);
    EXPECT_EQ(window.factorBoxColour, clYellow);
}

TEST(ZoomWindow, UpdatesOfOneSizeReuseTheResultsMemoryAndRefusalsKeepTheResult) {
    PictureSettings settings;
    ZoomWindowState window;
    const Picture first(test::randomPicture(61, 37, PixelFormat::Rgb24, 3));
    const Picture second(test::randomPicture(61, 37, PixelFormat::Rgb24, 4));
    Bitmap result;
    // The second pass needs a new size, as the factor drops from 10 to about 5.01. The third keeps
    // that size and changes only the interpolation.
    for (const auto& [position, interpolation] : {std::pair{20, Interpolation::Bilinear}, std::pair{17, Interpolation::Bilinear},
                                                  std::pair{17, Interpolation::None}}) {
        zoomPositionReported(settings, window, position);
        updateZoomInto(settings, window, first, interpolation, result);
        // Taken after the first update has sized the result. If the second update allocated again,
        // the first row would normally lie elsewhere.
        const std::uint8_t* memory = result.row(0);
        updateZoomInto(settings, window, second, interpolation, result);
        EXPECT_EQ(result.row(0), memory) << position;
        // Guards the other side of reuse: pixels of the first picture left in the kept memory
        // would differ from a result made afresh.
        EXPECT_EQ(result, zoomUpdated(settings, window, second, interpolation)) << position;
    }
    // A result of another size takes memory of its own; a refused one changes nothing.
    zoomPositionReported(settings, window, 0);
    updateZoomInto(settings, window, second, Interpolation::None, result);
    EXPECT_EQ(result, zoomPicture(*second.shownBitmap(), settings.ZoomFactor, Interpolation::None));
    const Bitmap before = result;
    zoomPositionReported(settings, window, 20);
    EXPECT_THROW(updateZoomInto(settings, window, Picture(Bitmap(30000, 30, PixelFormat::Indexed1, {kBlack, kWhite})),
                                Interpolation::None, result),
                 Error);
    EXPECT_EQ(result, before);
}

} // namespace
} // namespace quorvel
