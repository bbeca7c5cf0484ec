// Which instructions beyond the x86-64 baseline (SSE2) the pixel loops may use.
#pragma once

namespace quorvel {

// True where the processor has them, unless QUORVEL_BASELINE_ONLY is set in
// the environment when the program starts: then the baseline code runs, so
// the tests can hold it to the same results.
bool processorHasSsse3();
bool processorHasAvx2();

} // namespace quorvel
