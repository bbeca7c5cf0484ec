// The finder's public entry points: the layouts of a dump, a file's own
// header first, and the figures and evidence the tests and the fitting
// script read.
#include "rawfinder/rawfinder.h"

#include "rawfinder/known_headers.h"
#include "rawfinder/stages.h"

#include "common/parallel.h"

#include <algorithm>

namespace quorvel {

using namespace rawfinder_detail;

namespace {

// How often a layout a file's own header gives was right on the tuning corpus.
constexpr double kKnownHeaderScore = 0.99;

// The work behind both public figure functions, which differ only in the `sums` and `code` they
// pass. `sums` feeds the stride scan, and the scan helps choose the trials, so a different `sums`
// can change which readings are listed as well as their figures.
RawFinderFigures figuresWith(const std::uint8_t* a, std::size_t length, std::string_view fileName, const AbsDiffSums& sums,
                             CodeLengthFunction code) {
    RawFinderFigures figures;
    // Too short for two rows of the least width, even at a byte a pixel: the figures stay empty.
    if (length < 2 * static_cast<std::size_t>(kFinderMinWidth)) return figures;
    Scan scan = scanStrides(a, length, sums);
    const std::vector<Trial> trials = readingsToTry(a, length, rawNameHints(fileName), scan);
    const std::vector<Block> sample = fullSampleOf(a, length), quickSample = quickSampleOf(a, length);
    // Sized before the loop so that each chunk writes only its own slots: no lock is needed, and
    // the readings keep the order of `trials`.
    figures.readings.resize(trials.size());
    forEachChunk(static_cast<std::int64_t>(trials.size()), 4, [&](std::int64_t first, std::int64_t end) {
        // One coder for each chunk, passed to every call in it and never shared between chunks.
        Coder coder;
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            const Trial& t = trials[i];
            figures.readings[i] = {t.format, t.width, t.stride, t.phase,
                                   code(a, quickSample, t.format, t.width, t.stride, t.phase, coder),
                                   code(a, sample, t.format, t.width, t.stride, t.phase, coder)};
        }
    });
    // The scan's vectors are moved out last, as `readingsToTry` needs them whole.
    figures.vertical = std::move(scan.vertical);
    figures.gradient = std::move(scan.gradient);
    figures.laneVertical = std::move(scan.laneVertical);
    return figures;
}

} // namespace

// Returns at most `top` layouts when the file's own header gives one, that layout first. Otherwise
// the ranking by content stands, or the unranked layouts if it is empty.
std::vector<RawCandidate> findRawLayouts(const std::uint8_t* a, std::size_t length, std::string_view fileName, int top) {
    if (top < 1) return {};
    if (length < 2 * static_cast<std::size_t>(kFinderMinWidth)) return layoutsOfAnUnrankedDump(length, top);
    const std::optional<KnownHeaderLayout> known = knownHeaderLayout(a, length);
    std::vector<RawCandidate> result = rankedByContent(a, length, fileName, known ? top + 1 : top);
    if (!known) return result.empty() ? layoutsOfAnUnrankedDump(length, top) : result;
    // The file's own header comes first; the readings of its bytes follow.
    std::erase_if(result, [&](const RawCandidate& c) { return c.layout == known->layout; });
    // Scaling by 0.01 keeps the order of the readings and leaves the header's layout ahead: a
    // score of 0.5 becomes 0.005, and even 1 would stay below 0.99.
    for (RawCandidate& c : result) c.score *= 1 - kKnownHeaderScore;
    RawCandidate first;
    first.layout = known->layout;
    first.score = kKnownHeaderScore;
    first.reason = known->reason;
    result.insert(result.begin(), std::move(first));
    // `top` is at least 1 here, so the cut never drops the header's layout.
    if (result.size() > static_cast<std::size_t>(top)) result.resize(static_cast<std::size_t>(top));
    return result;
}

// The hints are left empty, so the evidence rests on the bytes alone and not on a file name.
std::vector<RawReadingEvidence> rawFinderEvidence(const std::uint8_t* a, std::size_t length) {
    std::vector<RawReadingEvidence> out;
    if (length < 2 * static_cast<std::size_t>(kFinderMinWidth)) return out;
    const Scan scan = scanStrides(a, length, vectorSums());
    for (const Trial& t : scoredFinalists(a, length, RawNameHints{}, scan)) {
        RawReadingEvidence e{t.format, t.width, t.stride, t.phase, {t.evidence.begin(), t.evidence.end()}, {}, t.cost};
        // Only formats that a swap starts from get red and blue evidence; for others `redBlue`
        // stays empty.
        if (std::any_of(kRedBlueSwaps.begin(), kRedBlueSwaps.end(), [&](const Swap& s) { return s.from == t.format; })) {
            const RedBlueEvidence order = redBlueEvidence(a, length, t.format, t.width, t.stride, t.phase);
            e.redBlue.assign(order.begin(), order.end());
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<std::string> rawEvidenceNames() { return {kEvidenceNames.begin(), kEvidenceNames.end()}; }
std::vector<std::string> rawRedBlueEvidenceNames() { return {kRedBlueNames.begin(), kRedBlueNames.end()}; }

RawFinderFigures rawFinderFigures(const std::uint8_t* a, std::size_t length, std::string_view fileName) {
    return figuresWith(a, length, fileName, vectorSums(), codeLength);
}

RawFinderFigures rawFinderFiguresReference(const std::uint8_t* a, std::size_t length, std::string_view fileName) {
    return figuresWith(a, length, fileName, plainSums(), codeLengthReference);
}

} // namespace quorvel
