// The main window's control states as data: one field per column of its state
// table, and one function per event that changes only what that event changes.
#pragma once

#include "common/state.h"

#include <cstdint>
#include <string>

namespace quorvel {

// A depth list that is to take the keyboard focus.
enum class FocusedList { None, RawInput, RawOutput };

struct MainWindowState {
    bool imageVisible = true;
    bool fileMenuEnabled = true;
    bool editMenusEnabled = false;   // Edit1 and Transformation1 together
    bool rawInputShown = false;      // Label3 with ComboBox1
    bool sizeGroupShown = false;     // Label1, Label2, Edit2, Edit3, CSpinButton1..4
    bool autosizeShown = false;      // Button2
    bool autosizeEnabled = false;
    bool refreshShown = false;       // Button1
    bool refreshEnabled = false;
    bool rawOutputShown = false;     // Label4 with ComboBox2
    bool undoEnabled = false;        // Undo1, within the Edit menu
    std::string statusText;
    // The numbers Edit2 and Edit3 show: the size after a spin step, the
    // proposal after Autosize.
    std::int32_t widthShown = 400;
    std::int32_t heightShown = 300;
    // The list the keyboard focus moves to, its whole text selected, when the
    // window next shows this state; None once it has, or when nothing asks.
    // A typed digit then replaces the text by the list's completion rule.
    FocusedList focusWanted = FocusedList::None;
    // A note beside the size group on the raw file read (why Refresh cannot
    // come on); shown with the size group, empty for none.
    std::string rawNote;

    friend bool operator==(const MainWindowState&, const MainWindowState&) = default;
};

// The row every window starts in; the size edits show the settings' size.
MainWindowState startState(const PictureSettings& settings = {});

// Open: the first step for any confirmed file (the picture is emptied by the
// caller): menus of the picture off, size group and buttons hidden, the path
// in the status bar.
void openConfirmed(MainWindowState& state, const std::string& path);
// Open: a JPEG or BMP file loaded.
void pictureLoaded(MainWindowState& state);
// Open: a raw file chosen; the raw input choice shows and takes the keyboard
// focus, File waits for it.
void rawFileChosen(MainWindowState& state);
// The raw layout finder's "Use": its picture is shown, as after Refresh (the
// Edit and Transformation menus enabled), and the status bar names its file.
void rawLayoutUsed(MainWindowState& state, const std::string& path);

// Raw input depth 8, 16 or 24 chosen and the file read: the choice hides, the
// size group, Autosize (enabled) and Refresh (as the last size check left it)
// show, and File is usable again.
void rawFileRead(MainWindowState& state);
// The note the size group shows for the file read (empty for none).
void rawFileNoted(MainWindowState& state, std::string note);
// Raw input depth chosen but the file could not be read: the choice hides and
// File is usable again, so another file can be opened.
void rawFileUnreadable(MainWindowState& state);

// The size check found Width x Height x depth equal to the file's length.
void sizeCheckPassed(MainWindowState& state);
// The size check found them different: Refresh and the picture's menus off.
void sizeCheckFailed(MainWindowState& state);
// A spin step: the stepped edit shows its field.
void widthStepped(MainWindowState& state, std::int32_t width);
void heightStepped(MainWindowState& state, std::int32_t height);
// Autosize: both edits show the proposal, in range or not.
void sizeProposed(MainWindowState& state, std::int32_t width, std::int32_t height);
// Autosize proposed a size outside 10..1300 x 10..1000.
void proposalOutOfRange(MainWindowState& state);

// Refresh: the decoded raw picture is shown and its menus are enabled.
void rawPictureShown(MainWindowState& state);

// Save as with a raw name: the picture hides and the output depth choice
// shows and takes the keyboard focus; File waits for it.
void rawSaveChosen(MainWindowState& state);
// Raw output depth 8, 16 or 24 chosen: the choice hides, the picture shows
// again and File is usable, whether or not the write then succeeds.
void rawSaveDepthChosen(MainWindowState& state);

// Escape in the raw input choice: the import ends as for a raw file that could
// not be read (choice hidden, size group still hidden, File usable again).
// Nothing changes when the choice is not shown.
void rawInputDepthCancelled(MainWindowState& state);
// Escape in the raw output choice: the save ends unwritten (choice hidden,
// picture shown, File usable again). Nothing changes when it is not shown.
void rawOutputDepthCancelled(MainWindowState& state);

// A depth the list refused (its message, or a text that is no number): the
// list, still shown, takes the focus again with its text selected, so the
// next digit starts afresh instead of joining the refused text.
void rawInputDepthRefused(MainWindowState& state);
void rawOutputDepthRefused(MainWindowState& state);
// The window moved the keyboard focus where focusWanted asked.
void focusTaken(MainWindowState& state);

// Equalize or a filter replaced the shown picture and the one it replaced is
// kept: Undo is enabled.
void commandResultShown(MainWindowState& state);
// Undo chosen, or Open or Refresh dropped the kept picture: Undo is disabled.
void undoLevelEmptied(MainWindowState& state);

} // namespace quorvel
