# The gray conversion and every real-number step are defined in the 80-bit
# extended format; refuse to build where long double is anything else.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64, \"\");
int main() { return 0; }
" QUORVEL_LONG_DOUBLE_IS_EXTENDED)
if(NOT QUORVEL_LONG_DOUBLE_IS_EXTENDED)
  message(FATAL_ERROR
    "Quorvel needs a long double with a 64-bit significand (the x86-64 80-bit "
    "extended format): its gray levels and rounding steps are defined in it. "
    "This compiler's long double is different; build on x86-64 with g++ or clang.")
endif()
