#include "export/threshold.h"

#include "common/parallel.h"

#include <algorithm>

namespace quorvel {

namespace {

__extension__ typedef unsigned __int128 Unsigned128;

// A 192-bit product hi * 2^128 + lo of a 128-bit and a 64-bit number.
struct Wide {
    std::uint64_t hi;
    Unsigned128 lo;
    friend auto operator<=>(const Wide&, const Wide&) = default;
};

Wide multiply(Unsigned128 a, std::uint64_t b) {
    const Unsigned128 low = static_cast<Unsigned128>(static_cast<std::uint64_t>(a)) * b;
    const Unsigned128 high = static_cast<Unsigned128>(static_cast<std::uint64_t>(a >> 64)) * b;
    // a * b = high * 2^64 + low, with high < 2^128 and low < 2^128.
    const Unsigned128 lo = low + (high << 64);
    const std::uint64_t carry = lo < low ? 1 : 0;
    return {static_cast<std::uint64_t>(high >> 64) + carry, lo};
}

} // namespace

int otsuThreshold(const std::array<std::int32_t, 256>& histogram) {
    // With n0, s0 the count and level sum of the dark class, N and S those of
    // all, the between-class variance is (s0 N - S n0)^2 / (n0 n1 N^2). N^2 is
    // common to every t, so t is compared by a^2 / d with a = s0 N - S n0 and
    // d = n0 n1: |a| < 255 * 2^56 fits 64 bits, a^2 128, and a^2 d' 192.
    std::uint64_t total = 0, sum = 0;
    for (int v = 0; v < 256; ++v) {
        const auto count = static_cast<std::uint64_t>(std::max(histogram[static_cast<std::size_t>(v)], 0));
        total += count;
        sum += count * static_cast<std::uint64_t>(v);
    }
    int best = 0;
    Unsigned128 bestSquare = 0;
    std::uint64_t bestDivisor = 1;
    std::uint64_t n0 = 0, s0 = 0;
    for (int t = 0; t < 256; ++t) {
        const auto count = static_cast<std::uint64_t>(std::max(histogram[static_cast<std::size_t>(t)], 0));
        n0 += count;
        s0 += count * static_cast<std::uint64_t>(t);
        const std::uint64_t n1 = total - n0;
        if (n0 == 0 || n1 == 0) continue;
        const std::uint64_t left = s0 * total, right = sum * n0;
        const std::uint64_t a = left > right ? left - right : right - left;
        const Unsigned128 square = static_cast<Unsigned128>(a) * a;
        const std::uint64_t divisor = n0 * n1;
        if (multiply(square, bestDivisor) > multiply(bestSquare, divisor)) {
            best = t;
            bestSquare = square;
            bestDivisor = divisor;
        }
    }
    return best + 1;
}

std::string_view ditherName(Dither dither) { return kDitherNames[static_cast<std::size_t>(dither)]; }

std::optional<Dither> ditherNamed(std::string_view name) {
    for (std::size_t i = 0; i < kDitherNames.size(); ++i)
        if (kDitherNames[i] == name) return static_cast<Dither>(i);
    return std::nullopt;
}

namespace {

void thresholdPlain(int width, int height, const std::uint8_t* gray, int threshold, std::uint8_t* lit) {
    const auto rowLength = static_cast<std::size_t>(width);
    forEachChunk(height, 1, [&](std::int64_t first, std::int64_t end) {
        const std::size_t to = static_cast<std::size_t>(end) * rowLength;
        for (std::size_t i = static_cast<std::size_t>(first) * rowLength; i < to; ++i) lit[i] = gray[i] >= threshold ? 1 : 0;
    });
}

// Floyd-Steinberg as the rule reads: each share added to the error rows.
void floydSteinbergReference(int width, int height, const std::uint8_t* gray, int threshold, std::uint8_t* lit) {
    // Errors of this row and the next, one spare place at either end.
    std::vector<int> here(static_cast<std::size_t>(width) + 2, 0), below(here.size(), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = gray + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = lit + static_cast<std::size_t>(y) * width;
        std::fill(below.begin(), below.end(), 0);
        int* e = here.data() + 1;
        int* b = below.data() + 1;
        for (int x = 0; x < width; ++x) {
            const int value = in[x] + e[x];
            const bool on = value >= threshold;
            out[x] = on ? 1 : 0;
            const int error = on ? value - 255 : value;
            const int right = error * 7 / 16, belowLeft = error * 3 / 16, straight = error * 5 / 16;
            e[x + 1] += right;
            b[x - 1] += belowLeft;
            b[x] += straight;
            b[x + 1] += error - right - belowLeft - straight;
        }
        // Shares in the spare places outside the picture are never read: dropped.
        here.swap(below);
    }
}

// The reference's sums with the shares still to come kept in registers: the
// right share goes straight to the next pixel, and the column below x - 1 is
// stored once, at x, when its last share is known (the rest of x - 2, the
// straight share of x - 1, the below-left share of x). The shares are the
// same whole numbers and sums of whole numbers do not depend on their order,
// so every pixel is the reference's; no pixel waits on a share stored to memory.
void floydSteinberg(int width, int height, const std::uint8_t* gray, int threshold, std::uint8_t* lit) {
    std::vector<int> here(static_cast<std::size_t>(width) + 2, 0), below(here.size(), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = gray + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = lit + static_cast<std::size_t>(y) * width;
        const int* e = here.data() + 1;
        int* b = below.data() + 1;
        int fromLeft = 0, column = 0, next = 0; // column: below x - 1 so far; next: below x so far
        for (int x = 0; x < width; ++x) {
            const int value = in[x] + (e[x] + fromLeft);
            const int on = value >= threshold ? 1 : 0;
            out[x] = static_cast<std::uint8_t>(on);
            const int error = value - 255 * on; // no branch: a dither of noise would mispredict half
            const int right = error * 7 / 16, belowLeft = error * 3 / 16, straight = error * 5 / 16;
            fromLeft = right;
            b[x - 1] = column + belowLeft;
            column = next + straight;
            next = error - right - belowLeft - straight;
        }
        if (width > 0) b[width - 1] = column;
        here.swap(below);
    }
}

void atkinson(int width, int height, const std::uint8_t* gray, int threshold, std::uint8_t* lit) {
    const std::size_t size = static_cast<std::size_t>(width) + 4;
    std::vector<int> row0(size, 0), row1(size, 0), row2(size, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = gray + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = lit + static_cast<std::size_t>(y) * width;
        int* e0 = row0.data() + 2;
        int* e1 = row1.data() + 2;
        int* e2 = row2.data() + 2;
        for (int x = 0; x < width; ++x) {
            const int value = in[x] + e0[x];
            const int on = value >= threshold ? 1 : 0;
            out[x] = static_cast<std::uint8_t>(on);
            const int share = (value - 255 * on) / 8;
            e0[x + 1] += share;
            e0[x + 2] += share;
            e1[x - 1] += share;
            e1[x] += share;
            e1[x + 1] += share;
            e2[x] += share;
        }
        // Shares in the spare places outside the picture are never read: dropped.
        std::fill(row0.begin(), row0.end(), 0);
        std::swap(row0, row1);
        std::swap(row1, row2);
    }
}

void bayer4(int width, int height, const std::uint8_t* gray, int threshold, std::uint8_t* lit) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    forEachChunk(height, 1, [&](std::int64_t first, std::int64_t end) {
        for (auto y = static_cast<int>(first); y < end; ++y) {
            const std::uint8_t* in = gray + static_cast<std::size_t>(y) * width;
            std::uint8_t* out = lit + static_cast<std::size_t>(y) * width;
            // Per column of the 4 x 4 cell, the least level that is lit.
            int least[4];
            for (int i = 0; i < 4; ++i) least[i] = 16 * kBayer[y & 3][i] + 8 - 128 + threshold;
            for (int x = 0; x < width; ++x) out[x] = in[x] >= least[x & 3] ? 1 : 0;
        }
    });
}

} // namespace

