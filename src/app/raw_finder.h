// "Use" in the raw layout finder's window: its chosen picture becomes the
// main window's shown picture.
#pragma once

#include "app/undo.h"
#include "app/window_state.h"
#include "files/picture.h"
#include "files/rawfinder_view.h"

namespace quorvel {

// Decodes the chosen layout (Error with the file and the layout when it
// cannot be read; nothing changes then), shows it, and moves the state as
// Refresh does: the Edit and Transformation menus are enabled and the picture
// kept for Undo is dropped.
void useChosenRawLayout(const RawFinderView& view, MainWindowState& state, UndoLevel& undo, Picture& shown);

} // namespace quorvel
