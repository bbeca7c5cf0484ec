/*
 * Puts the finder's chosen picture on show, decoding it into a local first so a throw changes
 * nothing.
 */
#include "app/raw_finder.h"

namespace quorvel {

void useChosenRawLayout(const RawFinderView& view, MainWindowState& state, UndoLevel& undo, Picture& shown) {
    Bitmap picture = chosenRawPicture(view);
    shown = Picture(std::move(picture));
    rawLayoutUsed(state, view.path);
    undoForgotten(state, undo);
}

} // namespace quorvel
