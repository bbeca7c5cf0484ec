/*
 * Pins down how a path is split into folder, name and extension, and how the extension alone picks
 * a file kind. A table of paths runs through one parameterized test that checks the lowered
 * extension and the kind together, so a case shows both where the extension was found and which
 * rule matched it. The plain tests after it cover what the table leaves out: the wording of the
 * error for unknown extensions, the extension with its case kept, and the split at the last slash.
 */
#include "files/extension.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct ExtensionCase {
    const char* desc;
    const char* path;
    const char* extension; // lowered
    FileKind kind;
};
// GoogleTest finds this by argument-dependent lookup and prints the description in failures;
// without it the struct would be shown as raw bytes.
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.desc; }

class Extension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(Extension, IsFoundAndPicksTheLoader) {
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(lowerExtension(c.path), c.extension);
    EXPECT_EQ(fileKindOf(c.path), c.kind);
}

// Names holding two kinds at once fix the order of the rules: "x.bmpjpg" is Jpeg, so jpg is tried
// before bmp, and "x.rawbmp" is Bmp, so bmp is tried before raw. The descriptions become test
// names, so they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, Extension,
    ::testing::Values(
        ExtensionCase{"upper_case_is_lowered", "photo.JPG", ".jpg", FileKind::Jpeg},
        ExtensionCase{"lower_case", "/home/u/photo.jpg", ".jpg", FileKind::Jpeg},
        ExtensionCase{"jpeg_is_jpeg", "photo.jpeg", ".jpeg", FileKind::Jpeg},
        ExtensionCase{"jpe_is_jpeg", "photo.JPE", ".jpe", FileKind::Jpeg},
        ExtensionCase{"jfif_is_jpeg", "photo.Jfif", ".jfif", FileKind::Jpeg},
        ExtensionCase{"jpeg_name_only_as_the_whole_extension", "photo.jpeg2", ".jpeg2", FileKind::Unknown},
        ExtensionCase{"jpeg_name_after_a_folder_dot", "/a.jpeg/photo", "", FileKind::Unknown},
        ExtensionCase{"raw_before_the_jpeg_names", "photo.rawjpeg", ".rawjpeg", FileKind::Raw},
        ExtensionCase{"tif_is_unknown", "photo.tif", ".tif", FileKind::Unknown},
        ExtensionCase{"png_in_any_case", "logo.PnG", ".png", FileKind::Png},
        ExtensionCase{"png_only_as_the_whole_extension", "logo.png2", ".png2", FileKind::Unknown},
        ExtensionCase{"the_text_rules_before_png", "logo.bmppng", ".bmppng", FileKind::Bmp},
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

TEST(Extension, UnknownMessageNamesTheExtensionAsWritten) {
    EXPECT_EQ(unknownExtensionMessage("/p/photo.TIF"), "Unknown picture file extension (.TIF)");
    EXPECT_EQ(unknownExtensionMessage("x.bmp2"), "Unknown picture file extension (.bmp2)");
    // The dot in the folder does not count, so the extension is empty and the message shows a lone
    // dot.
    EXPECT_EQ(unknownExtensionMessage("/p.q/README"), "Unknown picture file extension (.)");
}

TEST(Extension, KeepsTheCaseWhenAskedForTheExtensionItself) {
    EXPECT_EQ(pathExtension("A.Bmp2"), ".Bmp2");
    EXPECT_EQ(lowerExtension("Żółw.BMP"), ".bmp");
}

TEST(Extension, OwnNameAndFolderSplitAtTheLastSlashOnly) {
    EXPECT_EQ(fileNameOf("/pictures/2 cats.jpg"), "2 cats.jpg");
    EXPECT_EQ(fileNameOf("logo.bmp"), "logo.bmp");
    EXPECT_EQ(fileNameOf("dir/"), "");
    EXPECT_EQ(fileNameOf(""), "");
    // A backslash ends the search for an extension but does not separate folder from name.
    EXPECT_EQ(fileNameOf("C:\\pic.jpg"), "C:\\pic.jpg");
    using Split = std::pair<std::string, std::string>;
    EXPECT_EQ(folderAndName("a/b.bmp"), (Split{"a", "b.bmp"}));
    EXPECT_EQ(folderAndName("b.bmp"), (Split{".", "b.bmp"}));
    EXPECT_EQ(folderAndName("/b.bmp"), (Split{"/", "b.bmp"}));
    EXPECT_EQ(folderAndName("/x/y/"), (Split{"/x/y", ""}));
}

} // namespace
} // namespace quorvel
