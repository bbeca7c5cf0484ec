// Save as, as the main window runs it: the extension decides, and a raw save
// waits for its depth.
#pragma once

#include "app/raw_import.h"
#include "app/working_state.h"
#include "app/window_state.h"
#include "files/extension.h"
#include "files/picture.h"

#include <string>

namespace quorvel {

// A name confirmed in the save dialog, by fileKindOf. JPEG: the JPEG file is
// written now; BMP: the BMP file; raw: the window waits for the depth
// (picture hidden, the output choice shown, the File menu disabled) and
// nothing is written; a name of no known kind throws unknownExtensionMessage
// and writes nothing. Returns the kind acted on. Writing failures, and a known
// kind with no picture shown (kNoPictureToSave), throw and leave the window
// and any earlier file as they were.
FileKind saveAsConfirmed(MainWindowState& state, const Picture& shown, const std::string& path);

// The list text of the raw output depth changed while waiting. Its number / 8
// is stored in RawOutBytesPerPixel; 1, 2 or 3 writes the shown picture as it
// is now to `path` and ends the waiting state, also when the write fails (the
// failure is then thrown). Invalid: the list takes the focus again with its
// text selected, and nothing else changes. A text that is no number throws,
// with only that focus request made.
DepthChoice rawOutputDepthChosen(WorkingState& working, MainWindowState& state, const std::string& text,
                                 const Picture& shown, const std::string& path);

} // namespace quorvel
