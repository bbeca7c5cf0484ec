// The working state of the program, of one CLI run or of one test: the
// settings and the fixed buffers, made once. Nothing here is reset when a
// file is opened.
#pragma once

#include "common/state.h"
#include "files/raw.h"
#include "imaging/histogram.h"

namespace quorvel {

// The raw import's buffers, files/raw's, and the gray-level buffers,
// imaging/histogram's, beside the settings every window reads: each
// operation takes the part it works on.
struct WorkingState : RawImportBuffers, GrayLevelBuffers {
    PictureSettings settings;
};

} // namespace quorvel
