// Which instructions beyond the x86-64 baseline (SSE2) the pixel loops may use.
#pragma once

namespace quorvel {

// True where the processor has them, unless QUORVEL_BASELINE_ONLY is set in
// the environment when the program starts: then the baseline code runs, so
// the tests can hold it to the same results. QUORVEL_NO_AVX2 leaves out
// AVX2 alone, so SSSE3 code runs where AVX2 code would.
bool processorHasSsse3();
bool processorHasAvx2();

} // namespace quorvel

// Every function between these two is compiled for AVX2: code there runs only
// where processorHasAvx2().
#if defined(__clang__)
#define QUORVEL_BEGIN_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define QUORVEL_END_AVX2 _Pragma("clang attribute pop")
#else
#define QUORVEL_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define QUORVEL_END_AVX2 _Pragma("GCC pop_options")
#endif
