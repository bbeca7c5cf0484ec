#include "common/state.h"

namespace quorvel {

WorkingState::WorkingState()
    : RawBuffer(kRawBufferBytes, 0),
      ColorGrid(static_cast<std::size_t>(kGridColumns) * kGridRows, 0),
      GrayGrid(static_cast<std::size_t>(kGridColumns) * kGridRows, 0) {}

} // namespace quorvel
