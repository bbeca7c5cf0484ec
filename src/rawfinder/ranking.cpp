// The finalists' full look and cost, the red/blue orders, and the scores
// calibrated to how often a first answer was right.
#include "rawfinder/stages.h"

#include "common/parallel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace quorvel::rawfinder_detail {

namespace {

#include "rawfinder/weights.inc"

// How often a first answer of softmax score `score` was right on the tuning
// corpus: the fitted points, straight lines between them.
double calibrationMap(double score) {
    static_assert(kCalibrationScores.size() == kCalibrationRight.size() && kCalibrationScores.size() >= 2);
    if (score <= kCalibrationScores.front()) return kCalibrationRight.front();
    for (std::size_t k = 1; k < kCalibrationScores.size(); ++k)
        if (score <= kCalibrationScores[k]) {
            const double span = kCalibrationScores[k] - kCalibrationScores[k - 1];
            const double along = span > 0 ? (score - kCalibrationScores[k - 1]) / span : 1;
            return kCalibrationRight[k - 1] + along * (kCalibrationRight[k] - kCalibrationRight[k - 1]);
        }
    return kCalibrationRight.back();
}

// The calibrated chance, with a fiftieth of the softmax score kept so that
// scores the map puts on one level stay in their order.
double calibratedScore(double score) { return 0.98 * calibrationMap(score) + 0.02 * score; }

// The order of red and blue is uncertain within this of even chances; no
// order is surer than this of being wrong.
constexpr double kOrderUncertainWithin = 0.2;
constexpr double kLeastOrderChance = 0.001;

// The chance that a reading's own order of red and blue is the right one,
// from its evidence under the fitted weights.
double ownOrderChance(const RedBlueEvidence& f) {
    double z = 0;
    for (std::size_t k = 0; k < kRedBlueCount; ++k) z += kRedBlueWeights[k] * f[k];
    return 1 / (1 + std::exp(-z / kRedBlueTemperature));
}

// Trials a run of the threads takes at a time.
constexpr std::int64_t kTrialsARun = 4;

// What the less likely of two readings pays that differ only in whether the
// header takes the black rows after it.
constexpr double kThroughZerosCost = 0.01;

// Trials given the full look: the shortest, and the shortest of each pixel size.
constexpr std::size_t kFinalists = 128;
constexpr std::size_t kFinalistsOfPixelSize = 16;
constexpr std::size_t kLeadingStrides = 32;

// Whether the file name gives a trial's size, and its format.
struct NamedBy {
    bool size, format;
};
NamedBy namedBy(const RawNameHints& hints, const Trial& t) {
    const bool size = hints.width && static_cast<std::size_t>(*hints.width) == t.width && (!hints.height || t.hintedOffset >= 0);
    const bool format = std::find(hints.formats.begin(), hints.formats.end(), t.format) != hints.formats.end() ||
                        std::any_of(kRedBlueSwaps.begin(), kRedBlueSwaps.end(), [&](const Swap& s) {
                            return s.from == t.format && std::find(hints.formats.begin(), hints.formats.end(), s.to) != hints.formats.end();
                        }) ||
                        (t.format == RawFormat::Rgba32 && std::any_of(hints.formats.begin(), hints.formats.end(), [](RawFormat f) {
                             return rawBytesPerPixel(f) == 4;
                         }));
    return {size, format};
}

// Each trial's code length on the quick sample, its cost until the full look.
// Each is its own; a run codes with a coder of its own.
void codeQuickly(const std::uint8_t* a, const std::vector<Block>& quickSample, std::vector<Trial>& trials) {
    forEachChunk(static_cast<std::int64_t>(trials.size()), kTrialsARun, [&](std::int64_t first, std::int64_t end) {
        Coder coder;
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            Trial& t = trials[i];
            t.cost = codeLength(a, quickSample, t.format, t.width, t.stride, t.phase, coder).bitsPerByte;
        }
    });
}

