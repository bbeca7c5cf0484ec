// Undo, one level deep: the picture shown before the last command that
// replaced it, and the main window's Undo item with it.
#pragma once

#include "app/window_state.h"
#include "files/picture.h"

namespace quorvel {

struct UndoLevel {
    Picture before; // what Undo brings back; empty when there is nothing
};

// A command's result takes the place of the shown picture, which is kept for
// Undo (the one kept before it is dropped); Undo is enabled. Nothing is
// copied: both pictures are moved.
void showCommandResult(MainWindowState& state, UndoLevel& undo, Picture& shown, Picture result);

// Undo chosen: the kept picture is shown again, and nothing is left to undo.
// Does nothing while Undo is disabled.
void undoChosen(MainWindowState& state, UndoLevel& undo, Picture& shown);

// Open and Refresh start from a file again: the kept picture is dropped (its
// memory freed) and Undo disabled.
void undoForgotten(MainWindowState& state, UndoLevel& undo);

} // namespace quorvel
