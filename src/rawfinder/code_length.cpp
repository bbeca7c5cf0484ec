// The code length of a reading: each byte lane under the best of eight
// predictors with adaptive codes, by the plain reference and by a shortcut
// for each format.
#include "rawfinder/stages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace quorvel::rawfinder_detail {

namespace {

struct Lanes {
    int count;
    std::array<int, 4> bits;
    std::size_t pixelBytes;
};

constexpr Lanes lanesOf(RawFormat f) {
    switch (f) {
    case RawFormat::Gray8: return {1, {8, 0, 0, 0}, 1};
    case RawFormat::Gray16le:
    case RawFormat::Gray16be: return {2, {8, 8, 0, 0}, 2};
    case RawFormat::Rgb565beBgr:
    case RawFormat::Rgb565le:
    case RawFormat::Rgb565be: return {3, {5, 6, 5, 0}, 2};
    case RawFormat::Rgb555le: return {4, {5, 5, 5, 1}, 2};
    case RawFormat::Rgb24:
    case RawFormat::Bgr24: return {3, {8, 8, 8, 0}, 3};
    case RawFormat::Rgba32:
    case RawFormat::Bgra32:
    case RawFormat::Argb32:
    case RawFormat::Bgrx32:
    case RawFormat::Rgbx32:
    case RawFormat::Xrgb32:
    case RawFormat::Xbgr32: return {4, {8, 8, 8, 8}, 4};
    }
    return {1, {8, 0, 0, 0}, 1};
}

// The lanes of one pixel, in an order where each follows the one it is most
// like (the top byte of 16-bit gray first, alpha last).
inline void readLanes(const std::uint8_t* p, RawFormat f, int* out) {
    switch (f) {
    case RawFormat::Gray8: out[0] = p[0]; return;
    case RawFormat::Gray16le: out[0] = p[1], out[1] = p[0]; return;
    case RawFormat::Gray16be: out[0] = p[0], out[1] = p[1]; return;
    case RawFormat::Rgb565le: {
        const int w = p[0] | (p[1] << 8);
        out[0] = w >> 11, out[1] = (w >> 5) & 63, out[2] = w & 31;
        return;
    }
    case RawFormat::Rgb565beBgr:
    case RawFormat::Rgb565be: {
        const int w = (p[0] << 8) | p[1];
        out[0] = w >> 11, out[1] = (w >> 5) & 63, out[2] = w & 31;
        return;
    }
    case RawFormat::Rgb555le: {
        const int w = p[0] | (p[1] << 8);
        out[0] = (w >> 10) & 31, out[1] = (w >> 5) & 31, out[2] = w & 31, out[3] = w >> 15;
        return;
    }
    case RawFormat::Rgb24:
    case RawFormat::Bgr24: out[0] = p[0], out[1] = p[1], out[2] = p[2]; return;
    case RawFormat::Rgba32:
    case RawFormat::Bgra32:
    case RawFormat::Bgrx32:
    case RawFormat::Rgbx32: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3]; return;
    case RawFormat::Argb32:
    case RawFormat::Xrgb32:
    case RawFormat::Xbgr32: out[0] = p[1], out[1] = p[2], out[2] = p[3], out[3] = p[0]; return;
    }
}

const std::vector<float>& log2Table() {
    static const std::vector<float> table = [] {
        std::vector<float> t(kLogEntries);
        t[0] = 0;
        for (std::size_t i = 1; i < kLogEntries; ++i) t[i] = static_cast<float>(std::log2(static_cast<double>(i)));
        return t;
    }();
    return table;
}

inline int contextOf(int activity) {
    if (activity == 0) return 0;
    if (activity <= 2) return 1;
    if (activity <= 5) return 2;
    if (activity <= 10) return 3;
    if (activity <= 20) return 4;
    if (activity <= 40) return 5;
    if (activity <= 80) return 6;
    return 7;
}