// The trials worth a full look, shortest first: the 128 shortest and every
// hinted one.
std::vector<Trial> finalistsOf(std::vector<Trial>& trials, const RawNameHints& hints) {
    std::stable_sort(trials.begin(), trials.end(), [](const Trial& x, const Trial& y) { return x.cost < y.cost; });
    std::vector<Trial> finalists;
    // The shortest of each pixel size go on too: a flat picture codes shortest
    // in narrow pixels at any stride.
    // So do the shortest two of each other pixel size at the strides of the
    // shortest readings: a flat margin codes as short in any pixel size.
    std::array<std::size_t, 5> ofPixelSize{};
    std::set<std::size_t> leadingStrides;
    for (std::size_t i = 0; i < std::min(trials.size(), kLeadingStrides); ++i) leadingStrides.insert(trials[i].stride);
    std::map<std::pair<std::size_t, int>, int> atLeadingStride;
    for (std::size_t i = 0; i < trials.size(); ++i) {
        const auto [size, format] = namedBy(hints, trials[i]);
        const int bpp = rawBytesPerPixel(trials[i].format);
        const std::size_t rank = ofPixelSize[static_cast<std::size_t>(bpp)]++;
        const bool sibling = leadingStrides.count(trials[i].stride) && atLeadingStride[{trials[i].stride, bpp}]++ < 2;
        if (i < kFinalists || rank < kFinalistsOfPixelSize || sibling || size || format)
            finalists.push_back(trials[i]);
    }
    return finalists;
}

// The column sums of each finalist's reading and of the strides a byte
// off: padding that is no whole number of pixels leaves a reading a byte
// off out of step with them. (A byte's drift a row mixes every period's
// columns alike; longer drifts would keep some periods' columns and not
// others.) Each is worked out once, by a run of its own.
struct PeriodTable {
    std::vector<ColumnsKey> keys; // sorted, each once
    std::vector<PeriodSums> sums; // of each key
};

std::vector<ColumnsKey> periodReadingsOf(const Trial& t, std::size_t length) {
    const std::size_t rowBytes = t.width * static_cast<std::size_t>(rawBytesPerPixel(t.format));
    std::vector<ColumnsKey> keys = {{t.stride, t.phase, rowBytes}};
    for (const std::size_t other : {t.stride - 1, t.stride + 1})
        if (other >= 8 && other <= length / 2) keys.push_back({other, length % other, std::min(rowBytes, other)});
    return keys;
}

PeriodTable periodTableOf(const std::uint8_t* a, std::size_t length, const std::vector<Trial>& finalists) {
    PeriodTable table;
    for (const Trial& t : finalists)
        for (const ColumnsKey& key : periodReadingsOf(t, length)) table.keys.push_back(key);
    std::sort(table.keys.begin(), table.keys.end());
    table.keys.erase(std::unique(table.keys.begin(), table.keys.end()), table.keys.end());
    table.sums.resize(table.keys.size());
    forEachChunk(static_cast<std::int64_t>(table.keys.size()), 8, [&](std::int64_t first, std::int64_t end) {
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            const auto [stride, phase, rowBytes] = table.keys[i];
            table.sums[i] = columnSums(a, length, rowBytes, stride, phase);
        }
    });
    return table;
}

// The strongest foreign period of a finalist's reading and the strides a byte off.
double foreignPeriodOf(const PeriodTable& table, const Trial& t, std::size_t length, std::size_t bpp) {
    double period = 1;
    for (const ColumnsKey& key : periodReadingsOf(t, length))
        period = std::max(period, foreignPeriod(table.sums[static_cast<std::size_t>(
                                                    std::lower_bound(table.keys.begin(), table.keys.end(), key) - table.keys.begin())],
                                                bpp));
    return period;
}

// What every finalist's full look reads.
struct FullLook {
    const std::uint8_t* a;
    std::size_t length;
    const RawNameHints& hints;
    const Scan& scan;
    std::vector<Block> sample;
    double interleaved;
    PeriodTable periods;
};

// A finalist's code length on the full sample, its alpha's lane, its
// evidence and its cost.
void weighFinalist(const FullLook& look, Coder& coder, Trial& t) {
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(t.format));
    const CodeLength c = codeLength(look.a, look.sample, t.format, t.width, t.stride, t.phase, coder);
    t.bitsPerByte = c.bitsPerByte;
    if (bpp == 4) placeAlpha(look.a, look.length, c, look.hints.formats, t);
    const double period = foreignPeriodOf(look.periods, t, look.length, bpp);
    weighEvidence(look.a, look.length, look.scan, c, look.interleaved, period, t);
    t.cost = 0;
    for (std::size_t k = 0; k < kEvidenceCount; ++k) t.cost += kEvidenceWeights[k] * t.evidence[k];
    const auto [size, format] = namedBy(look.hints, t);
    t.nameHint = size || format;
    if (size) t.cost -= 2.0;
    if (format) t.cost -= 2.0;
}

