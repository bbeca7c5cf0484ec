/*
 * Checks the main window's state as a table of columns: an event is a function that changes a
 * MainWindowState in place, and a test compares the outcome with a whole expected state. look
 * builds such a state from eleven letters, and PrintTo writes one back in the same letters, so a
 * failure reads like the table. Wanted keyboard focus is kept apart from the letters and added by
 * focusIn. Later tests chain several events to reach the states in which a depth choice waits.
 */
#include "app/window_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace quorvel {

// Stands outside the unnamed namespace because GoogleTest looks it up in the namespace of
// MainWindowState itself.
void PrintTo(const MainWindowState& s, std::ostream* os) {
    // The order has to match the letters below and the indexes in look, or failures would name the
    // wrong columns.
    const bool flags[] = {s.imageVisible,    s.fileMenuEnabled, s.editMenusEnabled, s.rawInputShown, s.sizeGroupShown,
                          s.autosizeShown,   s.autosizeEnabled, s.refreshShown,     s.refreshEnabled, s.rawOutputShown,
                          s.undoEnabled};
    const char letters[] = "IFERSAaBbOU";
    for (std::size_t i = 0; i < std::size(flags); ++i) *os << (flags[i] ? letters[i] : '-');
    *os << " \"" << s.statusText << "\" " << s.widthShown << "x" << s.heightShown;
    // Indexed by the value of FocusedList, so the texts must follow the order of its enumerators,
    // with one text for each.
    const char* const focus[] = {"", " focus: raw input list", " focus: raw output list"};
    *os << focus[static_cast<int>(s.focusWanted)];
}

