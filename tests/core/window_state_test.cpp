#include "app/window_state.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(MainWindowState, StartRow) {
    const MainWindowState s = startState();
    EXPECT_TRUE(s.imageVisible);
    EXPECT_TRUE(s.fileMenuEnabled);
    EXPECT_FALSE(s.editMenusEnabled);
    EXPECT_FALSE(s.rawInputShown);
    EXPECT_FALSE(s.sizeGroupShown);
    EXPECT_FALSE(s.autosizeShown || s.autosizeEnabled);
    EXPECT_FALSE(s.refreshShown || s.refreshEnabled);
    EXPECT_FALSE(s.rawOutputShown);
    EXPECT_EQ(s.statusText, "");
}

// Each Open row changes only its own columns: start from a state where every
// field differs from what the row sets, and compare the whole state.
MainWindowState everythingOn() {
    MainWindowState s;
    s.imageVisible = s.fileMenuEnabled = s.editMenusEnabled = s.rawInputShown = s.sizeGroupShown = true;
    s.autosizeShown = s.autosizeEnabled = s.refreshShown = s.refreshEnabled = s.rawOutputShown = true;
    s.statusText = "old";
    return s;
}

TEST(MainWindowState, OpenConfirmedChangesOnlyItsColumns) {
    MainWindowState s = everythingOn();
    openConfirmed(s, "/p/a.bmp");
    MainWindowState expected = everythingOn();
    expected.editMenusEnabled = false;
    expected.sizeGroupShown = false;
    expected.autosizeShown = false;
    expected.refreshShown = false;
    expected.statusText = "/p/a.bmp";
    EXPECT_EQ(s, expected);
}

TEST(MainWindowState, PictureLoadedChangesOnlyItsColumns) {
    MainWindowState s = everythingOn();
    s.editMenusEnabled = false;
    pictureLoaded(s);
    MainWindowState expected = everythingOn();
    expected.autosizeEnabled = false;
    expected.refreshEnabled = false;
    EXPECT_EQ(s, expected);
}

TEST(MainWindowState, RawFileChosenChangesOnlyItsColumns) {
    MainWindowState s = startState();
    s.refreshEnabled = true;
    rawFileChosen(s);
    MainWindowState expected = startState();
    expected.refreshEnabled = true;
    expected.rawInputShown = true;
    expected.fileMenuEnabled = false;
    EXPECT_EQ(s, expected);
}

} // namespace
} // namespace quorvel
