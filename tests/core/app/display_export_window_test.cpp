/*
 * Checks the display export from its settings to the saved files. Events such as layoutChosen and
 * thresholdChosen change a DisplayExportSettings; displayExportView turns the settings and a
 * DisplaySource into the texts, enabled controls and preview the window shows, and
 * saveDisplayExport writes the file. The pictures are mostly single rows of a few gray levels, so
 * the expected bytes can be worked out by hand. The saving tests share a fixture with a temporary
 * folder and also check that a refused export leaves existing files as they were.
 */
#include "app/display_export_window.h"

#include "common/error.h"
#include "files/save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace quorvel {
namespace {

// One row with a pixel for each level, from left to right.
Bitmap grayPicture(std::initializer_list<int> levels) {
    Bitmap picture(static_cast<int>(levels.size()), 1);
    int x = 0;
    for (const int v : levels) picture.setPixel(x++, 0, grayColour(v));
    return picture;
}

DisplaySource grayRow(std::initializer_list<int> levels) {
    return displaySourceOf(grayPicture(levels));
}

TEST(DisplayExportWindow, EventsChangeOnlyTheirSettings) {
    DisplayExportSettings s;
    displayExportOpened(s, "/pictures/2 cats.jpg", DisplaySource{});
    EXPECT_EQ(s.name, "image_2_cats");
    displayExportOpened(s, "", DisplaySource{});
    EXPECT_EQ(s.name, "");

    // Values outside 0 to 255 are brought to the nearer end.
    thresholdChosen(s, 300);
    EXPECT_EQ(s.threshold, 255);
    thresholdChosen(s, -4);
    EXPECT_EQ(s.threshold, 0);

    // A pixel is lit at or above the threshold, so 101 is the lowest value that parts 0 and 100
    // from the two 250s. In the next picture the dark side is all 0, which gives 1.
    const DisplaySource source = grayRow({0, 100, 250, 250});
    automaticClicked(s, source);
    EXPECT_EQ(s.threshold, 101);
    EXPECT_TRUE(s.automatic);
    // Another picture: an automatic threshold is worked out again, a chosen one stays.
    displayExportOpened(s, "b.bmp", grayRow({0, 0, 0, 200}));
    EXPECT_EQ(s.threshold, 1);
    EXPECT_TRUE(s.automatic);
    // Choosing a value by hand also ends the automatic mode, so the next picture does not replace
    // the 90.
    thresholdChosen(s, 90);
    EXPECT_FALSE(s.automatic);
    displayExportOpened(s, "c.bmp", source);
    EXPECT_EQ(s.threshold, 90);

    // Both switches are turned on under a layout that has them, to show that changing the layout
    // clears them and that they cannot be turned on again afterwards.
    layoutChosen(s, DisplayLayout::Rgb565);
    swapBytesToggled(s, true);
    lvglToggled(s, true);
    EXPECT_TRUE(s.swapBytes);
    EXPECT_TRUE(s.lvgl);
    layoutChosen(s, DisplayLayout::MonoPages); // neither means anything for page memory
    EXPECT_FALSE(s.swapBytes);
    EXPECT_FALSE(s.lvgl);
    lvglToggled(s, true);
    EXPECT_FALSE(s.lvgl);
    swapBytesToggled(s, true);
    EXPECT_FALSE(s.swapBytes);
    EXPECT_EQ(s.threshold, 90);
    // The shown picture has no alpha: a layout made of alpha is not taken.
    for (const DisplayLayout alpha : {DisplayLayout::Argb8888, DisplayLayout::Rgb565A8, DisplayLayout::A8}) {
        // A refused layout leaves the earlier one in force.
        layoutChosen(s, alpha);
        EXPECT_EQ(s.layout, DisplayLayout::MonoPages);
    }
}

// The window enables its controls by this rule and the view reports the same.
TEST(DisplayExportWindow, ControlsThatMeanSomethingForEachLayout) {
    // The controls expected to be enabled under a layout.
    struct Case {
        DisplayLayout layout;
        bool threshold, swapBytes, lvgl;
    };
    const Case cases[] = {
        {DisplayLayout::Gray8, false, false, true},    {DisplayLayout::MonoMsb, true, false, true},
        {DisplayLayout::MonoLsb, true, false, false},  {DisplayLayout::MonoPages, true, false, false},
        {DisplayLayout::Rgb565, false, true, true},
    };
    const DisplaySource source = grayRow({0, 200});
    for (const Case& c : cases) {
        SCOPED_TRACE(layoutInfo(c.layout).name);
        const DisplayExportControls controls = controlsFor(c.layout);
        EXPECT_EQ(controls.thresholdEnabled, c.threshold);
        EXPECT_EQ(controls.swapBytesEnabled, c.swapBytes);
        EXPECT_EQ(controls.lvglEnabled, c.lvgl);
        DisplayExportSettings s;
        // The view is checked as well as controlsFor, so the two cannot drift apart.
        layoutChosen(s, c.layout);
        const DisplayExportView view = displayExportView(s, source);
        EXPECT_EQ(view.thresholdEnabled, c.threshold);
        EXPECT_EQ(view.swapBytesEnabled, c.swapBytes);
        EXPECT_EQ(view.lvglEnabled, c.lvgl);
    }
}

TEST(DisplayExportWindow, ViewShowsBytesVerdictAndPreview) {
    // Nine pixels at one bit each need a second byte. With the threshold at its default of 128,
    // the levels 250, 200 and 255 are lit and 0, 100 and 30 are dark.
    const DisplaySource source = grayRow({0, 100, 250, 250, 30, 200, 255, 0, 255});
    DisplayExportSettings s;
    DisplayExportView view = displayExportView(s, source);
    EXPECT_EQ(view.byteCountText, "2 bytes");
    EXPECT_EQ(view.verdictText, "check: identical under drawBitmap");
    EXPECT_EQ(view.thresholdText, "128");
    EXPECT_TRUE(view.thresholdEnabled);
    EXPECT_FALSE(view.swapBytesEnabled);
    const std::uint32_t L = kPreviewLit, D = kPreviewDark;
    EXPECT_EQ(previewPixels(view.made, view.drawn), (std::vector<std::uint32_t>{D, D, L, L, D, L, L, D, L}));

    invertToggled(s, true);
    view = displayExportView(s, source);
    EXPECT_EQ(previewPixels(view.made, view.drawn), (std::vector<std::uint32_t>{L, L, D, D, L, D, D, L, D}));
    // The plane holds an index for each pixel and a table of colours; looking the indexes up must
    // give the same colours as previewPixels.
    PreviewPlane plane = previewPlane(view.made, view.drawn);
    ASSERT_EQ(plane.colourTable.size(), 2u);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(plane.colourTable[plane.data[x]], previewPixels(view.made, view.drawn)[x]);

    automaticClicked(s, source);
    EXPECT_NE(displayExportView(s, source).thresholdText.find("(Otsu)"), std::string::npos);

    // Gray levels are shown as they are: 100 is 0x64 in all three channels.
    layoutChosen(s, DisplayLayout::Gray8);
    view = displayExportView(s, source);
    EXPECT_FALSE(view.thresholdEnabled);
    EXPECT_EQ(previewPixels(view.made, view.drawn)[1], 0xFF646464u);
    plane = previewPlane(view.made, view.drawn);
    EXPECT_EQ(plane.colourTable[plane.data[1]], 0xFF646464u);
    EXPECT_EQ(view.verdictText, "check: identical under drawGrayscaleBitmap");

    // Nine pixels of two bytes make 18. Level 100 is 12 in five bits and 25 in six; widened to
    // eight bits by repeating the top bits, these give 99 (0x63) for red and blue and 101 (0x65)
    // for green.
    layoutChosen(s, DisplayLayout::Rgb565);
    view = displayExportView(s, source);
    EXPECT_EQ(view.byteCountText, "18 bytes");
    EXPECT_TRUE(view.swapBytesEnabled);
    // 100 keeps its top 5 and 6 bits: 96 (0x60) and 100 (0x64) again.
    EXPECT_EQ(previewPixels(view.made, view.drawn)[1], 0xFF636563u);
    plane = previewPlane(view.made, view.drawn);
    EXPECT_EQ(plane.format, PreviewPlane::Format::Rgb565);
    EXPECT_EQ(plane.bytesPerLine, 18u);
}

// 100 x 40 pixels at two bytes each are 8,000 bytes, enough to need a separator.
TEST(DisplayExportWindow, ByteCountsAreGrouped) {
    Bitmap picture(100, 40);
    const DisplaySource source = displaySourceOf(picture);
    DisplayExportSettings s;
    layoutChosen(s, DisplayLayout::Rgb565);
    EXPECT_EQ(displayExportView(s, source).byteCountText, "8,000 bytes");
}

// Level 128 sits exactly on the default threshold and therefore counts as lit in the one-bit
// picture.
TEST(DisplayExportPreview, PanelsLightInTheirColour) {
    const DisplaySource source = grayRow({0, 128, 255});
    for (const PanelColour colour : {PanelColour::White, PanelColour::Blue, PanelColour::Yellow, PanelColour::Green}) {
        DisplayExportSettings s;
        s.shownAs = colour;
        const DisplayExportView mono = displayExportView(s, source);
        EXPECT_EQ(previewPixels(mono.made, mono.drawn, colour),
                  (std::vector<std::uint32_t>{kPreviewDark, panelLitColour(colour), panelLitColour(colour)}));
        layoutChosen(s, DisplayLayout::Gray8);
        const DisplayExportView gray = displayExportView(s, source);
        const std::vector<std::uint32_t> levels = previewPixels(gray.made, gray.drawn, colour);
        const PreviewPlane plane = previewPlane(gray.made, gray.drawn, colour);
        for (std::size_t x = 0; x < 3; ++x) EXPECT_EQ(plane.colourTable[plane.data[x]], levels[x]);
        // A white panel shows the gray levels unchanged, so its level 0 is pure black and not the
        // dark panel colour that the other panels start from.
        if (colour == PanelColour::White) {
            EXPECT_EQ(levels, (std::vector<std::uint32_t>{0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}));
        } else {
            // Level 0 is the dark panel, 255 the lit colour, 128 half way.
            EXPECT_EQ(levels[0], kPreviewDark);
            EXPECT_EQ(levels[2], panelLitColour(colour));
            const auto green = [](std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); };
            // One step of difference is allowed for rounding.
            EXPECT_NEAR(green(levels[1]), (green(kPreviewDark) + green(panelLitColour(colour))) / 2, 1);
        }
    }
    EXPECT_EQ(panelLitColour(PanelColour::White), kPreviewLit);
}

