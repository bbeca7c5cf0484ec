/*
 * Follows one level of undo through a picture, the kept picture and the window state, which have
 * to change together. showCommandResult keeps the shown picture in undo.before, shows the new one
 * and enables Undo. undoChosen puts the kept picture back and empties the level, while
 * undoForgotten empties it and leaves the shown picture alone.
 */
#include "app/undo.h"

#include "app/commands.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// One colour throughout, so that colourOf can tell pictures apart by their first pixel.
Picture pictureOf(Colour c, int width = 3, int height = 2) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.setPixel(x, y, c);
    return Picture(std::move(b));
}
// A picture without a bitmap gives CLR_INVALID instead of reading a pixel.
Colour colourOf(const Picture& p) { return p.shownBitmap() ? p.shownBitmap()->pixel(0, 0) : CLR_INVALID; }

class Undo : public ::testing::Test {
protected:
    MainWindowState state = startState();
    UndoLevel undo;
    Picture shown = pictureOf(rgb(10, 20, 30));
};

TEST_F(Undo, BringsBackThePictureBeforeTheLastCommandOnce) {
    showCommandResult(state, undo, shown, pictureOf(rgb(1, 1, 1)));
    EXPECT_TRUE(state.undoEnabled);
    EXPECT_EQ(colourOf(shown), rgb(1, 1, 1));
    showCommandResult(state, undo, shown, pictureOf(rgb(2, 2, 2)));
    // The second command has replaced the kept picture, so the original colour 10, 20, 30 can no
    // longer be reached.
    undoChosen(state, undo, shown);
    EXPECT_EQ(colourOf(shown), rgb(1, 1, 1)); // one level: the picture before the last command
    EXPECT_FALSE(state.undoEnabled);
    EXPECT_TRUE(undo.before.isEmpty());
    undoChosen(state, undo, shown); // nothing left: nothing changes
    EXPECT_EQ(colourOf(shown), rgb(1, 1, 1));
}

TEST_F(Undo, ChangesOnlyItsOwnColumn) {
    // Columns and text are moved off their start values first, so a call that reset the state
    // would be noticed.
    state.editMenusEnabled = state.sizeGroupShown = state.refreshEnabled = true;
    state.statusText = "/p/a.raw";
    MainWindowState expected = state;
    showCommandResult(state, undo, shown, pictureOf(rgb(1, 1, 1)));
    expected.undoEnabled = true;
    EXPECT_EQ(state, expected);
    undoChosen(state, undo, shown);
    expected.undoEnabled = false;
    EXPECT_EQ(state, expected);
}

TEST_F(Undo, ForgettingDropsTheKeptPicture) {
    showCommandResult(state, undo, shown, pictureOf(rgb(1, 1, 1)));
    undoForgotten(state, undo);
    EXPECT_FALSE(state.undoEnabled);
    EXPECT_TRUE(undo.before.isEmpty());
    undoChosen(state, undo, shown);
    EXPECT_EQ(colourOf(shown), rgb(1, 1, 1));
}

TEST_F(Undo, AnEmptyPictureComesBackEmpty) {
    shown = Picture();
    showCommandResult(state, undo, shown, filteredPicture(shown, FilterKind::LowPass));
    // Undo is enabled although the kept picture is empty, so an empty undo.before alone does not
    // mean that there is nothing to undo.
    EXPECT_TRUE(state.undoEnabled);
    undoChosen(state, undo, shown);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(Undo, TheCommandsResultsAreShownAndUndoneToThePictureTheyRead) {
    GrayLevelBuffers working;
    // Equalization makes a one-colour picture white.
    showCommandResult(state, undo, shown, equalizedPicture(working, shown));
    EXPECT_EQ(colourOf(shown), kWhite);
    undoChosen(state, undo, shown);
    EXPECT_EQ(colourOf(shown), rgb(10, 20, 30));
    // An edge filter blackens the middle of a one-colour picture and keeps its border.
    shown = pictureOf(rgb(10, 20, 30), 3, 3);
    // Kept to compare every pixel after the undo, not just one. The picture is 3x3 because the
    // default 3x2 has no pixel off the border; here (1, 1) is the only one.
    const Picture before = shown;
    showCommandResult(state, undo, shown, filteredPicture(shown, FilterKind::VerticalEdge));
    EXPECT_EQ(shown.shownBitmap()->pixel(1, 1), kBlack);
    EXPECT_EQ(shown.shownBitmap()->pixel(1, 0), rgb(10, 20, 30));
    undoChosen(state, undo, shown);
    EXPECT_EQ(*shown.shownBitmap(), *before.shownBitmap());
    // In place, as quorvel-cli filters.
    filterPicture(shown, FilterKind::VerticalEdge);
    // filterPicture gets neither the state nor the undo level, so this change leaves nothing to
    // undo.
    EXPECT_EQ(shown.shownBitmap()->pixel(1, 1), kBlack);
}

} // namespace
} // namespace quorvel
