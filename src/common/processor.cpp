/*
 * Decides once per process which vector code may run: each answer joins the environment switches
 * with the processor's own report in a function-local static, so later changes to the environment
 * go unseen.
 */
#include "common/processor.h"

#include <cstdlib>

namespace quorvel {

namespace {

bool baselineOnly() {
    const char* value = std::getenv("QUORVEL_BASELINE_ONLY");
    return value != nullptr && *value != '\0' && *value != '0';
}

bool noAvx2() {
    const char* value = std::getenv("QUORVEL_NO_AVX2");
    return value != nullptr && *value != '\0' && *value != '0';
}

} // namespace

bool processorHasSsse3() {
    static const bool has = !baselineOnly() && __builtin_cpu_supports("ssse3");
    return has;
}

bool processorHasAvx2() {
    static const bool has = !baselineOnly() && !noAvx2() && __builtin_cpu_supports("avx2");
    return has;
}

} // namespace quorvel