// Codes the padding bytes [from, to) of a row, each against the byte above
// it: whether it repeats it, then its change if not, so that constant padding
// costs next to nothing once it is learnt. Its bits go on `bits` one by one,
// in the order of the bytes; one code for the reference and the shortcuts.
void codePadding(const std::uint8_t* a, std::size_t from, std::size_t to, std::size_t stride, Coder& coder,
                 const std::vector<float>& lg, double& bits, std::size_t& bytes) {
    for (std::size_t p = from; p < to; ++p) {
        const int context = contextOf(std::abs(int{a[p - stride]} - int{a[p - 1]}));
        const int change = (a[p] - a[p - stride]) & 255;
        bits += coder.padding.code(static_cast<std::size_t>(context), change != 0, 2, lg);
        if (change != 0) bits += coder.padding.code(static_cast<std::size_t>(kContexts + context), change - 1, 255, lg);
        ++bytes;
    }
}

using LaneBitsByPredictor = std::array<std::array<double, 4>, kPredictors>; // [predictor][lane]

// The code length from the bits each predictor took for each lane.
CodeLength summedCodeLength(int laneCount, const LaneBitsByPredictor& laneBits, double paddingBits, std::size_t bytes,
                            std::size_t pixels, const std::array<std::size_t, 4>& sameAsLeft) {
    CodeLength result;
    result.bytes = bytes;
    if (bytes == 0) {
        result.bitsPerByte = 8;
        return result;
    }
    // Each lane takes its best predictor; the statistics under a predictor are
    // shared by all lanes, so splitting bytes into more lanes buys nothing.
    double bits = paddingBits;
    for (int c = 0; c < laneCount; ++c) {
        double best = laneBits[0][static_cast<std::size_t>(c)];
        for (int k = 1; k < kPredictors; ++k) best = std::min(best, laneBits[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)]);
        bits += best;
        if (pixels) result.laneBits[static_cast<std::size_t>(c)] = best / static_cast<double>(pixels);
    }
    result.bitsPerByte = bits / static_cast<double>(bytes);
    for (std::size_t k = 0; k < 4; ++k)
        result.laneSameAsLeft[k] = pixels ? static_cast<double>(sameAsLeft[k]) / static_cast<double>(pixels) : 0;
    return result;
}

// contextOf of every activity a lane can show: |left - upleft| + |up - upleft|
// of two 8-bit values, or of fewer bits shifted up to 8.
constexpr std::size_t kActivities = 511;
const std::array<std::uint8_t, kActivities>& contextTable() {
    static const std::array<std::uint8_t, kActivities> table = [] {
        std::array<std::uint8_t, kActivities> t{};
        for (std::size_t i = 0; i < kActivities; ++i) t[i] = static_cast<std::uint8_t>(contextOf(static_cast<int>(i)));
        return t;
    }();
    return table;
}

// The lanes of one pixel, as readLanes reads them.
using LanesOfPixel = std::array<int, 4>;

// The eight predictions of lane `C` of a `Format` pixel from its neighbours'
// lanes, as codeLengthReference makes them.
template <RawFormat Format, int C>
inline void predictLane(const LanesOfPixel& cur, const LanesOfPixel& up, const LanesOfPixel& left, const LanesOfPixel& upLeft,
                        const LanesOfPixel& upRight, int (&predictions)[kPredictors]) {
    constexpr Lanes lanes = lanesOf(Format);
    constexpr int c = C;
    constexpr int bits = lanes.bits[c];
    constexpr int mask = (1 << bits) - 1;
    const int gradient = std::clamp(left[c] + up[c] - upLeft[c], 0, mask);
    const int diagonal = std::clamp(left[c] + upRight[c] - up[c], 0, mask);
    predictions[0] = left[c], predictions[1] = up[c], predictions[2] = gradient, predictions[3] = gradient;
    predictions[4] = gradient, predictions[5] = gradient, predictions[6] = upRight[c], predictions[7] = diagonal;
    if constexpr (c > 0) {
        constexpr int previousBits = lanes.bits[c - 1];
        const auto scaled = [](int d) {
            if constexpr (bits >= previousBits) return d * (1 << (bits - previousBits));
            else return d / (1 << (previousBits - bits));
        };
        constexpr int p = c - 1;
        const int previousGradient = std::clamp(left[p] + up[p] - upLeft[p], 0, (1 << previousBits) - 1);
        predictions[3] = std::clamp(left[c] + scaled(cur[p] - left[p]), 0, mask);
        predictions[4] = std::clamp(up[c] + scaled(cur[p] - up[p]), 0, mask);
        predictions[5] = std::clamp(gradient + scaled(cur[p] - previousGradient), 0, mask);
    }
}

