/*
 * Checks how a packed display image becomes a C header, an XBM text or raw bytes, and how file
 * names choose the kind and the identifier. A small two-row picture with one red pixel in each row
 * is exported in several layouts, so bit order, row padding and byte order show up in a few
 * expected values. The text builders are tested first against literal output; the file writer is
 * then compared with those builders on a picture large enough to be written in pieces.
 */
#include "export/display_files.h"

#include "common/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace quorvel {
namespace {

// 9 x 2, red at (0, 0) and (1, 1) on black: gray 77, lit above the threshold 60.
const DisplaySource& nineByTwoSource() {
    // Built on the first call and shared by later ones, so every export of this picture starts
    // from the same source.
    static const DisplaySource source = [] {
        Bitmap picture(9, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 9; ++x) picture.setPixel(x, y, x == y ? rgb(255, 0, 0) : kBlack);
        WorkingState working;
        return displaySourceOf(working, picture);
    }();
    return source;
}

DisplayExport nineByTwo(DisplayLayout layout, bool swapBytes = false) {
    return exportForDisplay(nineByTwoSource(), {layout, 60, Dither::None, false, swapBytes});
}

TEST(DisplayFiles, IdentifiersFromNames) {
    struct Case {
        const char* text;
        const char* identifier;
    };
    // A leading digit gets a prefix, a C or C++ keyword gets a trailing underscore, and other
    // unusable bytes become underscores. In UTF-8 each é is two bytes, so "été" turns into
    // "__t__".
    const Case cases[] = {
        {"logo", "logo"},           {"my-logo 2", "my_logo_2"}, {"2logo", "image_2logo"}, {"", "image"},
        {"int", "int_"},            {"class", "class_"},        {"été", "__t__"},          {"_x9", "_x9"},
    };
    for (const Case& c : cases) EXPECT_EQ(cIdentifier(c.text), c.identifier) << c.text;
    EXPECT_EQ(identifierOfPath("/tmp/out dir/splash-screen.h"), "splash_screen");
    EXPECT_EQ(identifierOfPath("logo.tar.h"), "logo_tar");
    // A leading dot does not start an extension here, so the whole name is kept and the dot
    // becomes an underscore.
    EXPECT_EQ(identifierOfPath(".h"), "_h");
    EXPECT_EQ(identifierOfPath("icons/8x8.bin"), "image_8x8");
}

// The last dot after the last slash decides, whatever the case, and anything unrecognised is a
// header. Unlike identifierOfPath, this treats the whole of ".bin" as an extension.
TEST(DisplayFiles, KindByExtension) {
    EXPECT_EQ(displayFileKindOf("a.h"), DisplayFileKind::Header);
    EXPECT_EQ(displayFileKindOf("a.hpp"), DisplayFileKind::Header);
    EXPECT_EQ(displayFileKindOf("a"), DisplayFileKind::Header);
    EXPECT_EQ(displayFileKindOf("a.XBM"), DisplayFileKind::Xbm);
    EXPECT_EQ(displayFileKindOf("dir.bin/a.Bin"), DisplayFileKind::Binary);
    EXPECT_EQ(displayFileKindOf("dir.bin/a"), DisplayFileKind::Header);
    EXPECT_EQ(displayFileKindOf("dir/.bin"), DisplayFileKind::Binary);
    EXPECT_EQ(displayFileKindOf("a.xbm.h"), DisplayFileKind::Header);
}

TEST(DisplayFiles, FileNameAfterTheLastSlash) {
    EXPECT_EQ(fileNameOf("/pictures/2 cats.jpg"), "2 cats.jpg");
    EXPECT_EQ(fileNameOf("logo.bmp"), "logo.bmp");
    // A path ending in a slash has an empty file name; the folder's name is not used instead.
    EXPECT_EQ(fileNameOf("dir/"), "");
    EXPECT_EQ(fileNameOf(""), "");
}

// Nine pixels take two bytes per row. The red pixel at x = 0 sets bit 7 (0x80) and the one at x =
// 1 in the next row sets bit 6 (0x40); both second bytes are empty.
TEST(DisplayFiles, HeaderOfMonoMsb) {
    const std::string text = displayHeaderText(nineByTwo(DisplayLayout::MonoMsb), {"logo", "logo.bmp", false, false});
    EXPECT_EQ(text,
              "// logo: 9 x 2 pixels from logo.bmp, layout mono-msb (1 bit a pixel, rows padded to whole bytes, leftmost "
              "pixel in bit 7, set bit = lit), 4 bytes.\n"
              "// Lit: gray level at or above 60, dithering none.\n"
              "// Draw with: display.drawBitmap(x, y, logo, LOGO_WIDTH, LOGO_HEIGHT, WHITE);\n"
              "//            u8g2.drawBitmap(x, y, (LOGO_WIDTH + 7) / 8, LOGO_HEIGHT, logo);\n"
              "#pragma once\n\n#include <stdint.h>\n\n"
              "#define LOGO_WIDTH 9\n#define LOGO_HEIGHT 2\n\n"
              "const uint8_t logo[] = {\n    0x80, 0x00, 0x40, 0x00,\n};\n");
}

// The picture has 18 values, so the text breaks after 16 and leaves two. Red is 0xF800 at index 0
// and again at index 10, which is one row of nine plus one. No line about lit pixels appears, as
// RGB565 uses no threshold.
TEST(DisplayFiles, HeaderOfRgb565WithProgmemHasSixteenValuesALine) {
    const std::string text = displayHeaderText(nineByTwo(DisplayLayout::Rgb565), {"splash", "", true, false});
    EXPECT_NE(text.find("#ifdef __AVR__\n#include <avr/pgmspace.h>\n#elif !defined(PROGMEM)\n#define PROGMEM\n#endif\n"),
              std::string::npos);
    EXPECT_NE(text.find("const uint16_t splash[] PROGMEM = {\n"
                        "    0xF800, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0xF800, "
                        "0x0000, 0x0000, 0x0000, 0x0000, 0x0000,\n    0x0000, 0x0000,\n};\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("// Draw with: display.drawRGBBitmap(x, y, splash, SPLASH_WIDTH, SPLASH_HEIGHT);\n"), std::string::npos);
    EXPECT_EQ(text.find("Lit:"), std::string::npos);
}

TEST(DisplayFiles, LvglDescriptors) {
    struct Case {
        DisplayLayout layout;
        bool swap;
        const char* format;
        int stride;
        const char* firstValues;
    };
    // LVGL data is a byte array even for 16-bit pixels: red 0xF800 is written as 0x00, 0xF8, and
    // the swapped format reverses the pair. The one-bit format starts with two four-byte palette
    // entries, black and then white.
    const Case cases[] = {
        {DisplayLayout::MonoMsb, false, "LV_COLOR_FORMAT_I1", 2, "    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, /* palette"},
        {DisplayLayout::Gray8, false, "LV_COLOR_FORMAT_L8", 9, "    0x4D,"},
        {DisplayLayout::Rgb565, false, "LV_COLOR_FORMAT_RGB565", 18, "    0x00, 0xF8,"},
        {DisplayLayout::Rgb565, true, "LV_COLOR_FORMAT_RGB565_SWAPPED", 18, "    0xF8, 0x00,"},
    };
    for (const Case& c : cases) {
        const std::string text = displayHeaderText(nineByTwo(c.layout, c.swap), {"logo", "", false, true});
        EXPECT_NE(text.find("const uint8_t logo_map[] = {\n" + std::string(c.firstValues)), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(".cf = ") + c.format + ", .flags = 0, .w = 9, .h = 2, .stride = " +
                            std::to_string(c.stride) + "},"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("const lv_image_dsc_t logo = {"), std::string::npos);
        EXPECT_NE(text.find(".data_size = sizeof(logo_map),\n    .data = logo_map,\n};\n"), std::string::npos);
        // The stride printed in the descriptor and the one from lvglStride must agree: nine pixels
        // take 2, 9 or 18 bytes.
        EXPECT_EQ(lvglStride(c.layout, 9), static_cast<std::size_t>(c.stride));
    }
    // Neither layout has an LVGL format here, so asking for a descriptor throws instead of
    // producing a header with wrongly ordered bits.
    EXPECT_THROW(displayHeaderText(nineByTwo(DisplayLayout::MonoLsb), {"logo", "", false, true}), Error);
    EXPECT_THROW(displayHeaderText(nineByTwo(DisplayLayout::MonoPages), {"logo", "", false, true}), Error);
}

TEST(DisplayFiles, XbmAndBinary) {
    // With the leftmost pixel in bit 0, the red pixels at x = 0 and x = 1 give 0x01 and 0x02,
    // where mono-msb gives 0x80 and 0x40.
    const DisplayExport made = nineByTwo(DisplayLayout::MonoLsb);
    EXPECT_EQ(xbmText(made, "icon"), "#define icon_width 9\n#define icon_height 2\nstatic unsigned char icon_bits[] = {\n"
                                     "    0x01, 0x00, 0x02, 0x00,\n};\n");
    EXPECT_THROW(xbmText(nineByTwo(DisplayLayout::MonoMsb), "icon"), Error);
    // Binary output is the packed bytes alone, so empty names are enough.
    EXPECT_EQ(displayFileBytes(made, DisplayFileKind::Binary, {}), (std::vector<std::uint8_t>{0x01, 0x00, 0x02, 0x00}));
}

TEST(DisplayFiles, WrittenFilesAreTheTextsInPieces) {
    // 300 x 300 levels: more values than one piece holds.
    Bitmap picture(300, 300);
    // The mask keeps levels within 0 to 255, and the uneven steps vary neighbouring values, so a
    // piece lost, repeated or misplaced would show in the comparison.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) picture.setPixel(x, y, grayColour((x * 7 + y * 3) & 255));
    WorkingState working;
    const DisplaySource source = displaySourceOf(working, picture);
    const auto dir = std::filesystem::temp_directory_path() / ("quorvel-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const DisplayExport gray = exportForDisplay(source, {DisplayLayout::Gray8, 128, Dither::None, false, false});
    writeDisplayFile((dir / "g.h").string(), gray, {"g", "", false, true});
    EXPECT_EQ(read(dir / "g.h"), displayHeaderText(gray, {"g", "", false, true}));
    const DisplayExport lsb = exportForDisplay(source, {DisplayLayout::MonoLsb, 128, Dither::Bayer4, false, false});
    writeDisplayFile((dir / "m.xbm").string(), lsb, {"m", "", false, false});
    EXPECT_EQ(read(dir / "m.xbm"), xbmText(lsb, "m"));
    writeDisplayFile((dir / "m.bin").string(), lsb, {"m", "", false, false});
    EXPECT_EQ(read(dir / "m.bin"), std::string(lsb.packed.bytes.begin(), lsb.packed.bytes.end()));
    // The refusal has to come before the file is created, otherwise an empty pages.h would be left
    // behind.
    EXPECT_THROW(writeDisplayFile((dir / "pages.h").string(),
                                  exportForDisplay(source, {DisplayLayout::MonoPages, 128, Dither::None, false, false}),
                                  {"p", "", false, true}),
                 Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "pages.h"));
    // Failed EXPECT checks do not leave the test, so this removal is still reached after them.
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace quorvel
