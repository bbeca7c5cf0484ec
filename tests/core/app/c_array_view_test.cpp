/*
 * Checks how C source text becomes a picture through a CArrayView. Opening a file lists its arrays
 * and suggests a layout; choosing an array, a layout or a size then updates the same view. Its
 * problem text is empty once the picture can be made, and useCArrayPicture throws while it is not.
 */
#include "app/c_array_view.h"

#include "common/error.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace quorvel {
namespace {

class CArrayViewTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quorvel-carray-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        test::writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
        return path;
    }
};

TEST_F(CArrayViewTest, TheArraysKindSuggestsItsLayout) {
    struct Case {
        const char* desc;
        const char* text;
        const char* layout;
    };
    const Case cases[] = {
        {"16-bit values", "const uint16_t icon[] = {0xF800};", "rgb565"},
        {"an XBM's bits", "static unsigned char x_bits[] = {0x01};", "mono-lsb"},
        {"the bin table", "0b01011011, 0b01", "bin"},
        {"bytes", "const uint8_t logo[] = {0x80};", "mono-msb"},
    };
    for (const Case& c : cases) EXPECT_EQ(openCArrayView(write("a.h", c.text)).layout, c.layout) << c.desc;
}

TEST_F(CArrayViewTest, ArraysSizesAndProblems) {
    const std::string path = write("two.c", "const uint8_t a[] = {1, 2};\nconst uint8_t b[] = {255, 0, 255, 0};\n");
    // The header shares the source's base name, and its macros carry the name of array b in
    // capitals, which ties the size to b and not to a.
    write("two.h", "#define B_WIDTH 2\n#define B_HEIGHT 2\nextern const uint8_t b[4];\n");
    CArrayView view = openCArrayView(path);
    ASSERT_EQ(view.arrays.size(), 2u);
    EXPECT_EQ(view.width, ""); // a has no size beside it
    EXPECT_EQ(view.problem, "Give the picture's width and height in pixels.");
    cArrayChosen(view, 1);
    EXPECT_EQ(view.width, "2"); // b's, from the header beside the source
    cArrayLayoutChosen(view, "gray8");
    ASSERT_EQ(view.problem, "");
    // Row 1 starts at byte 2 of {255, 0, 255, 0}, which is 255; swapped coordinates would read
    // byte 1, a 0.
    EXPECT_EQ(view.picture.pixel(0, 1), grayColour(255));
    cArraySizeTyped(view, "3", "3");
    // 3 x 3 pixels at one byte each need 9 values and b has 4.
    EXPECT_NE(view.problem.find("takes 9"), std::string::npos) << view.problem;
    MainWindowState state;
    UndoLevel undo;
    Picture shown;
    EXPECT_THROW(useCArrayPicture(view, state, undo, shown), Error);
    EXPECT_TRUE(shown.isEmpty());
    cArraySizeTyped(view, "2", "2");
    useCArrayPicture(view, state, undo, shown);
    EXPECT_EQ(shownPixels(shown).width(), 2);
    EXPECT_EQ(state.statusText, path);
    EXPECT_TRUE(state.editMenusEnabled);
    EXPECT_THROW(openCArrayView((dir / "missing.h").string()), Error);
}

} // namespace
} // namespace quorvel
