// The "Open C array..." window as data: the arrays of a C file, the one
// chosen, the layout and size it is read at, and the picture they make; "Use"
// makes that picture the shown picture.
#pragma once

#include "app/undo.h"
#include "app/window_state.h"
#include "export/c_array.h"
#include "files/picture.h"

#include <string>
#include <vector>

namespace quorvel {

// The layouts the window offers: the display layouts, then "hex" and "bin"
// for the program's own tables.
std::vector<std::string> cArrayLayoutNames();

struct CArrayView {
    std::string path;
    std::vector<CArray> arrays;
    std::size_t chosen = 0;
    std::string layout;        // one of cArrayLayoutNames
    std::string width, height; // as typed
    bool swapBytes = false;
    std::string problem; // why there is no picture; "" when there is one
    Bitmap picture;
};

// Reads the file (Error naming it when it cannot be read or holds no values),
// chooses its first array and a layout its kind suggests: rgb565 for 16-bit
// values, mono-lsb for an XBM's bits, bin for binary literals alone,
// mono-msb otherwise; the size its header defines.
CArrayView openCArrayView(const std::string& path);
// Another array: its own size where its header defines one.
void cArrayChosen(CArrayView& view, std::size_t index);
void cArrayLayoutChosen(CArrayView& view, const std::string& layout);
void cArraySizeTyped(CArrayView& view, const std::string& width, const std::string& height);
void cArraySwapToggled(CArrayView& view, bool on);

// "Use": the picture becomes the shown one, as the raw finder's Use does
// (Error with the problem when there is no picture; nothing changes then).
void useCArrayPicture(const CArrayView& view, MainWindowState& state, UndoLevel& undo, Picture& shown);

} // namespace quorvel