// codeLengthReference for one format, the same floats added in the same
// order. It differs only in what it reads and counts:
//  - the format is known, so the switch of readLanes and each lane's bit
//    widths fold into constants;
//  - a pixel reads its own lanes and the ones up-right of it; left, up-left
//    and up are the lanes of the pixel before, its up and its up-right, which
//    hold the very bytes the reference reads again (at a row's first pixel,
//    or the first in a block, they are read as the reference reads them);
//  - every lane codes one symbol under each predictor in the same context,
//    so a context's total is the same in all eight predictors' models: it is
//    counted once a lane and its bits looked up once;
//  - contexts come from a table of contextOf.
template <RawFormat Format>
CodeLength codeLengthOf(const std::uint8_t* a, const std::vector<Block>& blocks, std::size_t width, std::size_t stride,
                        std::size_t phase, Coder& coder) {
    constexpr Lanes lanes = lanesOf(Format);
    constexpr std::size_t bpp = lanes.pixelBytes;
    const std::vector<float>& lg = log2Table();
    const std::array<std::uint8_t, kActivities>& contexts = contextTable();
    coder.shared.reset(kPredictors * kContexts);
    coder.padding.reset(2 * kContexts);
    std::uint32_t* const counts = coder.shared.counts.data(); // [predictor][context][symbol]
    std::array<std::uint32_t, kContexts> seen{};              // symbols coded in each context, by each predictor
    LaneBitsByPredictor laneBits{};
    double paddingBits = 0;
    std::size_t bytes = 0, pixels = 0;
    std::array<std::size_t, 4> sameAsLeft{};
    const std::size_t row = width * bpp;
    LanesOfPixel cur{}, up{}, left{}, upLeft{}, upRight{};
    const auto codeLane = [&](auto laneConstant) {
        constexpr int c = decltype(laneConstant)::value;
        constexpr int bits = lanes.bits[c];
        constexpr int mask = (1 << bits) - 1, half = 1 << (bits - 1);
        constexpr int shift = bits < 8 ? 8 - bits : 0;
        const std::size_t context =
            contexts[static_cast<std::size_t>((std::abs(left[c] - upLeft[c]) + std::abs(up[c] - upLeft[c])) << shift)];
        int predictions[kPredictors];
        predictLane<Format, c>(cur, up, left, upLeft, upRight, predictions);
        const float whole = lg[std::min<std::size_t>(2 * std::size_t{seen[context]} + mask + 1, kLogEntries - 1)];
        ++seen[context];
        for (int k = 0; k < kPredictors; ++k) {
            const int residual = (cur[c] - predictions[k]) & mask;
            const int signedResidual = residual >= half ? residual - (mask + 1) : residual;
            std::uint32_t& n = counts[(static_cast<std::size_t>(k) * kContexts + context) * 256 +
                                      static_cast<std::size_t>(std::clamp(signedResidual + 128, 0, 255))];
            const float symbolBits = whole - lg[std::min<std::size_t>(2 * std::size_t{n} + 1, kLogEntries - 1)];
            ++n;
            laneBits[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] += symbolBits;
        }
    };
    const auto codeLanes = [&]<int... C>(std::integer_sequence<int, C...>) { (codeLane(std::integral_constant<int, C>{}), ...); };
    for (const Block& b : blocks) {
        if (b.begin < phase + stride) continue;
        const std::size_t firstRow = (b.begin - phase) / stride;
        for (std::size_t y = firstRow;; ++y) {
            const std::size_t rowStart = phase + y * stride;
            if (rowStart >= b.end) break;
            if (rowStart < stride + bpp) continue;
            // Pixels wholly inside the block.
            std::size_t x = rowStart >= b.begin ? 0 : (b.begin - rowStart + bpp - 1) / bpp;
            const std::size_t xEnd = std::min(width, (b.end - rowStart) / bpp);
            if (x < xEnd) {
                const std::uint8_t* q = a + rowStart + x * bpp;
                readLanes(q - stride, Format, up.data());
                if (x > 0) {
                    readLanes(q - bpp, Format, left.data());
                    readLanes(q - stride - bpp, Format, upLeft.data());
                } else {
                    left = up;
                    upLeft = up;
                }
                for (; x < xEnd; ++x, q += bpp) {
                    readLanes(q, Format, cur.data());
                    if (x + 1 < width) readLanes(q - stride + bpp, Format, upRight.data());
                    else upRight = up;
                    codeLanes(std::make_integer_sequence<int, lanes.count>{});
                    if constexpr (bpp == 4 || bpp == 2)
                        for (std::size_t k = 0; k < bpp; ++k) sameAsLeft[k] += q[k] == (q - bpp)[k];
                    bytes += bpp;
                    ++pixels;
                    left = cur;
                    upLeft = up;
                    up = upRight;
                }
            }
            codePadding(a, std::max(rowStart + row, b.begin), std::min(rowStart + stride, b.end), stride, coder, lg, paddingBits, bytes);
        }
    }
    return summedCodeLength(lanes.count, laneBits, paddingBits, bytes, pixels, sameAsLeft);
}

} // namespace

