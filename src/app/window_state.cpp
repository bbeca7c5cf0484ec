#include "app/window_state.h"

namespace quorvel {

MainWindowState startState() { return MainWindowState{}; }

void openConfirmed(MainWindowState& state, const std::string& path) {
    state.editMenusEnabled = false;
    state.sizeGroupShown = false;
    state.autosizeShown = false;
    state.refreshShown = false;
    state.statusText = path;
}

void pictureLoaded(MainWindowState& state) {
    state.autosizeEnabled = false;
    state.editMenusEnabled = true;
    state.refreshEnabled = false;
}

void rawFileChosen(MainWindowState& state) {
    state.rawInputShown = true;
    state.fileMenuEnabled = false;
}

void rawInputDepthCancelled(MainWindowState& state) {
    if (!state.rawInputShown) return;
    state.rawInputShown = false;
    state.fileMenuEnabled = true;
}

void rawOutputDepthCancelled(MainWindowState& state) {
    if (!state.rawOutputShown) return;
    state.rawOutputShown = false;
    state.imageVisible = true;
    state.fileMenuEnabled = true;
}

} // namespace quorvel
