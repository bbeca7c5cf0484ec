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

// Two doubles or four 32-bit whole numbers to a register.
struct Sse2Lanes {
    static constexpr int kCount = 2;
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
    static Group bitAnd(Group a, Group b) { return _mm_and_si128(a, b); }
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

    // Pairs of 16-bit values in each 32-bit lane, for the whole-number blend:
    // register q's lane l holds value valueAt(q, l) of a group of four
    // registers, so that storeTopBytes leaves the group's bytes in order.
    static constexpr int kLanes32 = 4;
    static constexpr int valueAt(int q, int l) { return 4 * q + l; }
    static Group loadGroup(const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    // Four 16-bit values of each of a and b as four (a, b) pairs.
    static void interleave(const std::uint16_t* a, const std::uint16_t* b, std::uint16_t* out) {
        const __m128i pairs = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pairs);
    }
    // Each lane's two 16-bit products (signed) added.
    static Group multiplyAddPairs(Group a, Group b) { return _mm_madd_epi16(a, b); }
    static Group loadGroup(const std::int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Group bitAnd32(Group a, std::int32_t mask) { return _mm_and_si128(a, _mm_set1_epi32(mask)); }
    // Three registers' values as 16-bit values, one after another.
    static void storeLimbs(Group a, Group b, Group c, std::uint16_t* out) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a, b));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8), _mm_packs_epi32(c, c));
    }
    static Group shiftRight32(Group a, int bits) { return _mm_srli_epi32(a, bits); }
    static Group shiftLeft32(Group a, int bits) { return _mm_slli_epi32(a, bits); }
    // Bits 24 to 31 of each lane of four registers, as bytes.
    static void storeTopBytes(const Group (&values)[4], std::uint8_t* out) {
        const __m128i words = _mm_packs_epi32(_mm_srli_epi32(values[0], 24), _mm_srli_epi32(values[1], 24));
        const __m128i words1 = _mm_packs_epi32(_mm_srli_epi32(values[2], 24), _mm_srli_epi32(values[3], 24));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words1));
    }

};

QUORVEL_BEGIN_AVX2

// Four doubles or eight 32-bit whole numbers to a register.
struct Avx2Lanes {
    static constexpr int kCount = 4;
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
    static Group bitAnd(Group a, Group b) { return _mm256_and_si256(a, b); }
    static Group multiply32(Group a, Group b) { return _mm256_mullo_epi32(a, b); }
    static Group greater32(Group a, Group b) { return _mm256_cmpgt_epi32(a, b); }
    static Group fromBits(int bits) {
        const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        return _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_set1_epi32(bits), laneBits), _mm256_setzero_si256());
    }
    static int bits(Group v) { return _mm256_movemask_ps(_mm256_castsi256_ps(v)); }
    static void store(std::int32_t* out, Group v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v); }

    // The packs work within each 128-bit half: the first half of every
    // register gives bytes 0 to 15, the second 16 to 31.
    static constexpr int kLanes32 = 8;
    static constexpr int valueAt(int q, int l) { return (l >= 4 ? 16 : 0) + 4 * q + (l & 3); }
    static Group loadGroup(const std::uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void interleave(const std::uint16_t* a, const std::uint16_t* b, std::uint16_t* out) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_set_m128i(_mm_unpackhi_epi16(x, y), _mm_unpacklo_epi16(x, y)));
    }
    static Group multiplyAddPairs(Group a, Group b) { return _mm256_madd_epi16(a, b); }
    static Group loadGroup(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Group bitAnd32(Group a, std::int32_t mask) { return _mm256_and_si256(a, _mm256_set1_epi32(mask)); }
    static void storeLimbs(Group a, Group b, Group c, std::uint16_t* out) {
        // The packs interleave the halves; the permutes put each register's eight values together.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packs_epi32(c, c), 0xD8)));
    }
    static Group shiftRight32(Group a, int bits) { return _mm256_srli_epi32(a, bits); }
    static Group shiftLeft32(Group a, int bits) { return _mm256_slli_epi32(a, bits); }
    static void storeTopBytes(const Group (&values)[4], std::uint8_t* out) {
        const __m256i words = _mm256_packs_epi32(_mm256_srli_epi32(values[0], 24), _mm256_srli_epi32(values[1], 24));
        const __m256i words1 = _mm256_packs_epi32(_mm256_srli_epi32(values[2], 24), _mm256_srli_epi32(values[3], 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_packus_epi16(words, words1));
    }

};

QUORVEL_END_AVX2

} // namespace quorvel