// Gives each test an empty folder, named after the process so that test programs running side by
// side do not share it.
class SaveDisplayExport : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quorvel-display-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Reads the bytes without any line-end conversion; a missing file gives an empty string.
    static std::string contents(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(SaveDisplayExport, AnAutomaticThresholdIsNamedInTheHeader) {
    const DisplaySource source = grayRow({0, 40, 200, 255});
    DisplayExportSettings s;
    automaticClicked(s, source);
    saveDisplayExport(s, source, (dir / "auto.h").string(), "");
    const std::string expected = "// Lit: gray level at or above " + std::to_string(s.threshold) + " (Otsu), dithering none.";
    EXPECT_NE(contents(dir / "auto.h").find(expected), std::string::npos) << contents(dir / "auto.h");
    // The number stays the same, but setting it by hand makes it a chosen threshold, so the header
    // no longer mentions Otsu.
    thresholdChosen(s, s.threshold);
    saveDisplayExport(s, source, (dir / "chosen.h").string(), "");
    EXPECT_EQ(contents(dir / "chosen.h").find("(Otsu)"), std::string::npos);
}

// The extension decides the kind of file: C source for .h, bare bytes for .bin and an XBM for
// .xbm.
TEST_F(SaveDisplayExport, WritesTheKindTheNameAsks) {
    const DisplaySource source = grayRow({0, 255});
    DisplayExportSettings s;
    // No name is set, so the array is called after the file, with the space turned into an
    // underscore. The second of two pixels is lit, which is 01000000 with the first pixel in the
    // top bit: 0x40.
    saveDisplayExport(s, source, (dir / "my logo.h").string(), "logo.bmp");
    const std::string header = contents(dir / "my logo.h");
    EXPECT_NE(header.find("static const uint8_t my_logo[] = {\n#endif\n    0x40,\n};"), std::string::npos) << header;
    EXPECT_NE(header.find("from logo.bmp"), std::string::npos);

    // A name typed by the user wins over the file's name, as the XBM's macros show: they begin
    // with splash and not with out.
    nameEdited(s, "splash");
    saveDisplayExport(s, source, (dir / "out.bin").string(), "");
    EXPECT_EQ(contents(dir / "out.bin"), std::string("\x40", 1));

    layoutChosen(s, DisplayLayout::MonoLsb);
    saveDisplayExport(s, source, (dir / "out.xbm").string(), "");
    EXPECT_EQ(contents(dir / "out.xbm").rfind("#define splash_width 2\n", 0), 0u);
}

// An XBM needs the mono-lsb layout, and the default is mono-msb. The existing file must survive
// the refusal.
TEST_F(SaveDisplayExport, RefusalsNameTheFileAndLeaveItAlone) {
    const DisplaySource source = grayRow({0, 255});
    DisplayExportSettings s;
    { std::ofstream(dir / "keep.xbm") << "old"; }
    try {
        saveDisplayExport(s, source, (dir / "keep.xbm").string(), "");
        FAIL() << "an XBM of mono-msb was written";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("keep.xbm"), std::string::npos) << e.what();
    }
    EXPECT_EQ(contents(dir / "keep.xbm"), "old");

    layoutChosen(s, DisplayLayout::MonoPages);
    // Set directly, since lvglToggled ignores the switch under this layout.
    s.lvgl = true; // as a stored setting could have it
    EXPECT_THROW(saveDisplayExport(s, source, (dir / "pages.h").string(), ""), Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "pages.h"));

    // A folder that does not exist is reported as an error too.
    EXPECT_THROW(saveDisplayExport(DisplayExportSettings{}, source, (dir / "no such dir" / "a.h").string(), ""), Error);
}