LitPicture litPixelsReference(int width, int height, std::span<const std::uint8_t> gray, int threshold, Dither dither,
                              bool invert) {
    if (dither != Dither::FloydSteinberg) return litPixels(width, height, gray, threshold, dither, invert);
    LitPicture result{width, height, std::vector<std::uint8_t>(gray.size())};
    floydSteinbergReference(width, height, gray.data(), threshold, result.lit.data());
    if (invert)
        for (std::uint8_t& v : result.lit) v ^= 1;
    return result;
}

LitPicture litPixels(int width, int height, std::span<const std::uint8_t> gray, int threshold, Dither dither,
                     bool invert) {
    LitPicture result{width, height, std::vector<std::uint8_t>(gray.size())};
    switch (dither) {
    case Dither::None: thresholdPlain(width, height, gray.data(), threshold, result.lit.data()); break;
    case Dither::FloydSteinberg: floydSteinberg(width, height, gray.data(), threshold, result.lit.data()); break;
    case Dither::Atkinson: atkinson(width, height, gray.data(), threshold, result.lit.data()); break;
    case Dither::Bayer4: bayer4(width, height, gray.data(), threshold, result.lit.data()); break;
    }
    if (invert)
        for (std::uint8_t& v : result.lit) v ^= 1;
    return result;
}

} // namespace quorvel
