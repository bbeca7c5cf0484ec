// The vector registers the turns' and the zoom's kernels are written over:
// each kernel is one source, compiled once for SSE2 (every x86-64 has it) with
// Sse2Lanes and once for AVX2 with Avx2Lanes, between QUORVEL_BEGIN_AVX2 and
// QUORVEL_END_AVX2, where every function is compiled for AVX2.
#pragma once

#include "common/processor.h"
#include "transform/truncation.h"

#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <immintrin.h>

namespace quorvel {

// Two 64-bit values (or doubles) to a register.
struct Sse2Lanes {
    static constexpr int kCount = 2;
    using Whole = __m128i; // 64-bit whole numbers
    static Whole broadcast(std::uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
    static Whole load(const std::uint64_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Whole bitAnd(Whole a, Whole b) { return _mm_and_si128(a, b); }
    static Whole add(Whole a, Whole b) { return _mm_add_epi64(a, b); }
    static Whole shiftRight(Whole a, int bits) { return _mm_srli_epi64(a, bits); }
    // The products of the low 32 bits of each value.
    static Whole multiplyLow32(Whole a, Whole b) { return _mm_mul_epu32(a, b); }
    // Doubles, and the 32-bit truncations of a register of them (a Half),
    // two Halves joined into a Group of 32-bit whole numbers.
    using Doubles = __m128d;
    using Half = __m128i;  // two in the low lanes
    using Group = __m128i; // four
    static Doubles broadcast(double v) { return _mm_set1_pd(v); }
    static Doubles load(const double* p) { return _mm_loadu_pd(p); }
    static Doubles add(Doubles a, Doubles b) { return _mm_add_pd(a, b); }
    static Doubles subtract(Doubles a, Doubles b) { return _mm_sub_pd(a, b); }
    static Doubles multiply(Doubles a, Doubles b) { return _mm_mul_pd(a, b); }
    static int truncates(Doubles v, Doubles bound, Half& out) { return truncatesPair(v, bound, out); }
    static Doubles toDoubles(Half v) { return _mm_cvtepi32_pd(v); }
    // The lanes (as bits) whose magnitude is at most `bound`.
    static int atMost(Doubles v, Doubles bound) {
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        return _mm_movemask_pd(_mm_cmple_pd(_mm_and_pd(v, magnitude), bound));
    }
    static Group join(Half low, Half high) { return _mm_unpacklo_epi64(low, high); }
    static Group broadcast32(std::int32_t v) { return _mm_set1_epi32(v); }
    static Group add32(Group a, Group b) { return _mm_add_epi32(a, b); }
    // The low 32 bits of each product, from the two halves SSE2 multiplies.
    static Group multiply32(Group a, Group b) {
        const __m128i even = _mm_mul_epu32(a, b), odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    static Group greater32(Group a, Group b) { return _mm_cmpgt_epi32(a, b); }
    // All ones in the lanes whose bit is set.
    static Group fromBits(int bits) {
        const __m128i laneBits = _mm_setr_epi32(1, 2, 4, 8);
        return _mm_cmpgt_epi32(_mm_and_si128(_mm_set1_epi32(bits), laneBits), _mm_setzero_si128());
    }
    static int bits(Group v) { return _mm_movemask_ps(_mm_castsi128_ps(v)); }
    static void store(std::int32_t* out, Group v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v); }

    // The low bytes of sixteen values, in order.
    static void storeLowBytes(const Whole (&values)[8], std::uint8_t* out) {
        const __m128i lowByte = _mm_set1_epi32(0xFF);
        __m128i four[4];
        for (int q = 0; q < 4; ++q)
            four[q] = _mm_and_si128(
                _mm_shuffle_epi32(_mm_or_si128(values[2 * q], _mm_slli_epi64(values[2 * q + 1], 32)), _MM_SHUFFLE(3, 1, 2, 0)),
                lowByte);
        const __m128i words = _mm_packs_epi32(four[0], four[1]), words1 = _mm_packs_epi32(four[2], four[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words1));
    }
};

QUORVEL_BEGIN_AVX2

// Four 64-bit values (or doubles) to a register.
struct Avx2Lanes {
    static constexpr int kCount = 4;
    using Whole = __m256i;
    static Whole broadcast(std::uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    static Whole load(const std::uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Whole bitAnd(Whole a, Whole b) { return _mm256_and_si256(a, b); }
    static Whole add(Whole a, Whole b) { return _mm256_add_epi64(a, b); }
    static Whole shiftRight(Whole a, int bits) { return _mm256_srli_epi64(a, bits); }
    static Whole multiplyLow32(Whole a, Whole b) { return _mm256_mul_epu32(a, b); }
    using Doubles = __m256d;
    using Half = __m128i;  // four
    using Group = __m256i; // eight
    static Doubles broadcast(double v) { return _mm256_set1_pd(v); }
    static Doubles load(const double* p) { return _mm256_loadu_pd(p); }
    static Doubles add(Doubles a, Doubles b) { return _mm256_add_pd(a, b); }
    static Doubles subtract(Doubles a, Doubles b) { return _mm256_sub_pd(a, b); }
    static Doubles multiply(Doubles a, Doubles b) { return _mm256_mul_pd(a, b); }
    static int truncates(Doubles v, Doubles bound, Half& out) { return truncatesFour(v, bound, out); }
    static Doubles toDoubles(Half v) { return _mm256_cvtepi32_pd(v); }
    static int atMost(Doubles v, Doubles bound) {
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        return _mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(v, magnitude), bound, _CMP_LE_OQ));
    }
    static Group join(Half low, Half high) { return _mm256_set_m128i(high, low); }
    static Group broadcast32(std::int32_t v) { return _mm256_set1_epi32(v); }
    static Group add32(Group a, Group b) { return _mm256_add_epi32(a, b); }
    static Group multiply32(Group a, Group b) { return _mm256_mullo_epi32(a, b); }
    static Group greater32(Group a, Group b) { return _mm256_cmpgt_epi32(a, b); }
    static Group fromBits(int bits) {
        const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        return _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_set1_epi32(bits), laneBits), _mm256_setzero_si256());
    }
    static int bits(Group v) { return _mm256_movemask_ps(_mm256_castsi256_ps(v)); }
    static void store(std::int32_t* out, Group v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v); }

    static void storeLowBytes(const Whole (&values)[4], std::uint8_t* out) {
        const __m256i lowByte = _mm256_set1_epi32(0xFF);
        // After the packs the bytes stand in the order 0 4 1 5 8 12 9 13 2 6 3 7 10 14 11 15.
        const __m128i inOrder = _mm_setr_epi8(0, 2, 8, 10, 1, 3, 9, 11, 4, 6, 12, 14, 5, 7, 13, 15);
        const __m256i pairs = _mm256_and_si256(_mm256_or_si256(values[0], _mm256_slli_epi64(values[1], 32)), lowByte);
        const __m256i pairs1 = _mm256_and_si256(_mm256_or_si256(values[2], _mm256_slli_epi64(values[3], 32)), lowByte);
        const __m256i words = _mm256_packus_epi32(pairs, pairs1);
        const __m256i bytes8 = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(_mm256_castsi256_si128(bytes8), inOrder));
    }
};

QUORVEL_END_AVX2

} // namespace quorvel
