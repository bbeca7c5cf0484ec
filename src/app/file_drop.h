// Dropping files on the main window: whether a drag may end there, and what
// a drop does. The window forwards what was dropped and carries out the answer.
#pragma once

#include "app/window_state.h"

#include <string>
#include <vector>

namespace quorvel {

// One dropped item: a file of this computer (its path), or anything else
// (a web address, text), which has no local path.
struct DroppedItem {
    bool localFile = false;
    std::string path;
};

enum class DropOutcome {
    Open,         // open `path` as a confirmed Open does
    Refused,      // the File menu is disabled: nothing happens, as Open cannot be chosen
    ShowAccepted, // show `message`, which says what a drop may be
};

struct DropDecision {
    DropOutcome outcome = DropOutcome::Refused;
    std::string path;
    std::string message;
};

// Whether a drag over the main window may end in a drop: while Open could be
// chosen. A drag that may not is refused before it ends.
bool dropsAccepted(const MainWindowState& state);

// The drop of `items`. A folder is not a file to open: its path is checked on
// the file system.
DropDecision decideDrop(const MainWindowState& state, const std::vector<DroppedItem>& items);

} // namespace quorvel