// Each finalist in its own order of red and blue and, where the two may trade
// places, in the other. Red and blue trade places without changing any cost:
// each order takes its chance from the evidence (or the name gives it), and
// the two scores stand in the odds of the two orders.
std::vector<Trial> inBothOrders(const std::uint8_t* a, std::size_t length, const RawNameHints& hints,
                                const std::vector<Trial>& finalists) {
    std::vector<RedBlueEvidence> orderEvidence(finalists.size());
    forEachChunk(static_cast<std::int64_t>(finalists.size()), kTrialsARun, [&](std::int64_t first, std::int64_t end) {
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            const Trial& t = finalists[i];
            if (std::any_of(kRedBlueSwaps.begin(), kRedBlueSwaps.end(), [&](const Swap& s) { return s.from == t.format; }))
                orderEvidence[i] = redBlueEvidence(a, length, t.format, t.width, t.stride, t.phase);
        }
    });
    std::vector<Trial> all;
    for (std::size_t i = 0; i < finalists.size(); ++i) {
        const Trial& t = finalists[i];
        all.push_back(t);
        for (const Swap& s : kRedBlueSwaps) {
            if (s.from != t.format) continue;
            Trial other = t;
            other.format = s.to;
            const bool named = std::find(hints.formats.begin(), hints.formats.end(), s.to) != hints.formats.end();
            const bool namedFrom = std::find(hints.formats.begin(), hints.formats.end(), s.from) != hints.formats.end();
            if (named != namedFrom) {
                (named ? all.back() : other).cost += 0.1;
            } else {
                const double own = std::clamp(ownOrderChance(orderEvidence[i]), kLeastOrderChance, 1 - kLeastOrderChance);
                // The likelier order keeps the reading's cost, so that the order
                // never moves a reading past another; the other pays the odds.
                const double likelier = std::max(own, 1 - own);
                all.back().cost -= kScoreTemperature * std::log(own / likelier);
                other.cost -= kScoreTemperature * std::log((1 - own) / likelier);
                all.back().orderUncertain = other.orderUncertain = std::abs(own - 0.5) < kOrderUncertainWithin;
            }
            all.push_back(other);
        }
    }
    return all;
}

// The reason a candidate gives: what its reading shows, in a few words.
std::string readingReason(const Trial& t, std::int64_t offset, std::size_t row, bool rowsContinue, std::int64_t shownHeight,
                          std::int64_t height) {
    std::vector<std::string> reasons;
    if (t.nameHint) reasons.push_back("name hint");
    if (rowsContinue) reasons.push_back("rows continue");
    if (offset > 0) reasons.push_back("header of " + std::to_string(offset) + " bytes");
    if (t.stride > row) reasons.push_back("rows padded by " + std::to_string(t.stride - row) + " bytes");
    if (t.orderUncertain) reasons.push_back(kRedBlueOrderUncertain);
    if (t.alphaConstant)
        reasons.push_back(t.format == RawFormat::Rgbx32 || t.format == RawFormat::Bgrx32 || t.format == RawFormat::Xrgb32 ||
                                  t.format == RawFormat::Xbgr32
                              ? "spare byte constant"
                              : "alpha constant");
    if (reasons.empty()) reasons.push_back("shortest code");
    if (shownHeight < height) reasons.push_back("the picture shown stops at " + std::to_string(shownHeight) + " rows");
    std::string reason;
    for (const std::string& r : reasons) reason += (reason.empty() ? "" : ", ") + r;
    return reason;
}

