/*
 * Opens a file into the main window and can take back the opening of a raw one. openInWindow finds
 * the kind, drops or sets aside the old picture and undo level, and calls openConfirmedFile, which
 * loads a picture at once but for a raw file only starts the depth choice. `before` links the
 * calls: a raw open fills it, and rawOpenCancelled spends it.
 */
#include "app/open.h"

#include <string_view>
#include <utility>

namespace quorvel {

Error namingFile(const Error& error, const std::string& path) {
    if (std::string_view(error.what()).find(path) != std::string_view::npos) return error;
    return Error(error.what(), error.reason().empty() ? path : path + "\n" + error.reason());
}

FileKind openConfirmedFile(MainWindowState& state, Picture& shown, const std::string& path) {
    const FileKind kind = fileKindOf(path);
    openConfirmedFile(state, shown, path, kind);
    return kind;
}

void openConfirmedFile(MainWindowState& state, Picture& shown, const std::string& path, FileKind kind) {
    openConfirmed(state, path);
    shown = Picture();
    try {
        switch (kind) {
        case FileKind::Jpeg:
        case FileKind::Bmp:
        case FileKind::Png:
            shown = loadPicture(path, kind);
            pictureLoaded(state);
            break;
        case FileKind::Raw: rawFileChosen(state); break;
        case FileKind::Unknown: throw Error(unknownExtensionMessage(path));
        }
    } catch (const Error& error) {
        // Covers the unknown extension thrown above as well as the loader's errors.
        throw namingFile(error, path);
    }
}

FileKind openInWindow(WorkingState& working, MainWindowState& state, Picture& shown, UndoLevel& undo,
                      const std::string& path, std::optional<WindowBeforeRawOpen>& before) {
    before.reset();
    const FileKind kind = fileKindOf(path);
    if (kind != FileKind::Raw) {
        undoForgotten(state, undo);
        openConfirmedFile(state, shown, path, kind);
        return kind;
    }
    // The members are filled before undoForgotten and openConfirmedFile change the state, so the
    // old one is kept.
    WindowBeforeRawOpen kept{state, std::exchange(shown, Picture()), std::exchange(undo, UndoLevel()),
                             working.settings.RawInBytesPerPixel};
    undoForgotten(state, undo);
    openConfirmedFile(state, shown, path, kind);
    // Filled only after the open has gone through; if it throws, `before` stays empty.
    before = std::move(kept);
    return kind;
}

void rawOpenCancelled(WorkingState& working, MainWindowState& state, Picture& shown, UndoLevel& undo,
                      std::optional<WindowBeforeRawOpen>& before) {
    if (!state.rawInputShown) return;
    if (!before) return rawInputDepthCancelled(state);
    state = std::move(before->state);
    shown = std::move(before->shown);
    undo = std::move(before->undo);
    working.settings.RawInBytesPerPixel = before->rawInBytesPerPixel;
    // The contents have been moved out, so the emptied window must not be restored again.
    before.reset();
}

void forgetWindowBeforeRawOpenUnlessWaiting(const MainWindowState& state, std::optional<WindowBeforeRawOpen>& before) {
    if (!state.rawInputShown) before.reset();
}

} // namespace quorvel
