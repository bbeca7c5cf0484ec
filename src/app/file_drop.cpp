/*
 * Decides what a drop on the main window does, returning a decision without opening anything.
 * Checks run from the window's state through the item count and kind to the file system, and the
 * first that fails settles the answer.
 */
#include "app/file_drop.h"

#include <filesystem>
#include <system_error>

namespace quorvel {

namespace {

constexpr const char* kWhatIsAccepted = "Drop one picture file of this computer here: a BMP, JPEG or raw file.";

DropDecision showAccepted(const std::string& why) {
    return {DropOutcome::ShowAccepted, {}, why + "\n\n" + kWhatIsAccepted};
}

} // namespace

bool dropsAccepted(const MainWindowState& state) { return state.fileMenuEnabled; }

DropDecision decideDrop(const MainWindowState& state, const std::vector<DroppedItem>& items) {
    // The empty decision defaults to Refused, with no message.
    if (!dropsAccepted(state)) return {};
    if (items.size() > 1)
        return showAccepted("Quorvel opens one file at a time, and " + std::to_string(items.size()) + " were dropped.");
    if (items.empty() || !items.front().localFile || items.front().path.empty())
        return showAccepted("What was dropped is not a file of this computer.");
    const std::string& path = items.front().path;
    std::error_code ignored;
    // The error code overload does not throw; a path that cannot be examined counts as no folder
    // and goes on to Open.
    if (std::filesystem::is_directory(path, ignored)) return showAccepted(path + " is a folder.");
    return {DropOutcome::Open, path, {}};
}

} // namespace quorvel
