// The readings a dump is tried at, and the layouts of a dump with nothing to
// rank them by.
#include "rawfinder/stages.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>

namespace quorvel::rawfinder_detail {

namespace {

std::vector<RawFormat> formatsOfPixelSize(std::size_t bpp) {
    switch (bpp) {
    case 1: return {RawFormat::Gray8};
    case 2: return {RawFormat::Gray16le, RawFormat::Gray16be, RawFormat::Rgb565le, RawFormat::Rgb565be, RawFormat::Rgb555le};
    case 3: return {RawFormat::Rgb24};
    default: return {RawFormat::Rgba32};
    }
}

// Candidate strides for each pixel size: the valleys of the width scans,
// where the largest jumps recur, the row-start combs and the hinted width.
std::array<std::set<std::size_t>, 5> candidateStrides(const std::uint8_t* a, std::size_t length, const RawNameHints& hints,
                                                      const Scan& scan) {
    const std::array<RowStartComb, 4> combs = {RowStartComb(a, length, 1), RowStartComb(a, length, 2), RowStartComb(a, length, 3),
                                               RowStartComb(a, length, 4)};
    std::array<std::set<std::size_t>, 5> strides;
    std::array<std::set<std::size_t>, 5> combStrides; // each pixel size's own: a comb of another size's pixels cuts rows in parts
    std::set<std::size_t> anyStride;
    valleyStrides(scan.vertical, kFinderMinWidth, scan.maxStride, 1, 6, 6, anyStride);
    for (std::size_t bpp = 1; bpp <= 4; ++bpp) {
        const std::size_t lowest = kFinderMinWidth * bpp;
        const std::size_t highest = std::min(scan.maxStride, static_cast<std::size_t>(kFinderMaxWidth) * bpp);
        if (lowest > highest) continue;
        valleyStrides(scan.gradient[bpp], lowest, highest, bpp, 4, 3, strides[bpp]);
        valleyStrides(scan.vertical, lowest, highest, bpp, 3, 2, strides[bpp]);
        if (!scan.laneVertical[bpp].empty()) valleyStrides(scan.laneVertical[bpp], lowest, highest, bpp, 3, 2, strides[bpp]);
        rowStartStrides(a, length, bpp, highest, 3, strides[bpp]);
        rowStartComb(combs[bpp - 1], highest, 3, combStrides[bpp]);
    }
    for (std::size_t bpp = 1; bpp <= 4; ++bpp) {
        for (std::size_t r : anyStride) strides[bpp].insert(r);
        for (std::size_t other = 1; other <= 4; ++other)
            for (std::size_t r : strides[other])
                if (r % bpp == 0) strides[bpp].insert(r);
        if (hints.width && *hints.width <= kFinderMaxWidth && static_cast<std::size_t>(*hints.width) * bpp <= length)
            strides[bpp].insert(static_cast<std::size_t>(*hints.width) * bpp);
    }

    for (std::size_t bpp = 1; bpp <= 4; ++bpp) strides[bpp].insert(combStrides[bpp].begin(), combStrides[bpp].end());
    return strides;
}

// The widths a stride is read at, and which of them takes the zero bytes at
// the rows' end for padding.
struct WidthsAtStride {
    std::set<std::size_t> widths;
    std::size_t padded = 0;   // the width whose rows end where the zero bytes begin; 0 for none
    bool longPadding = false; // those zero bytes are 16 or more
};

// The stride's packed width and the widths its padding leaves.
WidthsAtStride widthsAtStride(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t bpp) {
    WidthsAtStride at;
    std::set<std::size_t>& widths = at.widths;
    const std::size_t packed = stride / bpp;
    if (stride % bpp == 0 || stride % 4 == 0) widths.insert(packed);
    // Rows rounded up to 2, 4, ... 64 bytes end in fewer zero bytes than that.
    const std::size_t tail = zeroTail(a, length, stride, length % stride);
    std::size_t alignment = 1;
    while (alignment < 128 && stride % (alignment * 2) == 0) alignment *= 2;
    // Longer zero tails are more often a dark border than padding.
    if (tail > 0 && tail < std::min<std::size_t>(alignment, 16)) {
        at.padded = (stride - tail + bpp - 1) / bpp;
        widths.insert(at.padded);
    } else if (const std::size_t run = zeroPaddingRun(a, length, stride, length % stride); run > 0 && run < alignment) {
        // Zero columns short of the stride's alignment, at the rows' end
        // or, when the last row lacks its padding, at their start.
        at.padded = (stride - run + bpp - 1) / bpp;
        at.longPadding = run >= 16;
        widths.insert(at.padded);
    }
    // Rows rounded up to as much as 128 bytes: the last bytes that hold
    // still down the rows, whatever they hold, stop being pixels.
    // A row that runs on in the still bytes' colour (a picture within
    // black margins) has a border there, not padding.
    const std::size_t phase0 = length % stride;
    const std::size_t still = constantTail(a, length, stride, phase0);
    if (still > 0 && still < alignment) {
        const std::size_t w = (stride - still + bpp - 1) / bpp;
        if (tailContinuesRow(a, length, w * bpp, bpp, stride, phase0) < 0.5) widths.insert(w);
    }
    // A file whose last row lacks its padding puts it at the rows' start.
    const std::size_t stillHead = constantHead(a, length, stride, phase0);
    if (still == 0 && stillHead > 0 && stillHead < alignment && (stride - stillHead) % bpp == 0 &&
        tailContinuesRow(a, length, stride - stillHead, bpp, stride, (phase0 + stillHead) % stride) < 0.5)
        widths.insert((stride - stillHead) / bpp);
    return at;
}

// The trials of a stride at one of its widths: at each phase its rows may
// have, in each format of its pixel size.
void addTrialsAtWidth(const std::uint8_t* a, std::size_t length, const RawNameHints& hints, std::size_t stride, std::size_t bpp,
                      std::size_t width, const WidthsAtStride& at, std::vector<Trial>& trials) {
    const std::size_t padded = at.padded;
    const bool longPadding = at.longPadding;
    std::set<std::size_t> phases = {length % stride};
    if (width * bpp < stride) phases.insert((length - width * bpp) % stride);
    std::int64_t hintedOffset = -1;
    if (hints.width && hints.height && static_cast<std::size_t>(*hints.width) == width) {
        // The last row whole, or else without its padding.
        std::int64_t needed = *hints.height * static_cast<std::int64_t>(stride);
        if (needed > static_cast<std::int64_t>(length))
            needed = (*hints.height - 1) * static_cast<std::int64_t>(stride) + static_cast<std::int64_t>(width * bpp);
        if (needed <= static_cast<std::int64_t>(length)) {
            hintedOffset = static_cast<std::int64_t>(length) - needed;
            phases.insert(static_cast<std::size_t>(hintedOffset) % stride);
        }
    }
    std::set<std::size_t> zeroPaddedPhases;
    if (width * bpp < stride)
        for (std::size_t phase : phases)
            if (paddingIsZero(a, length, width * bpp, stride, phase)) zeroPaddedPhases.insert(phase);
    for (std::size_t phase : phases)
        for (RawFormat f : formatsOfPixelSize(bpp)) {
            Trial t{f, width, stride, phase};
            t.paddingExplained = width == padded && width * bpp < stride &&
                                 paddingIsZero(a, length, width * bpp, stride, phase);
            t.evidence[Evidence::LongZeroPadding] = t.paddingExplained && longPadding;
            t.paddingConstant = paddingHoldsStill(a, length, width * bpp, stride, phase);
            // Zero padding after black is weighed by the rules of zero padding.
            if (t.paddingConstant && zeroPaddedPhases.count(phase) == 0)
                t.paddingLikeRow = tailContinuesRow(a, length, width * bpp, bpp, stride, phase);
            t.paddingInside = padded != 0 && width > padded;
            t.splitsPixel = zerosSplitLastPixel(a, length, width, bpp, stride, phase);
            t.paddingElsewhere = !zeroPaddedPhases.empty() && zeroPaddedPhases.count(phase) == 0;
            t.hintedOffset = hintedOffset >= 0 && static_cast<std::size_t>(hintedOffset) % stride == phase ? hintedOffset : -1;
            trials.push_back(t);
        }
}

} // namespace

std::vector<Trial> readingsToTry(const std::uint8_t* a, std::size_t length, const RawNameHints& hints, const Scan& scan) {
    const std::array<std::set<std::size_t>, 5> strides = candidateStrides(a, length, hints, scan);
    std::vector<Trial> trials;
    for (std::size_t bpp = 1; bpp <= 4; ++bpp) {
        for (std::size_t stride : strides[bpp]) {
            if (stride > length / 2) continue;
            const WidthsAtStride at = widthsAtStride(a, length, stride, bpp);
            for (std::size_t width : at.widths) {
                if (width < static_cast<std::size_t>(kFinderMinWidth) || width > static_cast<std::size_t>(kFinderMaxWidth)) continue;
                addTrialsAtWidth(a, length, hints, stride, bpp, width, at, trials);
            }
        }
    }
    return trials;
}

std::vector<RawCandidate> layoutsOfAnUnrankedDump(std::size_t length, int top) {
    struct Listed {
        std::int64_t leftover, squareness;
        std::size_t formatIndex;
        std::int64_t width;
        bool operator<(const Listed& o) const {
            return std::tie(leftover, squareness, formatIndex, width) < std::tie(o.leftover, o.squareness, o.formatIndex, o.width);
        }
    };
    std::vector<Listed> all;
    const auto bytes = static_cast<std::int64_t>(length);
    for (std::size_t f = 0; f < kAllRawFormats.size(); ++f)
        for (std::int64_t w = kFinderMinWidth; w <= kFinderMaxWidth && w * rawBytesPerPixel(kAllRawFormats[f]) <= bytes; ++w) {
            const std::int64_t row = w * rawBytesPerPixel(kAllRawFormats[f]), h = bytes / row;
            all.push_back({bytes % row == 0 ? 0 : 1, std::abs(w - h), f, w});
        }
    std::sort(all.begin(), all.end());
    std::vector<RawCandidate> listed;
    const std::string reason = length < 2 * static_cast<std::size_t>(kFinderMinWidth) ? "too short to compare rows"
                                                                                       : "nothing tells the layouts apart";
    for (const Listed& l : all) {
        if (static_cast<int>(listed.size()) == top) break;
        RawCandidate c;
        const std::int64_t row = l.width * rawBytesPerPixel(kAllRawFormats[l.formatIndex]);
        c.layout = {kAllRawFormats[l.formatIndex], l.width, bytes / row, bytes % row, row};
        if (!rawLayoutProblem(rawLayoutShown(c.layout), length).empty()) continue;
        c.score = 1.0 / static_cast<double>(all.size());
        c.bitsPerByte = 0;
        c.reason = c.layout.offset > 0 ? reason + ", header of " + std::to_string(c.layout.offset) + " bytes" : reason;
        listed.push_back(std::move(c));
    }
    return listed;
}

} // namespace quorvel::rawfinder_detail
