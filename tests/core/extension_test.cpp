/*
 * Checks how a path is split into its extension and how that extension picks a FileKind. The table
 * runs lowerExtension and fileKindOf on the same path, so a row shows both the text found and the
 * loader chosen from it. The kind depends on a word contained in the extension, not on an exact
 * match, which is why ".bmp2" still counts as a bitmap.
 */
#include "files/extension.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct ExtensionCase {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* desc;
    const char* path;
    const char* extension; // lowered
    FileKind kind;
};
// GoogleTest finds this by argument type and prints the description instead of the raw struct.
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.desc; }

class Extension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(Extension, IsFoundAndPicksTheLoader) {
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(lowerExtension(c.path), c.extension);
    EXPECT_EQ(fileKindOf(c.path), c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Extension,
    ::testing::Values(
        ExtensionCase{"upper_case_is_lowered", "photo.JPG", ".jpg", FileKind::Jpeg},
        ExtensionCase{"lower_case", "/home/u/photo.jpg", ".jpg", FileKind::Jpeg},
        ExtensionCase{"jpeg_holds_no_test_word", "photo.jpeg", ".jpeg", FileKind::Unknown},
        ExtensionCase{"last_dot_decides_raw", "photo.bmp.raw", ".raw", FileKind::Raw},
        ExtensionCase{"last_dot_decides_bmp", "scan.raw.bmp", ".bmp", FileKind::Bmp},
        ExtensionCase{"no_dot", "README", "", FileKind::Unknown},
        ExtensionCase{"dot_before_backslash", "C:\\pic.jpg\\data", "", FileKind::Unknown},
        ExtensionCase{"dot_before_slash", "/tmp/pic.jpg/data", "", FileKind::Unknown},
        ExtensionCase{"dot_before_colon", "pic.jpg:stream", "", FileKind::Unknown},
        ExtensionCase{"jpg_is_tested_before_bmp", "x.bmpjpg", ".bmpjpg", FileKind::Jpeg},
        ExtensionCase{"bmp_before_raw", "x.rawbmp", ".rawbmp", FileKind::Bmp},
        ExtensionCase{"substring_bmp2", "x.bmp2", ".bmp2", FileKind::Bmp},
        ExtensionCase{"dot_alone", "x.", ".", FileKind::Unknown},
        ExtensionCase{"hidden_file_name", "/a/.raw", ".raw", FileKind::Raw}),
    [](const auto& info) { return std::string(info.param.desc); });

// pathExtension keeps the case that lowerExtension folds; letters outside ASCII before the dot do
// not disturb the search.
TEST(Extension, KeepsTheCaseWhenAskedForTheExtensionItself) {
    EXPECT_EQ(pathExtension("A.Bmp2"), ".Bmp2");
    EXPECT_EQ(lowerExtension("Żółw.BMP"), ".bmp");
}

} // namespace
} // namespace quorvel