// The list of candidates as the readings, cheapest first, fill it: each at
// its offset, once, with the weight of its cost against the cheapest.
struct CandidateListing {
    const std::uint8_t* a;
    std::size_t length;
    const Scan& scan;
    const std::vector<Trial>& all;
    std::size_t top;
    double best = all.front().cost;
    double meanVertical = 0;
    std::vector<RawCandidate> result;
    std::vector<double> weights;
    double alternativeWeights = 0; // of the readings listed a second time, through the zero rows
    std::set<std::tuple<int, std::size_t, std::size_t, std::int64_t>> seen;
    std::vector<std::int64_t> offsets = std::vector<std::int64_t>(all.size(), -1);
    std::size_t offsetsKnown = 0;

    CandidateListing(const std::uint8_t* bytes, std::size_t size, const Scan& widthScan, const std::vector<Trial>& readings, int places)
        : a(bytes), length(size), scan(widthScan), all(readings), top(static_cast<std::size_t>(places)) {
        for (std::size_t r = kFinderMinWidth; r <= scan.maxStride; ++r) meanVertical += scan.vertical[r];
        meanVertical /= static_cast<double>(scan.maxStride - kFinderMinWidth + 1);
    }

    // The offsets of the readings the list may still take, a batch as long as
    // the places left at a time, each found by a run of its own.
    std::int64_t offsetOf(std::size_t i) {
        if (i >= offsetsKnown) {
            const std::size_t batchEnd = std::min(all.size(), i + top - result.size());
            forEachChunk(static_cast<std::int64_t>(batchEnd - i), 1, [&](std::int64_t first, std::int64_t end) {
                for (std::size_t k = i + static_cast<std::size_t>(first); k < i + static_cast<std::size_t>(end); ++k) {
                    const Trial& t = all[k];
                    offsets[k] = t.hintedOffset >= 0 ? t.hintedOffset
                                                     : static_cast<std::int64_t>(t.phase + headerRows(a, length, t.format, t.width, t.stride, t.phase) * t.stride);
                }
            });
            offsetsKnown = batchEnd;
        }
        return offsets[i];
    }

    // Lists reading `t` at `offset`, unless its rows leave the file, the
    // picture it shows is no layout, or the list holds it already.
    bool add(const Trial& t, std::int64_t offset, double extraCost) {
        const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(t.format));
        const std::size_t row = t.width * bpp;
        RawCandidate c;
        c.layout.format = t.format;
        c.layout.width = static_cast<std::int64_t>(t.width);
        c.layout.stride = static_cast<std::int64_t>(t.stride);
        c.layout.offset = offset;
        if (static_cast<std::size_t>(offset) + row > length) return false;
        c.layout.height = static_cast<std::int64_t>((length - static_cast<std::size_t>(offset) - row) / t.stride + 1);
        // A dump taller than a picture can be is listed; the picture shown is its first rows.
        const RawLayout shown = rawLayoutShown(c.layout);
        if (!rawLayoutProblem(shown, length).empty()) return false;
        if (!seen.insert({static_cast<int>(t.format), t.width, t.stride, offset}).second) return false;
        c.bitsPerByte = t.bitsPerByte;
        c.nameHint = t.nameHint;
        const double vertical = scan.vertical[std::min(t.stride, scan.maxStride)];
        c.reason = readingReason(t, offset, row, vertical < 0.75 * meanVertical, shown.height, c.layout.height);
        const double weight = std::exp(-(t.cost + extraCost - best) / kScoreTemperature);
        weights.push_back(weight);
        result.push_back(std::move(c));
        return true;
    }

    // Lists the i-th reading. Where a header's zeros end and a picture's
    // black begins the bytes do not tell, but a picture on black is as black
    // below as above: zero rows above a last row that shows something are
    // more likely the header's. Both readings come first, the likelier ahead.
    void take(std::size_t i) {
        const Trial& t = all[i];
        const std::int64_t offset = offsetOf(i);
        const std::int64_t throughZeros = t.hintedOffset >= 0 ? -1 : endOfZeroRows(a, length, t.stride, offset);
        if (throughZeros <= offset) {
            add(t, offset, 0);
            return;
        }
        const bool zerosAreHeader = std::any_of(a + length - t.stride, a + length, kNonZero);
        const std::int64_t likelier = zerosAreHeader ? throughZeros : offset, other = zerosAreHeader ? offset : throughZeros;
        if (!add(t, likelier, 0) || result.size() == top) return;
        if (add(t, other, kThroughZerosCost)) alternativeWeights += weights.back();
    }
};

