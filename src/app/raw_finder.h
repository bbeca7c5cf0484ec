// "Use" in the raw layout finder's window: its chosen picture becomes the
// main window's shown picture.
#pragma once

#include "app/undo.h"
#include "app/window_state.h"
#include "files/picture.h"
#include "app/rawfinder_view.h"

#include <optional>
#include <string>

namespace quorvel {

// Decodes the chosen layout (Error with the file and the layout when it
// cannot be read; nothing changes then), shows it, and moves the state as
// Refresh does: the Edit and Transformation menus are enabled and the picture
// kept for Undo is dropped.
void useChosenRawLayout(const RawFinderView& view, MainWindowState& state, UndoLevel& undo, Picture& shown);

// The finder window's number fields as they show, and whether the stride was
// typed or stepped by hand since a layout was last chosen: until it is, the
// stride follows the width, rows of whole pixels with nothing between them.
struct RawFinderFields {
    std::string width;
    std::string offset;
    std::string stride;
    bool strideByHand = false;
    friend bool operator==(const RawFinderFields&, const RawFinderFields&) = default;
};
enum class RawFinderField { Width, Offset, Stride };

// A layout chosen (a thumbnail, or the window opened): its numbers, the
// stride its own until the width changes.
RawFinderFields rawFinderFieldsOf(const RawLayout& layout);
// A field typed into (its text already in `fields`), or the format chosen
// (`field` empty): the stride follows the width unless set by hand; typing
// into the stride sets it by hand. A width that is no whole number leaves the
// stride as it is.
void rawFinderFieldTyped(RawFinderFields& fields, std::optional<RawFinderField> field, RawFormat format);
// Up, Down, Page Up or Page Down in a field: its number stepped by `step`
// (1, -1, 10, -10), kept from 1 (width and stride) or 0 (offset) up, then as
// rawFinderFieldTyped. A field that holds no whole number is left alone.
void rawFinderFieldStepped(RawFinderFields& fields, RawFinderField field, int step, RawFormat format);

} // namespace quorvel
