/*
 * Changes the main window's state for each event of opening, importing, saving and undoing. These
 * functions touch no file and no picture; they set the flags, texts and focus request in
 * MainWindowState, and callers invoke them in the order the work succeeds or fails. A raw import
 * or raw save disables the File menu while its depth list is shown, and the function that ends the
 * wait enables it again.
 */
#include "app/window_state.h"

#include <utility>

namespace quorvel {

MainWindowState startState(const PictureSettings& settings) {
    MainWindowState state;
    state.widthShown = settings.Width;
    state.heightShown = settings.Height;
    return state;
}

// Hides what an earlier raw import left on show; whether Refresh is enabled is not touched here.
void openConfirmed(MainWindowState& state, const std::string& path) {
    state.editMenusEnabled = false;
    state.sizeGroupShown = false;
    state.autosizeShown = false;
    state.refreshShown = false;
    state.rawNote.clear();
    state.statusText = path;
}

void pictureLoaded(MainWindowState& state) {
    state.autosizeEnabled = false;
    state.editMenusEnabled = true;
    state.refreshEnabled = false;
}

// The File menu stays disabled until rawFileRead or rawFileUnreadable ends the wait.
void rawFileChosen(MainWindowState& state) {
    state.rawInputShown = true;
    state.fileMenuEnabled = false;
    state.focusWanted = FocusedList::RawInput;
}

void rawFileRead(MainWindowState& state) {
    state.rawInputShown = false;
    state.sizeGroupShown = true;
    state.autosizeShown = true;
    state.autosizeEnabled = true;
    state.refreshShown = true;
    state.fileMenuEnabled = true;
}

void rawFileNoted(MainWindowState& state, std::string note) { state.rawNote = std::move(note); }

void rawFileUnreadable(MainWindowState& state) {
    state.rawInputShown = false;
    state.fileMenuEnabled = true;
}

// A fitting size enables Refresh alone. The Edit menus wait for rawPictureShown, when a picture
// decoded at that size is there to work on.
void sizeCheckPassed(MainWindowState& state) { state.refreshEnabled = true; }

void sizeCheckFailed(MainWindowState& state) {
    state.editMenusEnabled = false;
    state.refreshEnabled = false;
}

void widthStepped(MainWindowState& state, std::int32_t width) { state.widthShown = width; }

void heightStepped(MainWindowState& state, std::int32_t height) { state.heightShown = height; }

void sizeProposed(MainWindowState& state, std::int32_t width, std::int32_t height) {
    state.widthShown = width;
    state.heightShown = height;
}

void proposalOutOfRange(MainWindowState& state) {
    state.editMenusEnabled = false;
    state.refreshEnabled = false;
}

void rawPictureShown(MainWindowState& state) { state.editMenusEnabled = true; }

void rawSaveChosen(MainWindowState& state) {
    state.imageVisible = false;
    state.rawOutputShown = true;
    state.fileMenuEnabled = false;
    state.focusWanted = FocusedList::RawOutput;
}

// Undoes what rawSaveChosen set, except the focus request, which focusTaken clears.
void rawSaveDepthChosen(MainWindowState& state) {
    state.rawOutputShown = false;
    state.imageVisible = true;
    state.fileMenuEnabled = true;
}

void rawInputDepthCancelled(MainWindowState& state) {
    // Without this test a stray cancel would enable the File menu while a raw save is still
    // waiting for its depth.
    if (!state.rawInputShown) return;
    rawFileUnreadable(state);
}

void rawOutputDepthCancelled(MainWindowState& state) {
    // The same guard the other way round: a raw import waiting for its depth keeps the File menu
    // disabled.
    if (!state.rawOutputShown) return;
    rawSaveDepthChosen(state);
}

void rawInputDepthRefused(MainWindowState& state) {
    // The focus is asked for just while the list is shown, since a hidden list could not take it.
    if (state.rawInputShown) state.focusWanted = FocusedList::RawInput;
}

void rawOutputDepthRefused(MainWindowState& state) {
    if (state.rawOutputShown) state.focusWanted = FocusedList::RawOutput;
}

// Clears the request once it has been met, so that it is not carried out a second time.
void focusTaken(MainWindowState& state) { state.focusWanted = FocusedList::None; }

void commandResultShown(MainWindowState& state) { state.undoEnabled = true; }

void undoLevelEmptied(MainWindowState& state) { state.undoEnabled = false; }

void rawLayoutUsed(MainWindowState& state, const std::string& path) {
    state.editMenusEnabled = true;
    state.statusText = path;
}

} // namespace quorvel
