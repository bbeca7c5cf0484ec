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

// What the less likely of two readings pays that differ only in whether the
// header takes the black rows after it.
constexpr double kThroughZerosCost = 0.01;

// Trials given the full look: the shortest, and the shortest of each pixel size.
constexpr std::size_t kFinalists = 128;
constexpr std::size_t kFinalistsOfPixelSize = 16;
constexpr std::size_t kLeadingStrides = 32;

} // namespace

std::vector<Trial> scoredFinalists(const std::uint8_t* a, std::size_t length, const RawNameHints& hints, const Scan& scan) {

    std::vector<Trial> trials = readingsToTry(a, length, hints, scan);
    const std::vector<Block> sample = fullSampleOf(a, length);
    const std::vector<Block> quickSample = quickSampleOf(a, length);
    const double interleaved = interleavedChannels(a, sample);
    if (trials.empty()) return {};
    // Each trial's code length is its own; a run codes with a coder of its own.
    forEachChunk(static_cast<std::int64_t>(trials.size()), kTrialsARun, [&](std::int64_t first, std::int64_t end) {
        Coder coder;
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            Trial& t = trials[i];
            t.cost = codeLength(a, quickSample, t.format, t.width, t.stride, t.phase, coder).bitsPerByte;
        }
    });

    // The hinted trials always go on to the full sample.
    const auto hinted = [&](const Trial& t) {
        const bool size = hints.width && static_cast<std::size_t>(*hints.width) == t.width &&
                          (!hints.height || t.hintedOffset >= 0);
        const bool format = std::find(hints.formats.begin(), hints.formats.end(), t.format) != hints.formats.end() ||
                            std::any_of(kRedBlueSwaps.begin(), kRedBlueSwaps.end(), [&](const Swap& s) {
                                return s.from == t.format &&
                                       std::find(hints.formats.begin(), hints.formats.end(), s.to) != hints.formats.end();
                            }) ||
                            (t.format == RawFormat::Rgba32 && std::any_of(hints.formats.begin(), hints.formats.end(), [](RawFormat f) {
                                 return rawBytesPerPixel(f) == 4;
                             }));
        return std::pair<bool, bool>{size, format};
    };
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
        const auto [size, format] = hinted(trials[i]);
        const int bpp = rawBytesPerPixel(trials[i].format);
        const std::size_t rank = ofPixelSize[static_cast<std::size_t>(bpp)]++;
        const bool sibling = leadingStrides.count(trials[i].stride) && atLeadingStride[{trials[i].stride, bpp}]++ < 2;
        if (i < kFinalists || rank < kFinalistsOfPixelSize || sibling || size || format)
            finalists.push_back(trials[i]);
    }
    // The column sums of each finalist's reading and of the strides a byte
    // off: padding that is no whole number of pixels leaves a reading a byte
    // off out of step with them. (A byte's drift a row mixes every period's
    // columns alike; longer drifts would keep some periods' columns and not
    // others.) Each is worked out once, by a run of its own.
    const auto periodReadings = [&](const Trial& t) {
        const std::size_t rowBytes = t.width * static_cast<std::size_t>(rawBytesPerPixel(t.format));
        std::vector<ColumnsKey> keys = {{t.stride, t.phase, rowBytes}};
        for (const std::size_t other : {t.stride - 1, t.stride + 1})
            if (other >= 8 && other <= length / 2) keys.push_back({other, length % other, std::min(rowBytes, other)});
        return keys;
    };
    std::vector<ColumnsKey> periodKeys;
    for (const Trial& t : finalists)
        for (const ColumnsKey& key : periodReadings(t)) periodKeys.push_back(key);
    std::sort(periodKeys.begin(), periodKeys.end());
    periodKeys.erase(std::unique(periodKeys.begin(), periodKeys.end()), periodKeys.end());
    std::vector<PeriodSums> periodSums(periodKeys.size());
    forEachChunk(static_cast<std::int64_t>(periodKeys.size()), 8, [&](std::int64_t first, std::int64_t end) {
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            const auto [stride, phase, rowBytes] = periodKeys[i];
            periodSums[i] = columnSums(a, length, rowBytes, stride, phase);
        }
    });
    // The full pass: each finalist's cost and evidence are its own.
    forEachChunk(static_cast<std::int64_t>(finalists.size()), kTrialsARun, [&](std::int64_t first, std::int64_t end) {
        Coder coder;
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
            Trial& t = finalists[i];
            const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(t.format));
            const CodeLength c = codeLength(a, sample, t.format, t.width, t.stride, t.phase, coder);
            t.bitsPerByte = c.bitsPerByte;
            if (bpp == 4) {
                // Alpha sits in the most constant byte lane: first or last. It
                // is placed before the evidence, which tells black by colour.
                const auto& same = c.laneSameAsLeft;
                const bool first = same[0] > same[3];
                if (first) t.format = RawFormat::Argb32;
                t.alphaConstant = std::max(same[0], same[3]) > 0.9;
                // A steady byte that is not opaque alpha is a spare one.
                if (spareByte(a, length, t.width, t.stride, t.phase, first ? 0 : 3, t.alphaConstant, hints.formats))
                    t.format = first ? RawFormat::Xrgb32 : RawFormat::Rgbx32;
            }
            // Rows that begin at the picture's edge, where the readings one pixel
            // narrower or wider (sheared ones) begin inside it.
            // A reading that takes zero padding for pixels sees an edge in it.
            const double edge = t.paddingInside ? 1.0 : edgeEvidence(a, length, t.format, t.width, t.stride, t.phase);
            double sheared = 1;
            for (const std::size_t other : {t.stride - bpp, t.stride + bpp})
                if (other / bpp >= 2 && other <= length / 2) {
                    const double e = edgeEvidence(a, length, t.format, t.width + other / bpp - t.stride / bpp, other, length % other);
                    // A neighbour that cannot tell leaves nothing to compare with.
                    sheared = std::max(sheared, e == 0 ? edge : e);
                }
            // Margins hold still down a reading's columns and slide across a
            // sheared one's.
            double steadyBonus = 0;
            if (const double steady = steadyColumnShare(a, length, t.format, t.width, t.stride, t.phase); steady >= kSteadyColumnsLeast) {
                // Every drift from a byte to a pixel a row, so that narrow pixels,
                // whose sheared readings drift least, gain no less than wide ones.
                double slid = 0;
                for (std::size_t d = 1; d <= bpp; ++d)
                    for (const std::size_t other : {t.stride - d, t.stride + d})
                        if (other >= 2 * bpp && other <= length / 2)
                            slid = std::max(slid, steadyColumnShare(a, length, t.format, std::min(t.width, other / bpp), other, length % other));
                if (steady > 2 * slid) steadyBonus = 1;
            }
            // Two or three rows side by side show a row start inside the reading.
            double inner = 1;
            for (const std::size_t parts : {2u, 3u})
                if (t.stride % (parts * bpp) == 0) inner = std::max(inner, edgeEvidence(a, length, t.format, t.width, t.stride, t.phase, parts));
            // One column can cross an edge of the picture: only a row start about
            // as clear as the reading's own counts.
            // Rows side by side also show in the width scan: bytes a part of the
            // stride apart, one row apart in truth, differ less than bytes a
            // whole stride apart, which a part of the picture's width apart do not.
            double sideBySide = 0;
            for (const std::size_t parts : {2u, 3u, 4u})
                if (t.stride % parts == 0 && t.stride <= scan.maxStride && t.stride / parts >= kFinderMinWidth * bpp &&
                    scan.vertical[t.stride / parts] < kSideBySideRatio * scan.vertical[t.stride])
                    sideBySide = 1;
            // The width scan reads more rows than the code length: a stride at
            // the bottom of its valley there is surer than a neighbour on its side.
            // Its lead counts over the strides a byte away too, so that at one
            // stride wider pixels gain no more than narrow ones.
            double valleyBottom = 0;
            if (t.stride > bpp && t.stride + bpp <= scan.maxStride) {
                const double around = std::min({scan.vertical[t.stride - bpp], scan.vertical[t.stride + bpp],
                                                scan.vertical[t.stride - 1], scan.vertical[t.stride + 1]});
                valleyBottom = std::clamp(std::log2((around + 0.01) / (scan.vertical[t.stride] + 0.01)), 0.0, 0.5);
            }
            // A broad valley, as a strip's, has its floor a few pixels either
            // side of the true stride and climbs away from it.
            double valleySide = 0;
            const auto sideOf = [&](const std::vector<double>& v, std::size_t highest, double floor) {
                const std::size_t reach = t.stride / kValleySideReach / bpp * bpp;
                double lowest = v[t.stride];
                for (std::size_t r = t.stride - reach; r <= std::min(t.stride + reach, highest); r += bpp) lowest = std::min(lowest, v[r]);
                return std::clamp(std::log2((v[t.stride] + floor) / (lowest + floor)), 0.0, kValleySideMost);
            };
            if (t.stride <= scan.maxStride) {
                valleySide = sideOf(scan.vertical, scan.maxStride, 0.01);
                // 16-bit grey keeps its noise in the low byte, which fills the
                // scan of all bytes: the smoothest byte lane's scan (its top
                // byte's) shows the valley.
                const std::size_t laneHighest = std::min(scan.maxStride, static_cast<std::size_t>(kFinderMaxWidth) * bpp);
                if ((t.format == RawFormat::Gray16le || t.format == RawFormat::Gray16be) && t.stride % bpp == 0 &&
                    t.stride <= laneHighest && !scan.laneVertical[bpp].empty())
                    valleySide = std::max(valleySide, sideOf(scan.laneVertical[bpp], laneHighest, 0.001));
            }
            using E = Evidence;
            auto& f = t.evidence;
            f[E::BitsPerByte] = c.bitsPerByte;
            f[E::PixelBytes] = static_cast<double>(bpp);
            f[E::EdgeLead] = std::clamp(std::log2(edge / sheared), 0.0, 2.0);
            f[E::ValleyBottom] = valleyBottom;
            f[E::InnerRowStart] = inner > 0.6 * edge ? std::clamp(std::log2(inner), 0.0, 2.0) : 0.0;
            f[E::PaddingExplained] = t.paddingExplained;
            f[E::PaddingElsewhere] = t.paddingElsewhere;
            f[E::SplitsPixel] = t.splitsPixel;
            f[E::SideBySide] = sideBySide > 0;
            f[E::SteadyColumns] = steadyBonus > 0;
            f[E::ValleySide] = valleySide;
            // 16-bit samples keep their noise in the low byte: a top byte that
            // costs more than a low byte which varies is the wrong way round.
            if (t.format == RawFormat::Gray16le || t.format == RawFormat::Gray16be) {
                const double lowSameAsLeft = c.laneSameAsLeft[t.format == RawFormat::Gray16le ? 0 : 1];
                f[E::NoisyTopByte] = lowSameAsLeft < 0.98 && c.laneBits[0] > c.laneBits[1];
                f[E::NeighbourBytes] = neighbourByteShare(a, length, t.width, t.stride, t.phase) > 0.25;
            }
            // A 16-bit grey picture widened from 8 bits repeats each byte: read
            // as one-byte grey, every pair of columns is alike.
            const double doubled = doubledByteShare(a, length, t.width * bpp, t.stride, t.phase);
            if (t.format == RawFormat::Gray8) f[E::DoubledAsGray8] = doubled > 0.97 && t.width % 2 == 0;
            if (t.format == RawFormat::Gray16le || t.format == RawFormat::Gray16be) f[E::DoubledAsGray16] = doubled > 0.97;
            if (t.format == RawFormat::Gray8) f[E::Interleaved] = interleaved;
            double period = 1;
            for (const ColumnsKey& key : periodReadings(t))
                period = std::max(period, foreignPeriod(periodSums[static_cast<std::size_t>(
                                                            std::lower_bound(periodKeys.begin(), periodKeys.end(), key) - periodKeys.begin())],
                                                        bpp));
            f[E::ForeignPeriod] = std::clamp(std::log2(period / kForeignPeriodFloor), 0.0, 1.0);
            if (bpp == 2 && t.format != RawFormat::Gray16le && t.format != RawFormat::Gray16be)
                f[E::GreyColour] = greyShare(a, length, t.format, t.width, t.stride, t.phase) > 0.95;
            if (bpp == 4) f[E::NoSteadyLane] = !t.alphaConstant;
            f[E::FewRows] = std::clamp(std::log2(kFewRows / static_cast<double>((length - t.phase) / t.stride)), 0.0, 2.0);
            f[E::ConstantPadding] = t.paddingConstant;
            f[E::PaddingLikeRow] = t.paddingLikeRow;
            const double rowsOfFile = static_cast<double>((length - t.phase) / t.stride), width = static_cast<double>(t.width);
            f[E::TallPicture] = std::clamp(std::log2(rowsOfFile / width) - 2, 0.0, 8.0);
            f[E::HeaderIsPicture] = headerCarriesOnPicture(a, length, t.stride, t.phase);
            f[E::WidePicture] = std::clamp(std::log2(width / rowsOfFile) - 2, 0.0, 8.0);
            t.cost = 0;
            for (std::size_t k = 0; k < kEvidenceCount; ++k) t.cost += kEvidenceWeights[k] * f[k];
            const auto [size, format] = hinted(t);
            t.nameHint = size || format;
            if (size) t.cost -= 2.0;
            if (format) t.cost -= 2.0;
        }
    });
    return finalists;
}

