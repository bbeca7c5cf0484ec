// Truncating doubles that stand for values computed in the extended format:
// the vector tests the shortcuts of the turns and the bilinear zoom share.
#pragma once

#include <emmintrin.h>
#include <immintrin.h>

namespace quorvel {

// 16 * 2^-53: the shortcuts allow this many times the magnitudes of a
// computation's terms between a double and the extended value of the same
// steps (their arguments show 4 * 2^-53 is enough).
inline constexpr double kDoubleAllowance = 16.0 / 9007199254740992.0;

// Two doubles truncated at once: a lane passes when it lies farther
// than `bound` from the nearest whole number and within 2^30 of zero, where
// the 32-bit truncation is the 64-bit one. Returns the passing lanes as bits.
inline int truncatesPair(__m128d v, __m128d bound, __m128i& out) {
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d roundingShift = _mm_set1_pd(6755399441055744.0); // 1.5 * 2^52: sums round to whole numbers
    const __m128d nearest = _mm_sub_pd(_mm_add_pd(v, roundingShift), roundingShift);
    const __m128d distance = _mm_and_pd(_mm_sub_pd(v, nearest), magnitude);
    const __m128d small = _mm_cmplt_pd(_mm_and_pd(v, magnitude), _mm_set1_pd(1073741824.0));
    out = _mm_cvttpd_epi32(v);
    return _mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(distance, bound), small));
}

// Truncates four doubles at once, as truncatesPair does two.
__attribute__((target("avx2"))) inline int truncatesFour(__m256d v, __m256d bound, __m128i& out) {
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256d roundingShift = _mm256_set1_pd(6755399441055744.0);
    const __m256d nearest = _mm256_sub_pd(_mm256_add_pd(v, roundingShift), roundingShift);
    const __m256d distance = _mm256_and_pd(_mm256_sub_pd(v, nearest), magnitude);
    const __m256d small = _mm256_cmp_pd(_mm256_and_pd(v, magnitude), _mm256_set1_pd(1073741824.0), _CMP_LT_OQ);
    out = _mm256_cvttpd_epi32(v);
    return _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(distance, bound, _CMP_GT_OQ), small));
}

} // namespace quorvel
