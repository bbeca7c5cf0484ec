/*
 * Loads small BMP and JPEG files that the fixture writes to disk and checks the resulting picture,
 * the editable copy made from it and the error messages. Files whose name and content disagree, or
 * that do not exist, show which step of loading reports the problem.
 */
#include "files/picture.h"

#include "common/error.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::PictureFiles;

TEST_F(PictureFiles, WorkingBitmapOfAJpegHasItsSizeAndIsIndependent) {
    const Picture shown = loadJpegPicture(writeJpeg("photo.jpg", 64, 48));
    ASSERT_TRUE(shown.isJpeg());
    EXPECT_FALSE(shown.jpeg()->fileBytes->empty());
    Bitmap working = workingBitmap(shown);
    EXPECT_EQ(working.width(), 64);
    EXPECT_EQ(working.height(), 48);
    const Colour before = shown.shownBitmap()->pixel(1, 1);
    // Flipping each colour bit guarantees a value different from the old one, so a write that
    // reached the shown picture could not go unnoticed.
    working.setPixel(1, 1, before ^ 0x00FFFFFFu);
    EXPECT_EQ(shown.shownBitmap()->pixel(1, 1), before);
}

TEST_F(PictureFiles, WorkingBitmapOfABitmapKeepsItsFormatAndOfNothingIsEmpty) {
    const Picture shown = loadBmpPicture(writeBmp("a.bmp"));
    EXPECT_TRUE(shown.isBitmap());
    EXPECT_EQ(workingBitmap(shown), *shown.shownBitmap());
    EXPECT_TRUE(workingBitmap(Picture()).empty());
}

TEST_F(PictureFiles, LoaderMessages) {
    EXPECT_EQ(messageOf([&] { loadBmpPicture(path("missing.bmp")); }), "Cannot open file " + path("missing.bmp"));
    EXPECT_EQ(messageOf([&] { loadJpegPicture(path("missing.jpg")); }), "Cannot open file " + path("missing.jpg"));
    EXPECT_EQ(messageOf([&] { loadBmpPicture(dir_.string() + "/dir.bmp"); }), "Cannot open file " + dir_.string() + "/dir.bmp");
    // The extension is judged before the file is touched, and keeps its case.
    EXPECT_EQ(messageOf([&] { loadBmpPicture(path("missing.Bmp2")); }), "Unknown picture file extension (.Bmp2)");
    EXPECT_EQ(messageOf([&] { loadBmpPicture(writeBmp("x.bmpx")); }), "Unknown picture file extension (.bmpx)");
    // Content of the other kind.
    const std::string bmpNamedJpg = writeBmp("photo.jpg");
    // The name passes the extension check, so the failure has to come from libjpeg reading BMP
    // bytes.
    EXPECT_EQ(messageOf([&] { loadJpegPicture(bmpNamedJpg); }).rfind("JPEG error #", 0), 0u);
    fs::copy_file(writeJpeg("real.jpg", 8, 8), path("photo.bmp"));
    EXPECT_EQ(messageOf([&] { loadBmpPicture(path("photo.bmp")); }), "Bitmap image is not valid");
}

TEST_F(PictureFiles, UpperCaseBmpExtensionLoads) {
    EXPECT_EQ(loadBmpPicture(writeBmp("A.BMP")).width(), 3);
}

TEST_F(PictureFiles, DirectoryNamedLikeAPictureCannotBeOpened) {
    // On POSIX a folder can be opened for reading and fails only at the first read, yet the
    // message must be the same as for a missing file.
    fs::create_directories(path("folder.jpg"));
    EXPECT_EQ(messageOf([&] { loadJpegPicture(path("folder.jpg")); }), "Cannot open file " + path("folder.jpg"));
}

TEST_F(PictureFiles, CommandLineLoaderRefusesWhatOpenDoesNotLoad) {
    // Raw is a kind that fileKindOf knows, yet this loader throws for it. The file is not created
    // here, and the message is left unchecked.
    EXPECT_THROW(loadPictureByExtension(path("a.raw")), Error);
    EXPECT_EQ(messageOf([&] { loadPictureByExtension(path("a.tif")); }), "Unknown picture file extension (.tif)");
    EXPECT_EQ(loadPictureByExtension(writeBmp("b.bmp")).width(), 3);
}

} // namespace
} // namespace quorvel
