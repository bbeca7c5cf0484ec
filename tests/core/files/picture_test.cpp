#include "app/open.h"

#include "common/error.h"
#include "support/bmp_builder.h"
#include "support/jpeg_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-picture-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::string writeBmp(const std::string& name, int w = 3, int h = 2) {
        test::BmpLayout s;
        s.width = w;
        s.height = h;
        s.bits = 24;
        s.rows.assign(static_cast<std::size_t>(h), std::vector<std::uint8_t>(static_cast<std::size_t>(w) * 3, 0x40));
        test::writeFile(path(name), test::buildBmp(s));
        return path(name);
    }

    std::string writeJpeg(const std::string& name, int w, int h) {
        test::writeFile(path(name), test::encodeTestJpeg({w, h, false, false, 90, [](int, int) { return 0x00204060u; }}));
        return path(name);
    }

    static std::string messageOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.what();
        }
        return "no error";
    }

    fs::path dir_;
};

TEST_F(PictureFiles, WorkingBitmapOfAJpegHasItsSizeAndIsIndependent) {
    const Picture shown = loadJpegPicture(writeJpeg("photo.jpg", 64, 48));
    ASSERT_TRUE(shown.isJpeg());
    EXPECT_FALSE(shown.jpeg()->fileBytes->empty());
    Bitmap working = workingBitmap(shown);
    EXPECT_EQ(working.width(), 64);
    EXPECT_EQ(working.height(), 48);
    const Colour before = shown.shownBitmap()->pixel(1, 1);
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
    EXPECT_EQ(messageOf([&] { loadJpegPicture(bmpNamedJpg); }).rfind("JPEG error #", 0), 0u);
    fs::copy_file(writeJpeg("real.jpg", 8, 8), path("photo.bmp"));
    EXPECT_EQ(messageOf([&] { loadBmpPicture(path("photo.bmp")); }), "Bitmap image is not valid");
}

TEST_F(PictureFiles, UpperCaseBmpExtensionLoads) {
    EXPECT_EQ(loadBmpPicture(writeBmp("A.BMP")).width(), 3);
}

TEST_F(PictureFiles, DirectoryNamedLikeAPictureCannotBeOpened) {
    fs::create_directories(path("folder.jpg"));
    EXPECT_EQ(messageOf([&] { loadJpegPicture(path("folder.jpg")); }), "Cannot open file " + path("folder.jpg"));
}

// Open: every outcome and the window state it leaves.
class OpenFile : public PictureFiles {
protected:
    MainWindowState state = startState();
    Picture shown;
};

TEST_F(OpenFile, JpegAndBmpLoadAndEnableThePictureMenus) {
    for (const std::string& p : {writeJpeg("photo.JPG", 20, 10), writeBmp("scan.raw.bmp"), writeJpeg("photo.jpeg", 20, 10),
                                  writeJpeg("photo.JPE", 20, 10), writeJpeg("photo.jfif", 20, 10)}) {
        state = startState();
        state.refreshEnabled = true;
        state.autosizeEnabled = true;
        EXPECT_NE(openConfirmedFile(state, shown, p), FileKind::Raw);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_TRUE(state.editMenusEnabled);
        EXPECT_FALSE(state.refreshEnabled);
        EXPECT_FALSE(state.autosizeEnabled);
        EXPECT_TRUE(state.fileMenuEnabled);
        EXPECT_EQ(state.statusText, p);
    }
}

TEST_F(OpenFile, RawShowsTheInputChoiceAndKeepsRefreshAsItWas) {
    shown = loadBmpPicture(writeBmp("old.bmp"));
    state.editMenusEnabled = true;
    state.sizeGroupShown = state.autosizeShown = state.refreshShown = true;
    state.refreshEnabled = true;
    EXPECT_EQ(openConfirmedFile(state, shown, path("photo.bmp.raw")), FileKind::Raw);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(state.rawInputShown);
    EXPECT_FALSE(state.fileMenuEnabled);
    EXPECT_FALSE(state.editMenusEnabled);
    EXPECT_FALSE(state.sizeGroupShown || state.autosizeShown || state.refreshShown);
    EXPECT_TRUE(state.refreshEnabled);
}

TEST_F(OpenFile, UnmatchedExtensionIsNamedAfterTheFirstStep) {
    shown = loadBmpPicture(writeBmp("old.bmp"));
    state.editMenusEnabled = true;
    EXPECT_EQ(messageOf([&] { openConfirmedFile(state, shown, path("photo.tif")); }),
              "Unknown picture file extension (.tif)");
    MainWindowState expected = startState();
    expected.statusText = path("photo.tif");
    EXPECT_EQ(state, expected);
    EXPECT_TRUE(shown.isEmpty());
}

// Open's errors name the file as the CLI's do: the message as the loader
// gave it, the path on the line after it, then any reason.
TEST_F(OpenFile, FailuresNameTheFileAfterTheMessage) {
    const std::string damaged = path("bad.bmp");
    test::writeFile(damaged, {'B', 'M', 'x', 'x'});
    const std::string bmpNamedJpg = writeBmp("photo.jpg");
    struct Case {
        std::string path;
        std::string message;
        std::string reasonStart; // the reason begins so
    };
    const Case cases[] = {
        {damaged, "Bitmap image is not valid", damaged},
        {path("photo.tif"), "Unknown picture file extension (.tif)", path("photo.tif")},
        {bmpNamedJpg, "", bmpNamedJpg + "\n"}, // libjpeg's words after the path
        {path("gone.bmp"), "Cannot open file " + path("gone.bmp"), "No such file"}, // named in the message
    };
    for (const Case& c : cases) {
        try {
            openConfirmedFile(state, shown, c.path);
            ADD_FAILURE() << c.path << " opened";
        } catch (const Error& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
            EXPECT_EQ(e.reason().rfind(c.reasonStart, 0), 0u) << c.path << ": " << e.reason();
        }
    }
}

TEST_F(OpenFile, FailedLoadDropsTheOldPictureAndKeepsTheFirstStep) {
    shown = loadBmpPicture(writeBmp("old.bmp"));
    state.editMenusEnabled = true;
    EXPECT_THROW(openConfirmedFile(state, shown, path("gone.bmp")), Error);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(state.editMenusEnabled);
    EXPECT_EQ(state.statusText, path("gone.bmp"));
}

TEST_F(OpenFile, CommandLineLoaderRefusesWhatOpenDoesNotLoad) {
    EXPECT_THROW(loadPictureByExtension(path("a.raw")), Error);
    EXPECT_EQ(messageOf([&] { loadPictureByExtension(path("a.tif")); }), "Unknown picture file extension (.tif)");
    EXPECT_EQ(loadPictureByExtension(writeBmp("b.bmp")).width(), 3);
}

} // namespace
} // namespace quorvel
