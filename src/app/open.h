// Open: what choosing a file does to the main window's state and the shown picture.
#pragma once

#include "app/undo.h"
#include "app/window_state.h"
#include "common/error.h"
#include "app/working_state.h"
#include "files/extension.h"
#include "files/picture.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// The error with the file's path as the first line of its reason (shown on
// the line after the message), unless the message names the path already
// ("Cannot open file ...").
Error namingFile(const Error& error, const std::string& path);

// Carries out Open for a path confirmed in the dialog: the first step (state,
// status text, picture emptied), then by fileKindOf the load or the raw input
// choice. Returns the kind acted on. A load that fails, and an extension of
// no known kind, throw (the loader's Error, unknownExtensionMessage, named by
// namingFile); the first step has then taken effect and the picture stays
// empty.
FileKind openConfirmedFile(MainWindowState& state, Picture& shown, const std::string& path);
// The same for a path whose kind the caller has found already.
void openConfirmedFile(MainWindowState& state, Picture& shown, const std::string& path, FileKind kind);

// The main window as an Open of a raw file found it, kept while the depth
// list waits, so that Escape there can put it back.
struct WindowBeforeRawOpen {
    MainWindowState state;
    Picture shown;
    UndoLevel undo;
    std::int32_t rawInBytesPerPixel = 0;
};

// Open as the main window runs it: the undo level is dropped and
// openConfirmedFile carried out. For a raw file the state, the picture, the
// undo level and RawInBytesPerPixel as they were are moved into `before`
// (nothing is copied); for any other file `before` is emptied first, so the
// old picture is freed before the new one is read.
FileKind openInWindow(WorkingState& working, MainWindowState& state, Picture& shown, UndoLevel& undo,
                      const std::string& path, std::optional<WindowBeforeRawOpen>& before);

// Escape in the raw input list: the window, the picture, the undo level and
// RawInBytesPerPixel as they were before the Open that showed the list, as if
// it had not happened. Without a kept window, rawInputDepthCancelled (the list
// hides, File works again). Nothing changes when the list is not shown.
void rawOpenCancelled(WorkingState& working, MainWindowState& state, Picture& shown, UndoLevel& undo,
                      std::optional<WindowBeforeRawOpen>& before);

// Drops the kept window once the raw input list has gone by any other road
// (a depth taken, a file that could not be read): its picture is freed.
void forgetWindowBeforeRawOpenUnlessWaiting(const MainWindowState& state, std::optional<WindowBeforeRawOpen>& before);

} // namespace quorvel