// The listed candidates' scores: each weight's share of all the readings'
// weights, calibrated. A reading and its red/blue twin show one picture's
// rows: the pair takes the calibrated chance of both raw scores together,
// shared in their odds, so the map's steps do not part two orders the
// evidence hardly tells apart.
void scoreListed(CandidateListing& listing) {
    double weightSum = 0;
    weightSum += listing.alternativeWeights;
    for (const Trial& t : listing.all) weightSum += std::exp(-(t.cost - listing.best) / kScoreTemperature);
    std::vector<RawCandidate>& result = listing.result;
    const std::vector<double>& weights = listing.weights;
    const auto twins = [](const RawCandidate& x, const RawCandidate& y) {
        return x.layout.width == y.layout.width && x.layout.stride == y.layout.stride && x.layout.offset == y.layout.offset &&
               redBlueCounterpart(x.layout.format) == y.layout.format;
    };
    std::vector<bool> scored(result.size(), false);
    std::vector<bool> first(result.size(), false); // the first reading and its twin
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (scored[i]) continue;
        std::size_t twin = i;
        for (std::size_t j = i + 1; j < result.size() && twin == i; ++j)
            if (!scored[j] && twins(result[i], result[j])) twin = j;
        const double own = weights[i] / weightSum, other = twin == i ? 0 : weights[twin] / weightSum;
        const double pair = calibratedScore(own + other);
        result[i].score = pair * own / (own + other);
        scored[i] = true;
        if (twin != i) result[twin].score = pair * other / (own + other), scored[twin] = true;
        if (i == 0) first[0] = first[twin] = true;
    }
    // A map that lifts low scores could make them add up to more than 1: the
    // rest give way, so that the first reading's chance is the same however
    // many are listed.
    double head = 0, rest = 0;
    for (std::size_t i = 0; i < result.size(); ++i) (first[i] ? head : rest) += result[i].score;
    if (head + rest > 1 && rest > 0) {
        const double room = std::max(0.0, 1 - head) / rest;
        for (std::size_t i = 0; i < result.size(); ++i)
            if (!first[i]) result[i].score *= room;
    }
    if (head > 1)
        for (std::size_t i = 0; i < result.size(); ++i)
            if (first[i]) result[i].score /= head;
}

} // namespace

std::vector<Trial> scoredFinalists(const std::uint8_t* a, std::size_t length, const RawNameHints& hints, const Scan& scan) {
    std::vector<Trial> trials = readingsToTry(a, length, hints, scan);
    const std::vector<Block> sample = fullSampleOf(a, length);
    const std::vector<Block> quickSample = quickSampleOf(a, length);
    const double interleaved = interleavedChannels(a, sample);
    if (trials.empty()) return {};
    codeQuickly(a, quickSample, trials);
    std::vector<Trial> finalists = finalistsOf(trials, hints);
    const FullLook look{a, length, hints, scan, sample, interleaved, periodTableOf(a, length, finalists)};
    // The full pass: each finalist's cost and evidence are its own.
    forEachChunk(static_cast<std::int64_t>(finalists.size()), kTrialsARun, [&](std::int64_t first, std::int64_t end) {
        Coder coder;
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) weighFinalist(look, coder, finalists[i]);
    });
    return finalists;
}

std::vector<RawCandidate> rankedByContent(const std::uint8_t* a, std::size_t length, std::string_view fileName, int top) {
    const RawNameHints hints = rawNameHints(fileName);
    const Scan scan = scanStrides(a, length, vectorSums());
    const std::vector<Trial> finalists = scoredFinalists(a, length, hints, scan);
    if (finalists.empty()) return {};
    std::vector<Trial> all = inBothOrders(a, length, hints, finalists);
    std::stable_sort(all.begin(), all.end(), [](const Trial& x, const Trial& y) { return x.cost < y.cost; });
    CandidateListing listing(a, length, scan, all, top);
    for (std::size_t i = 0; i < all.size() && listing.result.size() < listing.top; ++i) listing.take(i);
    scoreListed(listing);
    return std::move(listing.result);
}

} // namespace quorvel::rawfinder_detail
