#include "app/undo.h"

#include <utility>

namespace quorvel {

void showCommandResult(MainWindowState& state, UndoLevel& undo, Picture& shown, Picture result) {
    undo.before = std::exchange(shown, std::move(result));
    state.undoEnabled = true;
}

void undoChosen(MainWindowState& state, UndoLevel& undo, Picture& shown) {
    if (!state.undoEnabled) return;
    shown = std::exchange(undo.before, Picture());
    state.undoEnabled = false;
}

void undoForgotten(MainWindowState& state, UndoLevel& undo) {
    undo.before = Picture();
    state.undoEnabled = false;
}

} // namespace quorvel