CodeLength codeLengthReference(const std::uint8_t* a, const std::vector<Block>& blocks, RawFormat format, std::size_t width,
                               std::size_t stride, std::size_t phase, Coder& coder) {
    const Lanes lanes = lanesOf(format);
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    const std::vector<float>& lg = log2Table();
    coder.shared.reset(kPredictors * kContexts);
    coder.padding.reset(2 * kContexts);
    LaneBitsByPredictor laneBits{};
    double paddingBits = 0;
    std::size_t bytes = 0, pixels = 0;
    std::array<std::size_t, 4> sameAsLeft{};
    const std::size_t row = width * bpp;
    for (const Block& b : blocks) {
        if (b.begin < phase + stride) continue;
        const std::size_t firstRow = (b.begin - phase) / stride;
        for (std::size_t y = firstRow;; ++y) {
            const std::size_t rowStart = phase + y * stride;
            if (rowStart >= b.end) break;
            if (rowStart < stride + bpp) continue;
            // Pixels wholly inside the block.
            std::size_t x = rowStart >= b.begin ? 0 : (b.begin - rowStart + bpp - 1) / bpp;
            for (; x < width; ++x) {
                const std::size_t q = rowStart + x * bpp;
                if (q + bpp > b.end) break;
                int cur[4]{}, up[4]{}, left[4]{}, upLeft[4]{}, upRight[4]{};
                readLanes(a + q, format, cur);
                readLanes(a + q - stride, format, up);
                if (x + 1 < width) readLanes(a + q - stride + bpp, format, upRight);
                else std::copy(up, up + 4, upRight);
                if (x > 0) {
                    readLanes(a + q - bpp, format, left);
                    readLanes(a + q - stride - bpp, format, upLeft);
                } else {
                    std::copy(up, up + 4, left);
                    std::copy(up, up + 4, upLeft);
                }
                for (int c = 0; c < lanes.count; ++c) {
                    const std::size_t lane = static_cast<std::size_t>(c);
                    const int bits = lanes.bits[lane];
                    const int mask = (1 << bits) - 1, half = 1 << (bits - 1);
                    const int shift = bits < 8 ? 8 - bits : 0;
                    const int context =
                        contextOf((std::abs(left[c] - upLeft[c]) + std::abs(up[c] - upLeft[c])) << shift);
                    const int gradient = std::clamp(left[c] + up[c] - upLeft[c], 0, mask);
                    const int diagonal = std::clamp(left[c] + upRight[c] - up[c], 0, mask);
                    int predictions[kPredictors] = {left[c], up[c], gradient, gradient, gradient, gradient, upRight[c], diagonal};
                    if (c > 0) {
                        const int previousBits = lanes.bits[lane - 1];
                        const auto scaled = [&](int d) {
                            return bits >= previousBits ? d * (1 << (bits - previousBits)) : d / (1 << (previousBits - bits));
                        };
                        const int p = c - 1;
                        const int previousGradient = std::clamp(left[p] + up[p] - upLeft[p], 0, (1 << previousBits) - 1);
                        predictions[3] = std::clamp(left[c] + scaled(cur[p] - left[p]), 0, mask);
                        predictions[4] = std::clamp(up[c] + scaled(cur[p] - up[p]), 0, mask);
                        predictions[5] = std::clamp(gradient + scaled(cur[p] - previousGradient), 0, mask);
                    }
                    for (int k = 0; k < kPredictors; ++k) {
                        const int residual = (cur[c] - predictions[k]) & mask;
                        const int signedResidual = residual >= half ? residual - (mask + 1) : residual;
                        const std::size_t model = static_cast<std::size_t>(k * kContexts + context);
                        // A lane of `bits` bits leaves 2^bits residuals: a code
                        // over all 256 would make five-bit lanes pay for more.
                        laneBits[static_cast<std::size_t>(k)][lane] +=
                            coder.shared.code(model, std::clamp(signedResidual + 128, 0, 255), mask + 1, lg);
                    }
                }
                if (bpp == 4 || bpp == 2)
                    for (std::size_t k = 0; k < bpp; ++k) sameAsLeft[k] += a[q + k] == a[q + k - bpp];
                bytes += bpp;
                ++pixels;
            }
            codePadding(a, std::max(rowStart + row, b.begin), std::min(rowStart + stride, b.end), stride, coder, lg, paddingBits, bytes);
        }
    }
    return summedCodeLength(lanes.count, laneBits, paddingBits, bytes, pixels, sameAsLeft);
}

