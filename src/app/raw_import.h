// The raw import as the main window runs it: the input depth, the size
// controls and Autosize, then Refresh.
#pragma once

#include "app/working_state.h"
#include "app/window_state.h"
#include "files/picture.h"
#include "files/rawsize.h"

#include <cstdint>
#include <string>

namespace quorvel {

inline constexpr const char* kIncorrectRawType =
    "Incorrect type of .raw file.\n\nOnly 8, 16 and 24 bit types are available.";

enum class DepthChoice { Accepted, Invalid };

// StrToInt of a depth list's text; for a text that is no number, `refused`
// is applied to the state before the error goes on.
std::int32_t depthListNumber(const std::string& text, MainWindowState& state, void (*refused)(MainWindowState&));

// The list text of the raw input depth changed. Its number / 8 is stored in
// RawInBytesPerPixel; 1, 2 or 3 hides the choice, reads the raw file at
// `path` and shows the size group, Autosize and Refresh (Refresh keeps its
// enabled state). Invalid: the list takes the focus again with its text
// selected and nothing else changes (the caller shows kIncorrectRawType). A
// text that is no number throws, with only that focus request made; a file that cannot be read throws with the choice hidden, the size
// group still hidden and the File menu usable again.
DepthChoice rawInputDepthChosen(WorkingState& working, MainWindowState& state, const std::string& text,
                                const std::string& path);

// What the size group says of a raw file of `fileSize` bytes read at
// `bytesPerPixel`: that it holds no whole pixel, or that it is larger than
// the 1300 x 1000 pixels the import shows (so no size passes the check) and
// the raw layout finder reads it; empty otherwise.
std::string rawFileNote(std::int64_t fileSize, int bytesPerPixel);

// The size check: Width x Height x RawInBytesPerPixel against RawFileSize;
// equal enables Refresh, otherwise Refresh and the Edit and Transformation
// menus are disabled. Returns whether they were equal.
bool CheckRawSize(const WorkingState& working, MainWindowState& state);

// A spin arrow: steps Width or Height by steppedSize, shows the field and runs
// the size check.
void stepSize(WorkingState& working, MainWindowState& state, SizeStep step);

// One click of Autosize: proposeSize from the last proposal (AutoRoot,
// AutoWidth, AutoHeight, which it replaces), then both edits show it. An
// in-range proposal sets Width and Height and runs the size check; an
// out-of-range one disables Refresh and the two menus; no divisor changes
// nothing but the edits. For a file longer than RawBuffer the size check
// fails and proposeSize's error is thrown, the Autosize state unchanged.
AutosizeProposal Autosize(WorkingState& working, MainWindowState& state);

// Refresh: decodes RawBuffer into ColorGrid at Width x Height and shows it as
// a new bitmap; the Edit and Transformation menus are enabled.
void refreshClicked(WorkingState& working, MainWindowState& state, Picture& shown);

} // namespace quorvel
