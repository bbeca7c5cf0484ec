/*
 * Checks the main window's state as a plain value, with no window involved: functions change a
 * MainWindowState in place, and the tests compare the outcome as a whole. The tests of opening and
 * choosing files build an expected state by hand from a known start, so a field changed by mistake
 * fails as surely as one left unchanged. Cancelling a depth choice is checked through a table of
 * before and after states.
 */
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
    // Shown and enabled are separate flags, and both must be off at the start.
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

// Autosize and refresh are hidden but keep their enabled flags; pictureLoaded is what clears
// those.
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
    // Turned off first, because pictureLoaded switches the edit menus on and that would leave no
    // trace if they were on already.
    s.editMenusEnabled = false;
    pictureLoaded(s);
    MainWindowState expected = everythingOn();
    expected.autosizeEnabled = false;
    expected.refreshEnabled = false;
    EXPECT_EQ(s, expected);
}

// Starts from startState because this step shows the raw input, which everythingOn has on already.
// Refresh is enabled beforehand to prove that the step leaves it alone.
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

// Escape in a depth choice, from the state each choice waits in, and from a
// state where that choice is not shown (nothing changes there).
struct CancelCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* desc;
    void (*cancel)(MainWindowState&);
    MainWindowState before;
    MainWindowState after;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.desc; }

// Goes through rawFileChosen itself, so the file menu is off and the raw input shown.
MainWindowState waitingForRawInput() {
    MainWindowState s = startState();
    s.refreshEnabled = true;
    rawFileChosen(s);
    return s;
}
// Set up by hand: the raw output choice takes the picture's place and blocks the file menu.
MainWindowState waitingForRawOutput() {
    MainWindowState s = startState();
    s.editMenusEnabled = s.sizeGroupShown = s.refreshShown = s.refreshEnabled = true;
    s.imageVisible = false;
    s.rawOutputShown = true;
    s.fileMenuEnabled = false;
    return s;
}
// Takes the state by value, so the change lands on a copy. The plain function pointer accepts only
// lambdas that capture nothing.
MainWindowState with(MainWindowState s, void (*change)(MainWindowState&)) {
    change(s);
    return s;
}

class DepthCancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(DepthCancel, LeavesItsRow) {
    MainWindowState s = GetParam().before;
    GetParam().cancel(s);
    EXPECT_EQ(s, GetParam().after);
}

// The first two rows cancel the choice that is waiting. The last two cancel the other one, where
// before and after are equal.
INSTANTIATE_TEST_SUITE_P(
    Escape, DepthCancel,
    ::testing::Values(
        CancelCase{"raw_input_as_an_unreadable_file", rawInputDepthCancelled, waitingForRawInput(),
                   with(startState(), [](MainWindowState& s) { s.refreshEnabled = true; })},
        CancelCase{"raw_output_shows_the_picture_and_file", rawOutputDepthCancelled, waitingForRawOutput(),
                   with(waitingForRawOutput(), [](MainWindowState& s) {
                       // Only these three fields change; the edit menus, size group and refresh
                       // stay as they were.
                       s.imageVisible = s.fileMenuEnabled = true;
                       s.rawOutputShown = false;
                   })},
        CancelCase{"raw_input_not_shown", rawInputDepthCancelled, waitingForRawOutput(), waitingForRawOutput()},
        CancelCase{"raw_output_not_shown", rawOutputDepthCancelled, waitingForRawInput(), waitingForRawInput()}),
    [](const auto& info) { return std::string(info.param.desc); });

} // namespace
} // namespace quorvel