namespace {

// A state written as one letter a column, '-' where the column is off:
//   I Image1 shown           F File menu enabled      E Edit and Transformation enabled
//   R raw input choice shown S size group shown       A Autosize shown, a Autosize enabled
//   B Refresh shown          b Refresh enabled        O raw output choice shown
//   U Undo enabled
MainWindowState look(const char* columns, std::string status = "old", std::int32_t width = 400, std::int32_t height = 300) {
    const char letters[] = "IFERSAaBbOU";
    // Length and letters are checked so that a mistyped row is reported as such, not as an event
    // that changed the wrong column.
    EXPECT_EQ(std::strlen(columns), std::strlen(letters)) << columns;
    // Each position accepts only its own letter or a dash: at index 4, S is on, a dash is off, and
    // A fails the test.
    const auto on = [&](std::size_t i) {
        EXPECT_TRUE(columns[i] == letters[i] || columns[i] == '-') << columns;
        return columns[i] == letters[i];
    };
    // The wanted focus keeps its default here, so a row that expects a focus request has to say so
    // through focusIn.
    MainWindowState s;
    s.imageVisible = on(0);
    s.fileMenuEnabled = on(1);
    s.editMenusEnabled = on(2);
    s.rawInputShown = on(3);
    s.sizeGroupShown = on(4);
    s.autosizeShown = on(5);
    s.autosizeEnabled = on(6);
    s.refreshShown = on(7);
    s.refreshEnabled = on(8);
    s.rawOutputShown = on(9);
    s.undoEnabled = on(10);
    // The default text and size mean untouched: a row that leaves them out expects the event to
    // keep them, as the before state has the same ones.
    s.statusText = std::move(status);
    s.widthShown = width;
    s.heightShown = height;
    return s;
}

// The same state asking for the keyboard focus in a depth list.
MainWindowState focusIn(MainWindowState s, FocusedList list) {
    // The state comes in by value, so the caller's own is not changed.
    s.focusWanted = list;
    return s;
}
constexpr FocusedList kInput = FocusedList::RawInput;
constexpr FocusedList kOutput = FocusedList::RawOutput;

TEST(MainWindowState, StartRow) {
    // At the start only the picture and the File menu are on, and the size comes from the
    // settings.
    EXPECT_EQ(startState(), look("IF---------", ""));
    PictureSettings settings;
    settings.Width = 123;
    settings.Height = 45;
    EXPECT_EQ(startState(settings), look("IF---------", "", 123, 45));
}

// Every event from a state with every column on and from one with every
// column off: a row that changes a column it should not, or misses one it
// should, shows in one of the two.
TEST(MainWindowState, EveryEventChangesOnlyItsColumns) {
    struct Row {
        const char* event;
        // A plain function pointer: events that take only the state are named directly, and those
        // with further arguments are wrapped in a lambda without captures that fixes them.
        void (*apply)(MainWindowState&);
        MainWindowState before;
        MainWindowState after;
    };
    // An event that switches columns both ways needs both starts. pictureLoaded turns a and b off,
    // seen only from the full state, and E on, seen only from the empty one.
    const char* const on = "IFERSAaBbOU";
    const char* const off = "-----------";
    // The two rows of an event are read together. openConfirmed clears E, S, A and B from the full
    // state and sets no column from the empty one, so it only switches off, besides writing the
    // file name. The refused and cancelled depth events leave the empty state alone because they
    // act only while their choice is shown, so a refusal there asks for no focus either.
    const Row rows[] = {
        {"openConfirmed", [](MainWindowState& s) { openConfirmed(s, "/p/a.bmp"); }, look(on), look("IF-R--a-bOU", "/p/a.bmp")},
        {"openConfirmed", [](MainWindowState& s) { openConfirmed(s, "/p/a.bmp"); }, look(off), look(off, "/p/a.bmp")},
        {"pictureLoaded", pictureLoaded, look(on), look("IFERSA-B-OU")},
        {"pictureLoaded", pictureLoaded, look(off), look("--E--------")},
        {"rawFileChosen", rawFileChosen, look(on), focusIn(look("I-ERSAaBbOU"), kInput)},
        {"rawFileChosen", rawFileChosen, look(off), focusIn(look("---R-------"), kInput)},
        {"rawFileRead", rawFileRead, look(on), look("IFE-SAaBbOU")},
        {"rawFileRead", rawFileRead, look(off), look("-F--SAaB---")},
        {"rawFileUnreadable", rawFileUnreadable, look(on), look("IFE-SAaBbOU")},
        {"rawFileUnreadable", rawFileUnreadable, look(off), look("-F---------")},
        {"sizeCheckPassed", sizeCheckPassed, look(on), look(on)},
        {"sizeCheckPassed", sizeCheckPassed, look(off), look("--------b--")},
        {"sizeCheckFailed", sizeCheckFailed, look(on), look("IF-RSAaB-OU")},
        {"sizeCheckFailed", sizeCheckFailed, look(off), look(off)},
        {"widthStepped", [](MainWindowState& s) { widthStepped(s, 410); }, look(on), look(on, "old", 410, 300)},
        {"widthStepped", [](MainWindowState& s) { widthStepped(s, 410); }, look(off), look(off, "old", 410, 300)},
        {"heightStepped", [](MainWindowState& s) { heightStepped(s, 290); }, look(on), look(on, "old", 400, 290)},
        {"heightStepped", [](MainWindowState& s) { heightStepped(s, 290); }, look(off), look(off, "old", 400, 290)},
        {"sizeProposed", [](MainWindowState& s) { sizeProposed(s, 1500, 80); }, look(on), look(on, "old", 1500, 80)},
        {"sizeProposed", [](MainWindowState& s) { sizeProposed(s, 1500, 80); }, look(off), look(off, "old", 1500, 80)},
        {"proposalOutOfRange", proposalOutOfRange, look(on), look("IF-RSAaB-OU")},
        {"proposalOutOfRange", proposalOutOfRange, look(off), look(off)},
        {"rawPictureShown", rawPictureShown, look(on), look(on)},
        {"rawPictureShown", rawPictureShown, look(off), look("--E--------")},
        {"rawSaveChosen", rawSaveChosen, look(on), focusIn(look("--ERSAaBbOU"), kOutput)},
        {"rawSaveChosen", rawSaveChosen, look(off), focusIn(look("---------O-"), kOutput)},
        {"rawInputDepthRefused", rawInputDepthRefused, look(on), focusIn(look(on), kInput)},
        {"rawInputDepthRefused", rawInputDepthRefused, look(off), look(off)},
        {"rawOutputDepthRefused", rawOutputDepthRefused, look(on), focusIn(look(on), kOutput)},
        {"rawOutputDepthRefused", rawOutputDepthRefused, look(off), look(off)},
        {"focusTaken", focusTaken, focusIn(look(on), kOutput), look(on)},
        {"focusTaken", focusTaken, look(off), look(off)},
        {"rawSaveDepthChosen", rawSaveDepthChosen, look(on), look("IFERSAaBb-U")},
        {"rawSaveDepthChosen", rawSaveDepthChosen, look(off), look("IF---------")},
        {"rawInputDepthCancelled", rawInputDepthCancelled, look(on), look("IFE-SAaBbOU")},
        {"rawInputDepthCancelled", rawInputDepthCancelled, look(off), look(off)},
        {"rawOutputDepthCancelled", rawOutputDepthCancelled, look(on), look("IFERSAaBb-U")},
        {"rawOutputDepthCancelled", rawOutputDepthCancelled, look(off), look(off)},
        {"commandResultShown", commandResultShown, look(on), look(on)},
        {"commandResultShown", commandResultShown, look(off), look("----------U")},
        {"undoLevelEmptied", undoLevelEmptied, look(on), look("IFERSAaBbO-")},
        {"undoLevelEmptied", undoLevelEmptied, look(off), look(off)},
    };
    for (const Row& row : rows) {
        // A copy, so that row.before is still intact for the failure message.
        MainWindowState s = row.before;
        row.apply(s);
        EXPECT_EQ(s, row.after) << row.event << " from " << ::testing::PrintToString(row.before);
    }
}

// Escape in a depth choice, from the state each choice waits in, and from a
// state where that choice is not shown (nothing changes there).
struct CancelCase {
    const char* desc;
    void (*cancel)(MainWindowState&);
    // Both states are complete, so after also states what the cancel must leave alone.
    MainWindowState before;
    MainWindowState after;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.desc; }

// Reached through the events themselves: the picture stays visible, the File menu is off and the
// raw input choice is shown. Taking the focus clears the request, which would otherwise remain in
// the state and fail the comparison after the cancel.
MainWindowState waitingForRawInput() {
    MainWindowState s = startState();
    // Not part of waiting for a depth; it is on so that the test can show that the cancel keeps
    // it.
    s.refreshEnabled = true;
    rawFileChosen(s);
    focusTaken(s); // as the window does once the list has the focus
    return s;
}
MainWindowState waitingForRawOutput() {
    MainWindowState s = startState();
    // Set by hand to resemble a raw picture already on show, with the menus, the size group and
    // Refresh in use.
    s.editMenusEnabled = s.sizeGroupShown = s.refreshShown = s.refreshEnabled = true;
    // These three columns are the ones rawSaveChosen switches: picture and File menu off, output
    // choice on.
    s.imageVisible = false;
    s.rawOutputShown = true;
    s.fileMenuEnabled = false;
    return s;
}
// Lets a case write its after state as a difference from a known one. The change works on a copy.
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

// Cancelling the input choice takes I--R----b-- to IF------b--: the choice goes, the File menu
// returns and Refresh stays enabled. The last two cases cross the events over, each cancel meeting
// the state where the other choice waits, and expect no change at all.
INSTANTIATE_TEST_SUITE_P(
    Escape, DepthCancel,
    ::testing::Values(
        CancelCase{"raw_input_as_an_unreadable_file", rawInputDepthCancelled, waitingForRawInput(),
                   with(startState(), [](MainWindowState& s) { s.refreshEnabled = true; })},
        CancelCase{"raw_output_shows_the_picture_and_file", rawOutputDepthCancelled, waitingForRawOutput(),
                   with(waitingForRawOutput(), [](MainWindowState& s) {
                       // The picture and the File menu come back together, as choosing the raw
                       // save had switched off both.
                       s.imageVisible = s.fileMenuEnabled = true;
                       s.rawOutputShown = false;
                   })},
        CancelCase{"raw_input_not_shown", rawInputDepthCancelled, waitingForRawOutput(), waitingForRawOutput()},
        CancelCase{"raw_output_not_shown", rawOutputDepthCancelled, waitingForRawInput(), waitingForRawInput()}),
    [](const auto& info) { return std::string(info.param.desc); });

TEST(MainWindowState, RawLayoutUsedEnablesTheMenusAndNamesTheFile) {
    MainWindowState s = startState();
    rawFileChosen(s);
    rawLayoutUsed(s, "/dumps/a.raw");
    MainWindowState expected = startState();
    // The expected state goes through the same event, so rawLayoutUsed must leave its effects
    // standing: the input choice still shown, the File menu still off and the focus still wanted.
    // Only the Edit and Transformation menus and the status text may differ.
    rawFileChosen(expected);
    expected.editMenusEnabled = true;
    expected.statusText = "/dumps/a.raw";
    EXPECT_EQ(s, expected);
}

} // namespace
} // namespace quorvel
