/*
 * Moves pictures between the window and a single kept slot, updating the Undo item each time.
 */
#include "app/undo.h"

#include <utility>

namespace quorvel {

void showCommandResult(MainWindowState& state, UndoLevel& undo, Picture& shown, Picture result) {
    // The exchange puts the result in and hands out the old picture, which overwrites the one kept
    // before.
    undo.before = std::exchange(shown, std::move(result));
    commandResultShown(state);
}

void undoChosen(MainWindowState& state, UndoLevel& undo, Picture& shown) {
    if (!state.undoEnabled) return;
    shown = std::exchange(undo.before, Picture());
    undoLevelEmptied(state);
}

void undoForgotten(MainWindowState& state, UndoLevel& undo) {
    undo.before = Picture();
    undoLevelEmptied(state);
}

} // namespace quorvel
