#include "app/working_state.h"

#include "app/transform_windows.h"
#include "files/rawsize.h"
#include "support/bmp_builder.h"
#include "support/random_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace quorvel {
namespace {

// A fresh state shows the largest raw picture from a file of three pixels:
// every byte past the file is the buffers' zero start, so black.
TEST(WorkingState, AFreshStateShowsTheLargestRawPictureBlackBeyondAShortFile) {
    const auto path = std::filesystem::temp_directory_path() / ("quorvel-state-" + std::to_string(::getpid()) + ".raw");
    test::writeFile(path.string(), {255, 0, 0, 0, 255, 0, 0, 0, 255});
    WorkingState working;
    LoadRawFile(working, path.string());
    std::filesystem::remove(path);
    working.settings.RawInBytesPerPixel = 3;
    working.settings.Width = kGridColumns;
    working.settings.Height = kGridRows;
    DecodeRawToGrid(working, working.settings);
    const Bitmap shown = colorGridBitmap(working, working.settings);
    ASSERT_EQ(shown.width(), 1300);
    ASSERT_EQ(shown.height(), 1000);
    EXPECT_EQ(shown.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(1, 0), rgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(2, 0), rgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(3, 0), kBlack);
    EXPECT_EQ(shown.pixel(1299, 999), kBlack);
}

// The raw size starts at 400 x 300: it fits a file of 400 x 300 pixels and
// no shorter one.
TEST(WorkingState, AFreshStatesRawSizeFitsFourHundredByThreeHundredPixels) {
    const PictureSettings settings = WorkingState().settings;
    for (const int bytesPerPixel : {1, 2, 3}) {
        EXPECT_TRUE(rawSizeFits(settings.Width, settings.Height, bytesPerPixel, std::int64_t{120'000} * bytesPerPixel));
        EXPECT_FALSE(rawSizeFits(settings.Width, settings.Height, bytesPerPixel, std::int64_t{120'000} * bytesPerPixel - 1));
    }
}

// Accept turns by 45 degrees and Update zooms by 1, which keeps every pixel.
TEST(WorkingState, AFreshStateTurnsByFortyFiveDegreesAndZoomsByOne) {
    const WorkingState working;
    const Picture shown(test::randomPicture(23, 17, PixelFormat::Rgb24, 11));
    RotationWindowState rotation;
    EXPECT_EQ(acceptRotation(working.settings, rotation, shown, RotationAlgorithm::Inverse),
              rotatePicture(*shown.shownBitmap(), 45, RotationAlgorithm::Inverse));
    ZoomWindowState zoom;
    Bitmap zoomed;
    updateZoomInto(working.settings, zoom, shown, Interpolation::None, zoomed);
    EXPECT_EQ(zoomed, *shown.shownBitmap());
}

} // namespace
} // namespace quorvel