CodeLength codeLength(const std::uint8_t* a, const std::vector<Block>& blocks, RawFormat format, std::size_t width,
                      std::size_t stride, std::size_t phase, Coder& coder) {
    switch (format) {
    case RawFormat::Gray8: return codeLengthOf<RawFormat::Gray8>(a, blocks, width, stride, phase, coder);
    case RawFormat::Gray16le: return codeLengthOf<RawFormat::Gray16le>(a, blocks, width, stride, phase, coder);
    case RawFormat::Gray16be: return codeLengthOf<RawFormat::Gray16be>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgb565beBgr: return codeLengthOf<RawFormat::Rgb565beBgr>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgb565le: return codeLengthOf<RawFormat::Rgb565le>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgb565be: return codeLengthOf<RawFormat::Rgb565be>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgb555le: return codeLengthOf<RawFormat::Rgb555le>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgb24: return codeLengthOf<RawFormat::Rgb24>(a, blocks, width, stride, phase, coder);
    case RawFormat::Bgr24: return codeLengthOf<RawFormat::Bgr24>(a, blocks, width, stride, phase, coder);
    case RawFormat::Rgba32: return codeLengthOf<RawFormat::Rgba32>(a, blocks, width, stride, phase, coder);
    case RawFormat::Bgra32: return codeLengthOf<RawFormat::Bgra32>(a, blocks, width, stride, phase, coder);
    case RawFormat::Argb32:
    case RawFormat::Xrgb32:
    case RawFormat::Xbgr32: return codeLengthOf<RawFormat::Argb32>(a, blocks, width, stride, phase, coder);
    case RawFormat::Bgrx32:
    case RawFormat::Rgbx32: return codeLengthOf<RawFormat::Rgba32>(a, blocks, width, stride, phase, coder);
    }
    return codeLengthReference(a, blocks, format, width, stride, phase, coder);
}

} // namespace quorvel::rawfinder_detail
