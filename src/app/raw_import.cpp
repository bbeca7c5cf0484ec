#include "app/raw_import.h"

#include "app/integer_text.h"
#include "files/raw.h"

namespace quorvel {

DepthChoice rawInputDepthChosen(WorkingState& working, MainWindowState& state, const std::string& text,
                                const std::string& path) {
    working.settings.RawInBytesPerPixel = StrToInt(text) / 8;
    if (!validRawBytesPerPixel(working.settings.RawInBytesPerPixel)) return DepthChoice::Invalid;
    state.rawInputShown = false;
    try {
        LoadRawFile(working, path);
    } catch (...) {
        // The file could not be read: let the user open another one.
        state.fileMenuEnabled = true;
        throw;
    }
    state.autosizeEnabled = true;
    state.autosizeShown = true;
    state.refreshShown = true;
    state.sizeGroupShown = true;
    state.fileMenuEnabled = true;
    return DepthChoice::Accepted;
}

void refreshClicked(WorkingState& working, MainWindowState& state, Picture& shown) {
    DecodeRawToGrid(working);
    shown = Picture(colorGridBitmap(working));
    state.editMenusEnabled = true;
}

} // namespace quorvel
