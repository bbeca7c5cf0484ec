// The raw size controls: the size check, the eight spin steps and Autosize.
#pragma once

#include "common/state.h"
#include "app/window_state.h"

#include <cstdint>

namespace quorvel {

// Width x Height x RawInBytesPerPixel against RawFileSize: equal enables
// Refresh; otherwise Refresh and the Edit and Transformation menus are disabled.
// Returns whether they were equal.
bool CheckRawSize(const WorkingState& working, MainWindowState& state);

// The arrows of the four spin pairs, in layout order.
enum class SizeStep {
    WidthUp10,   // CSpinButton1 up
    WidthDown10, // CSpinButton1 down
    WidthUp1,    // CSpinButton2 up
    WidthDown1,  // CSpinButton2 down
    HeightUp10,  // CSpinButton3 up
    HeightDown10,
    HeightUp1,   // CSpinButton4 up
    HeightDown1,
};

// Takes the step when it keeps the field inside 10..1300 (Width) or 10..1000
// (Height), never a shorter one; then shows the field and runs the size check.
void stepSize(WorkingState& working, MainWindowState& state, SizeStep step);

struct AutosizeProposal {
    enum class Kind { InRange, OutOfRange, NoDivisor };
    Kind kind;
    std::int32_t width;  // AutoWidth
    std::int32_t height; // AutoHeight
};

// One click of Autosize: a new search from just above the 32-bit float square
// root of the pixel count, unless the last proposal accounts for the whole
// file, in which case the search goes on above it. An in-range proposal sets
// Width and Height and runs the size check; an out-of-range one disables
// Refresh and the two menus; no divisor changes nothing but the edits.
AutosizeProposal Autosize(WorkingState& working, MainWindowState& state);

} // namespace quorvel