TEST_F(SaveDisplayExport, NeverWritesOverAPicture) {
    const DisplaySource source = grayRow({0, 255});
    const DisplayExportSettings s;
    { std::ofstream(dir / "mine.bmp") << "BM picture"; }
    // The link has a harmless extension but leads to the picture, so comparing names alone would
    // not notice it.
    std::filesystem::create_symlink(dir / "mine.bmp", dir / "link.h");
    const struct {
        std::string output;
        const char* says;
    } cases[] = {
        {(dir / "mine.bmp").string(), "the name is a picture's (.bmp)"},
        {(dir / "new.JPG").string(), "the name is a picture's (.JPG)"},
        {(dir / "new.png").string(), "the name is a picture's (.png)"},
        {(dir / "link.h").string(), "it is the picture being exported"},
        {(dir / "link.c").string(), "it is the picture being exported"}, // through the header beside it
    };
    // The extension is matched without regard to case, and the message repeats it as it was given.
    for (const auto& c : cases) {
        try {
            saveDisplayExport(s, source, c.output, (dir / "mine.bmp").string());
            ADD_FAILURE() << c.output << " was written";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(contents(dir / "mine.bmp"), "BM picture");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.png"));
    // Refusing the header also stops the source file that goes with it.
    EXPECT_FALSE(std::filesystem::exists(dir / "link.c"));
}

// Turning either switch on turns the other off, so storageOf never has to choose between them.
TEST(DisplayExportSettings, ProgmemAndRamExcludeEachOtherAndTheNamesAreShown) {
    DisplayExportSettings s;
    EXPECT_EQ(storageOf(s), TableStorage::Default);
    progmemToggled(s, true);
    ramToggled(s, true);
    EXPECT_FALSE(s.progmem);
    EXPECT_EQ(storageOf(s), TableStorage::Ram);
    progmemToggled(s, true);
    EXPECT_FALSE(s.ram);
    EXPECT_EQ(storageOf(s), TableStorage::Progmem);
    EXPECT_EQ(definedNamesShown(s), "Names from the saved file's name");
    // The hyphen cannot stand in a C name and becomes an underscore; the macros use the same name
    // in capitals.
    nameEdited(s, "my-logo");
    EXPECT_EQ(definedNamesShown(s), "Defines array my_logo, MY_LOGO_WIDTH, MY_LOGO_HEIGHT");
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// Follows one list of frames through adding, saving, removing and refusal. The shown picture is
// always the first row and is not part of frames.added.
TEST_F(SaveDisplayExport, FramesAreAddedRemovedAndSavedInOneHeader) {
    const std::string second = (dir / "walk 2.png").string(), third = (dir / "walk3.bmp").string();
    savePngFile(second, Picture(grayPicture({255, 0})));
    saveBmpFile(third, Picture(grayPicture({255, 255})));
    DisplayExportFrames frames;
    frameAdded(frames, second);
    frameAdded(frames, third);
    EXPECT_EQ(frameListLines(frames, "/p/walk1.bmp"),
              (std::vector<std::string>{"1. walk1.bmp (shown)", "2. walk 2.png", "3. walk3.bmp"}));
    EXPECT_THROW(frameAdded(frames, (dir / "missing.bmp").string()), Error);
    // The missing file was refused without leaving an entry behind.
    EXPECT_EQ(frames.added.size(), 2u);

    // The shown picture's table first, then each frame's in the list's order.
    DisplayExportSettings s;
    // The three rows differ in their lit pixels, so each table shows which picture it came from:
    // 01 is 0x40, 10 is 0x80 and 11 is 0xC0.
    const DisplaySource shown = grayRow({0, 255});
    saveDisplayExportFrames(s, shown, frames, (dir / "walk.h").string(), "/p/walk1.bmp");
    const std::string header = contents(dir / "walk.h");
    EXPECT_NE(header.find("#define WALK_FRAME_COUNT 3\n"), std::string::npos) << header;
    for (const char* table : {"walk_0[] = {\n#endif\n    0x40,\n};", "walk_1[] = {\n#endif\n    0x80,\n};",
                              "walk_2[] = {\n#endif\n    0xC0,\n};", "// walk_1 from walk 2.png\n"})
        EXPECT_NE(header.find(table), std::string::npos) << table << "\n" << header;

    // Removing: the shown picture stays, the others go by their row.
    frameRemoved(frames, 0);
    // A row past the end is ignored, as is row 0, the shown picture.
    frameRemoved(frames, 9);
    EXPECT_EQ(frames.added.size(), 2u);
    // Rows count from the shown picture, so row 1 is added[0], and walk3.bmp is the one that
    // stays.
    frameRemoved(frames, 1);
    ASSERT_EQ(frames.added.size(), 1u);
    EXPECT_EQ(frames.added[0].path, third);

    // Frames of another size, another kind of file, or LVGL are refused and write nothing.
    const std::string wide = (dir / "wide.bmp").string();
    // Three pixels wide, where the shown picture and the other frame have two.
    saveBmpFile(wide, Picture(grayPicture({0, 0, 0})));
    frameAdded(frames, wide);
    EXPECT_THROW(saveDisplayExportFrames(s, shown, frames, (dir / "sizes.h").string(), ""), Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "sizes.h"));
    // A panel makes them one size.
    PanelOptions panel;
    // Stretching to 2 x 1 gives all the pictures the same size, so the list refused above can now
    // be saved: the shown picture and two frames.
    panel.width = 2, panel.height = 1, panel.fit = PanelFit::Stretch;
    panelChosen(s, panel);
    saveDisplayExportFrames(s, shown, frames, (dir / "fitted.h").string(), "");
    EXPECT_NE(contents(dir / "fitted.h").find("#define FITTED_FRAME_COUNT 3\n"), std::string::npos);
    EXPECT_THROW(saveDisplayExportFrames(s, shown, frames, (dir / "frames.bin").string(), ""), Error);
    // The layout is still mono-msb, which allows LVGL, so the switch does turn on and the refusal
    // comes from combining it with frames.
    lvglToggled(s, true);
    EXPECT_THROW(saveDisplayExportFrames(s, shown, frames, (dir / "lvgl.h").string(), ""), Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "lvgl.h"));
}

} // namespace
} // namespace quorvel
