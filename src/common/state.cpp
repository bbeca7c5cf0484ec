#include "common/state.h"

namespace quorvel {

WorkingState::WorkingState()
    // Sized, not filled: the allocator's memory already reads as zeros.
    : RawBuffer(kRawBufferBytes),
      ColorGrid(static_cast<std::size_t>(kGridColumns) * kGridRows),
      GrayGrid(static_cast<std::size_t>(kGridColumns) * kGridRows) {}

} // namespace quorvel
