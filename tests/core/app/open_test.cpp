/*
 * Checks openConfirmedFile, which takes the window state, the shown picture and a path, and either
 * returns the kind of file or throws Error. Several tests first put the window in a used state,
 * with an old picture or enabled menus, so that what an open clears can be told from what it
 * leaves. Failures are checked on both sides: the state left behind, and the split of the error
 * into message and reason.
 */
#include "app/open.h"

#include "common/error.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::PictureFiles;

// Open: every outcome and the window state it leaves.
class OpenFile : public PictureFiles {
protected:
    MainWindowState state = startState();
    Picture shown;
};

TEST_F(OpenFile, JpegAndBmpLoadAndEnableThePictureMenus) {
    // The last extension counts, in either case: scan.raw.bmp is a picture and not a raw file, and
    // photo.JPG loads like photo.jpeg.
    for (const std::string& p : {writeJpeg("photo.JPG", 20, 10), writeBmp("scan.raw.bmp"), writeJpeg("photo.jpeg", 20, 10),
                                  writeJpeg("photo.JPE", 20, 10), writeJpeg("photo.jfif", 20, 10)}) {
        state = startState();
        // Refresh and Autosize are switched on before each open, so finding them off proves the
        // open did it.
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
    // Loading a BMP or JPEG switches Refresh off; a raw open leaves it alone.
    EXPECT_TRUE(state.refreshEnabled);
}

TEST_F(OpenFile, UnmatchedExtensionIsNamedAfterTheFirstStep) {
    shown = loadBmpPicture(writeBmp("old.bmp"));
    state.editMenusEnabled = true;
    EXPECT_EQ(messageOf([&] { openConfirmedFile(state, shown, path("photo.tif")); }),
              "Unknown picture file extension (.tif)");
    // Comparing with a fresh start state that differs in the status text alone also catches any
    // other field the failed open might leave changed.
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
    // BMP bytes under a JPEG name: the extension picks the loader, so libjpeg is the one that
    // fails.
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
            // An empty message marks the case whose text comes from libjpeg and is not pinned down
            // here.
            if (!c.message.empty()) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
            // With position 0, rfind can match at the very start only, so a result of 0 means the
            // reason begins with the expected text.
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

} // namespace
} // namespace quorvel
