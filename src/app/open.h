// Open: what choosing a file does to the main window's state and the shown picture.
#pragma once

#include "app/window_state.h"
#include "files/extension.h"
#include "files/picture.h"

#include <string>

namespace quorvel {

// Carries out Open for a path confirmed in the dialog: the first step (state,
// status text, picture emptied), then by fileKindOf the load or the raw input
// choice. Returns the kind acted on. A load that fails, and an extension of
// no known kind, throw (the loader's Error, unknownExtensionMessage); the
// first step has then taken effect and the picture stays empty.
FileKind openConfirmedFile(MainWindowState& state, Picture& shown, const std::string& path);

} // namespace quorvel
