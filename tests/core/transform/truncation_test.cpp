#include "transform/truncation.h"

#include "common/processor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

// One 2^-53 of a computation whose terms reach 1000: the double and the
// extended value of the same steps may lie a few of these apart.
constexpr double kStep = 1000.0 / 9007199254740992.0;

struct Case {
    const char* desc;
    double value;
    bool passes;
    int truncated; // when it passes
};

// The bound the turns and the zoom give a computation whose terms reach
// 1000; a value nearer a whole number than it must fall back.
const Case kCases[] = {
    {"8 steps above 257: within the allowance", 257.0 + 8 * kStep, false, 0},
    {"8 steps below 257: within the allowance", 257.0 - 8 * kStep, false, 0},
    {"15 steps below -3: within the allowance", -3.0 + 15 * kStep, false, 0},
    {"exactly 257", 257.0, false, 0},
    {"32 steps above 257", 257.0 + 32 * kStep, true, 257},
    {"32 steps below 257", 257.0 - 32 * kStep, true, 256},
    {"-3.5 truncates towards zero", -3.5, true, -3},
    {"2^30 + 0.5 is past the 32-bit range", 1073741824.5, false, 0},
    {"-(2^30 + 0.5)", -1073741824.5, false, 0},
    {"not a number", std::nan(""), false, 0},
};
const double kBound = kDoubleAllowance * 1000.0;

TEST(Truncation, PairFallsBackWithinTheAllowanceOfAWholeNumber) {
    for (const Case& c : kCases)
        for (int lane = 0; lane < 2; ++lane) {
            // The other lane holds a value that always passes.
            const __m128d v = lane == 0 ? _mm_setr_pd(c.value, 0.5) : _mm_setr_pd(0.5, c.value);
            __m128i out;
            const int pass = truncatesPair(v, _mm_set1_pd(kBound), out);
            EXPECT_EQ(pass >> lane & 1, c.passes ? 1 : 0) << c.desc << ", lane " << lane;
            EXPECT_EQ(pass >> (1 - lane) & 1, 1) << c.desc;
            alignas(16) int lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), out);
            if (c.passes) {
                EXPECT_EQ(lanes[lane], c.truncated) << c.desc;
            }
        }
}

__attribute__((target("avx2"))) int fourAtOnce(const double (&values)[4], int (&out)[4]) {
    __m128i truncated;
    const int pass = truncatesFour(_mm256_loadu_pd(values), _mm256_set1_pd(kBound), truncated);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), truncated);
    return pass;
}

TEST(Truncation, FourFallBackWithinTheAllowanceOfAWholeNumber) {
    if (!processorHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor, or baseline instructions asked for";
    for (const Case& c : kCases)
        for (int lane = 0; lane < 4; ++lane) {
            double values[4] = {0.5, 1.5, 2.5, 3.5};
            values[lane] = c.value;
            int out[4];
            const int pass = fourAtOnce(values, out);
            EXPECT_EQ(pass, (c.passes ? 0xF : 0xF & ~(1 << lane))) << c.desc << ", lane " << lane;
            if (c.passes) {
                EXPECT_EQ(out[lane], c.truncated) << c.desc;
            }
        }
}

} // namespace
} // namespace quorvel