std::vector<RawCandidate> rankedByContent(const std::uint8_t* a, std::size_t length, std::string_view fileName, int top) {
    const RawNameHints hints = rawNameHints(fileName);
    const Scan scan = scanStrides(a, length, vectorSums());
    std::vector<Trial> finalists = scoredFinalists(a, length, hints, scan);
    if (finalists.empty()) return {};

    // Red and blue trade places without changing any cost: each order takes
    // its chance from the evidence (or the name gives it), and the two scores
    // stand in the odds of the two orders.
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
    std::stable_sort(all.begin(), all.end(), [](const Trial& x, const Trial& y) { return x.cost < y.cost; });

    std::vector<RawCandidate> result;
    std::set<std::tuple<int, std::size_t, std::size_t, std::int64_t>> seen;
    const double best = all.front().cost;
    double weightSum = 0;
    std::vector<double> weights;
    double meanVertical = 0;
    for (std::size_t r = kFinderMinWidth; r <= scan.maxStride; ++r) meanVertical += scan.vertical[r];
    meanVertical /= static_cast<double>(scan.maxStride - kFinderMinWidth + 1);
    // The offsets of the readings the list may still take, a batch as long as
    // the places left at a time, each found by a run of its own.
    std::vector<std::int64_t> offsets(all.size(), -1);
    std::size_t offsetsKnown = 0;
    const auto offsetOf = [&](std::size_t i) {
        if (i >= offsetsKnown) {
            const std::size_t batchEnd = std::min(all.size(), i + static_cast<std::size_t>(top) - result.size());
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
    };
    double alternativeWeights = 0;
    const auto add = [&](const Trial& t, std::int64_t offset, double extraCost) {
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
        std::vector<std::string> reasons;
        if (t.nameHint) reasons.push_back("name hint");
        const double vertical = scan.vertical[std::min(t.stride, scan.maxStride)];
        if (vertical < 0.75 * meanVertical) reasons.push_back("rows continue");
        if (offset > 0) reasons.push_back("header of " + std::to_string(offset) + " bytes");
        if (t.stride > row) reasons.push_back("rows padded by " + std::to_string(t.stride - row) + " bytes");
        if (t.orderUncertain) reasons.push_back("red/blue order uncertain");
        if (t.alphaConstant)
            reasons.push_back(t.format == RawFormat::Rgbx32 || t.format == RawFormat::Bgrx32 || t.format == RawFormat::Xrgb32 ||
                                      t.format == RawFormat::Xbgr32
                                  ? "spare byte constant"
                                  : "alpha constant");
        if (reasons.empty()) reasons.push_back("shortest code");
        if (shown.height < c.layout.height)
            reasons.push_back("the picture shown stops at " + std::to_string(shown.height) + " rows");
        for (const std::string& r : reasons) c.reason += (c.reason.empty() ? "" : ", ") + r;
        const double weight = std::exp(-(t.cost + extraCost - best) / kScoreTemperature);
        weights.push_back(weight);
        result.push_back(std::move(c));
        return true;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (static_cast<int>(result.size()) == top) break;
        const Trial& t = all[i];
        const std::int64_t offset = offsetOf(i);
        // Where a header's zeros end and a picture's black begins the bytes do
        // not tell, but a picture on black is as black below as above: zero
        // rows above a last row that shows something are more likely the
        // header's. Both readings come first, the likelier ahead.
        const std::int64_t throughZeros = t.hintedOffset >= 0 ? -1 : endOfZeroRows(a, length, t.stride, offset);
        if (throughZeros <= offset) {
            add(t, offset, 0);
            continue;
        }
        const bool zerosAreHeader = std::any_of(a + length - t.stride, a + length, kNonZero);
        const std::int64_t likelier = zerosAreHeader ? throughZeros : offset, other = zerosAreHeader ? offset : throughZeros;
        if (!add(t, likelier, 0) || static_cast<int>(result.size()) == top) continue;
        if (add(t, other, kThroughZerosCost)) alternativeWeights += weights.back();
    }
    weightSum += alternativeWeights;
    for (const Trial& t : all) weightSum += std::exp(-(t.cost - best) / kScoreTemperature);
    // A reading and its red/blue twin show one picture's rows: the pair takes
    // the calibrated chance of both raw scores together, shared in their odds,
    // so the map's steps do not part two orders the evidence hardly tells apart.
    const auto twins = [](const RawCandidate& x, const RawCandidate& y) {
        return x.layout.width == y.layout.width && x.layout.stride == y.layout.stride && x.layout.offset == y.layout.offset &&
               std::any_of(kRedBlueSwaps.begin(), kRedBlueSwaps.end(),
                           [&](const Swap& s) { return s.from == x.layout.format && s.to == y.layout.format; });
    };
    std::vector<bool> scored(result.size(), false);
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (scored[i]) continue;
        std::size_t twin = i;
        for (std::size_t j = i + 1; j < result.size() && twin == i; ++j)
            if (!scored[j] && (twins(result[i], result[j]) || twins(result[j], result[i]))) twin = j;
        const double own = weights[i] / weightSum, other = twin == i ? 0 : weights[twin] / weightSum;
        const double pair = calibratedScore(own + other);
        result[i].score = pair * own / (own + other);
        scored[i] = true;
        if (twin != i) result[twin].score = pair * other / (own + other), scored[twin] = true;
    }
    // A map that lifts low scores could make them add up to more than 1.
    double total = 0;
    for (const RawCandidate& c : result) total += c.score;
    if (total > 1)
        for (RawCandidate& c : result) c.score /= total;
    return result;
}

} // namespace quorvel::rawfinder_detail
