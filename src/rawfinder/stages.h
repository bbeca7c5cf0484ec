// The raw layout finder's stages and what they hand each other: sampling,
// width scans, code length, evidence, candidates and ranking. Internal to
// src/rawfinder/: the finder's callers include rawfinder/rawfinder.h.
#pragma once

#include "rawfinder/rawfinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

namespace quorvel::rawfinder_detail {

// ---- sampling (sampling.cpp) ----------------------------------------------

struct Block {
    std::size_t begin, end;
};

std::uint64_t sumAbsDiff(const std::uint8_t* a, const std::uint8_t* b, std::size_t n);
// Of four times `count` blocks spread over [from, length), the `count` whose
// bytes change most: flat background (a drawing's paper, a star field's
// black) says nothing about rows.
std::vector<Block> activeBlocks(const std::uint8_t* a, std::size_t from, std::size_t length, std::size_t count, std::size_t size);

// The tail blocks every reading codes, the same file bytes for all: the full
// sample and the quick one.
std::vector<Block> fullSampleOf(const std::uint8_t* a, std::size_t length);
std::vector<Block> quickSampleOf(const std::uint8_t* a, std::size_t length);

// ---- width scans (width_scans.cpp) ----------------------------------------

struct Scan {
    std::size_t maxStride = 0;
    std::vector<double> vertical;                 // mean |p - up| by stride in bytes
    std::array<std::vector<double>, 5> gradient;  // [bytes per pixel]: mean |(p - up) - (left - upleft)|
    // [bytes per pixel]: mean |p - up| of the smoothest byte lane, against that
    // lane's mean over all strides (16-bit samples keep noise in one byte).
    std::array<std::vector<double>, 5> laneVertical;
};

// The sums a width scan is made of.
struct AbsDiffSums {
    void (*bytes)(const std::uint8_t*, std::size_t, std::size_t, std::size_t, std::size_t, std::uint64_t*);
    void (*samples)(const std::int16_t*, std::size_t, std::size_t, std::size_t, std::size_t, std::uint64_t*);
};
// The plain sums, lag by lag: the reference the vector sums are held to.
const AbsDiffSums& plainSums();
// The vector sums of the instructions this processor has.
const AbsDiffSums& vectorSums();

// The width scans, their sums added by `add` (every stride's sums whole
// numbers, the same by any of them).
Scan scanStrides(const std::uint8_t* a, std::size_t length, const AbsDiffSums& add);

// The tail bytes, and how many of their largest jumps, that row starts are
// looked for in.
constexpr std::size_t kRowStartSpan = std::size_t{1} << 18;

// Strides at the bottom of their valleys in `cost` (checked every `step`
// bytes from `lowest` to `highest`): the `byValue` lowest and the `byDepth`
// deepest against their neighbours.
void valleyStrides(const std::vector<double>& cost, std::size_t lowest, std::size_t highest, std::size_t step,
                   std::size_t byValue, std::size_t byDepth, std::set<std::size_t>& out);

// Strides at which rows start: the jump from one row's right edge to the next
// row's left edge recurs every stride, and in a picture whose rows are
// smooth across (a strip, a picture stretched wide) those jumps are the
// largest byte changes there are, where the valleys of the width scans are
// too broad to place the stride to a pixel. The `count` lags most often found
// between the tail's largest jumps at `bpp` bytes, each against the mean jump
// of its byte lane (a 16-bit sample's noisy low byte jumps everywhere).
void rowStartStrides(const std::uint8_t* a, std::size_t length, std::size_t bpp, std::size_t maxStride, std::size_t count,
                     std::set<std::size_t>& out);

// Rows the row-start comb reads, from the file's end.
constexpr std::size_t kCombRows = 32;
// The most parts (rows side by side) a comb compares a stride's with.
constexpr std::size_t kCombMaxParts = 8;

// The jump from one `bpp`-byte pixel to the next, each byte against the mean
// jump of its lane, at the starts of the last rows of a stride, counted back
// from the file's end: the true stride puts every one at the picture's edge, a
// stride a byte off puts them at pixels inside its rows, so the comb is as
// sharp as the row starts are clear, however much larger the picture's own
// jumps elsewhere (a strip of texture, where the width scans' valleys are too
// broad to place the stride to a pixel).
struct RowStartComb {
    const std::uint8_t* a;
    std::size_t length, bpp;
    std::array<double, 4> perLaneMean{}; // 1 / (the lane's mean jump + 1)

    RowStartComb(const std::uint8_t* bytes, std::size_t size, std::size_t pixelBytes) : a(bytes), length(size), bpp(pixelBytes) {
        const std::size_t from = std::max(bpp, length - std::min<std::size_t>(length, kRowStartSpan));
        std::array<std::uint64_t, 4> sums{};
        for (std::size_t i = from; i < length; ++i) sums[i % bpp] += static_cast<std::uint64_t>(std::abs(int{a[i]} - int{a[i - bpp]}));
        for (std::size_t k = 0; k < 4; ++k)
            perLaneMean[k] = 1 / (static_cast<double>(sums[k]) * static_cast<double>(bpp) / static_cast<double>(std::max<std::size_t>(1, length - from)) + 1);
    }
    // The jump that a `share` of `rows` rows (at most kCombMaxParts * kCombRows) start
    // with at least: half of them, so that a few rows that meet a star or an
    // edge make no comb; two in three, so that every other row does not
    // either (a reading of half rows). 0 when the file holds too few rows of
    // `stride` for chance not to make a comb.
    double at(std::size_t stride, std::size_t rows = kCombRows, double share = 0.5) const {
        if (stride < bpp || rows > kCombMaxParts * kCombRows || length / stride < rows + 1) return 0;
        std::array<double, kCombMaxParts * kCombRows> jumps;
        for (std::size_t m = 1; m <= rows; ++m) {
            const std::size_t i = length - m * stride;
            double sum = 0;
            for (std::size_t k = 0; k < bpp; ++k) sum += std::abs(int{a[i + k]} - int{a[i + k - bpp]}) * perLaneMean[(i + k) % bpp];
            jumps[m - 1] = sum;
        }
        const auto rank = static_cast<std::size_t>(static_cast<double>(rows) * (1 - share));
        std::nth_element(jumps.begin(), jumps.begin() + static_cast<std::ptrdiff_t>(rank), jumps.begin() + static_cast<std::ptrdiff_t>(rows));
        return jumps[rank];
    }
};

// Strides whose rows begin with a jump: the `count` sharpest combs above
// their neighbours, a stride and its multiple counting once.
void rowStartComb(const RowStartComb& comb, std::size_t maxStride, std::size_t count, std::set<std::size_t>& out);

// ---- code length (code_length.cpp) ----------------------------------------

// left, up, gradient, each of those corrected by the previous lane's own
// error under it (channels of one pixel move together), up-right and the
// gradient along it (so that a diagonal texture favours no sheared reading).
constexpr int kPredictors = 8;
constexpr int kContexts = 8;
constexpr std::size_t kLogEntries = std::size_t{1} << 18;

// Adaptive codes of byte-sized symbols (counts start at one half): the bits
// of each symbol as it is seen, out of the `symbols` values it can take, then
// the symbol is counted.
struct AdaptiveCodes {
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> totals;

    void reset(std::size_t models) {
        counts.assign(models * 256, 0);
        totals.assign(models, 0);
    }
    float code(std::size_t model, int symbol, int symbols, const std::vector<float>& lg) {
        std::uint32_t& n = counts[model * 256 + static_cast<std::size_t>(symbol)];
        std::uint32_t& total = totals[model];
        const std::size_t whole = std::min<std::size_t>(2 * std::size_t{total} + static_cast<std::size_t>(symbols), kLogEntries - 1);
        const float bits = lg[whole] - lg[std::min<std::size_t>(2 * std::size_t{n} + 1, kLogEntries - 1)];
        ++n;
        ++total;
        return bits;
    }
};

using CodeLength = RawCodeLength;

struct Coder {
    AdaptiveCodes shared;  // models [predictor][context], all lanes
    AdaptiveCodes padding;              // models [repeats, change][context]
};

// The code length of the sample blocks read as `format`, `width` pixels a row
// every `stride` bytes from byte `phase`, pixel by pixel as the code is
// defined: the reference codeLength is tested against.
CodeLength codeLengthReference(const std::uint8_t* a, const std::vector<Block>& blocks, RawFormat format, std::size_t width,
                               std::size_t stride, std::size_t phase, Coder& coder);

// codeLengthReference through the shortcut of its format.
CodeLength codeLength(const std::uint8_t* a, const std::vector<Block>& blocks, RawFormat format, std::size_t width,
                      std::size_t stride, std::size_t phase, Coder& coder);

using CodeLengthFunction = CodeLength (*)(const std::uint8_t*, const std::vector<Block>&, RawFormat, std::size_t, std::size_t,
                                          std::size_t, Coder&);

// ---- evidence (evidence.cpp) ------------------------------------------------

// The evidence a reading is ranked by beyond its code length, each a figure
// of its own; a reading's cost is their sum under the weights fitted on the
// tuning corpus (weights.inc, made by scripts/fit_raw_finder.py).
struct Evidence {
    enum : std::size_t {
        BitsPerByte,      // the code length of the full sample
        PixelBytes,       // bytes a pixel
        EdgeLead,         // rows begin at the picture's edge more clearly than the sheared readings' (log2, up to 2)
        ValleyBottom,     // the stride's lead over its neighbours in the width scan (log2, up to 0.5)
        InnerRowStart,    // a row start a half or third into the row, as clear as the reading's own (log2, up to 2)
        PaddingExplained, // rows end in zero bytes exactly where this width puts the padding
        PaddingElsewhere, // another phase of this width finds zero padding, this one does not
        SplitsPixel,      // the zero padding begins inside the last pixel, in nine rows of ten
        SideBySide,       // bytes a half, third or quarter of the stride apart differ below 0.7 of those a stride apart
        SteadyColumns,    // columns hold still twice as often as those of the readings drifting up to a pixel a row
        ValleySide,       // how far up its valley's side the stride sits, within a 64th of it (log2, up to 0.5)
        NoisyTopByte,     // 16-bit grey whose top byte costs more than a low byte that varies
        NeighbourBytes,   // 16-bit grey whose two bytes are 1 to 4 apart in over a quarter of its pixels
        DoubledAsGray8,   // one-byte grey whose every pair of columns is alike: 16-bit grey widened from 8 bits
        DoubledAsGray16,  // 16-bit grey whose two bytes are alike in nearly every pixel
        Interleaved,      // one-byte grey over bytes that look like channels side by side (0 to 1)
        ForeignPeriod,    // the rows repeat a byte pattern the pixel holds no whole number of (0 to 1)
        GreyColour,       // a 16-bit colour reading whose pixels are nearly all grey
        NoSteadyLane,     // a 32-bit reading none of whose byte lanes holds still
        FewRows,          // halvings of the rows below 32 (up to 2)
        ConstantPadding,  // bytes after the row that hold still down the rows: padding, not pixels
        PaddingLikeRow,   // of those rows, the share whose last pixel is the padding's own bytes: a border, not padding
        TallPicture,      // halvings of the width below a quarter of the rows (up to 8): few pictures are that tall
        WidePicture,      // halvings of the rows below a quarter of the width (up to 8): strips
        LongZeroPadding,  // the zero padding this width explains is 16 bytes or more
        HeaderIsPicture,  // the bytes before the first row carry on the picture below them
        Count
    };
};
inline constexpr std::size_t kEvidenceCount = Evidence::Count;
inline constexpr std::array<const char*, kEvidenceCount> kEvidenceNames = {
    "BitsPerByte",   "PixelBytes",      "EdgeLead",       "ValleyBottom",   "InnerRowStart",   "PaddingExplained",
    "PaddingElsewhere", "SplitsPixel",  "SideBySide",     "SteadyColumns",  "ValleySide",      "NoisyTopByte",
    "NeighbourBytes", "DoubledAsGray8", "DoubledAsGray16", "Interleaved",   "ForeignPeriod",   "GreyColour",
    "NoSteadyLane",  "FewRows",         "ConstantPadding", "PaddingLikeRow", "TallPicture", "WidePicture",
    "LongZeroPadding", "HeaderIsPicture"};

// How far the bytes of `blocks` look like channels side by side, 0 to 1: a
// grey picture's bytes differ least from their neighbours, while 24- and
// 32-bit pixels put another channel next to each byte and the same channel
// three or four bytes on. Independent of the width, so one figure serves
// every one-byte reading.
double interleavedChannels(const std::uint8_t* a, const std::vector<Block>& blocks);

// Byte sums by position modulo 420 (every period of 2 to 7 divides it).
struct PeriodSums {
    static constexpr std::size_t kColumns = 420;
    std::array<double, kColumns> sums{};
    std::array<std::size_t, kColumns> counts{};
    void add(const std::uint8_t* p, std::size_t n, int ceiling) {
        for (std::size_t x = 0, j = 0; x < n; ++x, j = j + 1 == kColumns ? 0 : j + 1)
            sums[j] += std::min<int>(p[x], ceiling), ++counts[j];
    }
};

// How far the bytes repeat their level every 2, 3 or 4 bytes where a pixel of
// `bpp` bytes does not: the channels of a colour pixel keep levels of their
// own (a night sky's black is not the same black in every channel), a grey
// picture's columns do not. Each period's spread of the means, beyond what
// the periods it shares with the pixel explain, against the spread at
// periods prime to it; 1 or below when nothing stands out.
double foreignPeriod(const PeriodSums& s, std::size_t bpp);

// The sums of a reading's columns, over rows of the last half (a header may
// fill the first half).
PeriodSums columnSums(const std::uint8_t* a, std::size_t length, std::size_t rowBytes, std::size_t stride, std::size_t phase);

// A reading's stride, phase and bytes a row.
using ColumnsKey = std::tuple<std::size_t, std::size_t, std::size_t>;

// A reading that finds pixels where another phase of its width finds zero
// padding: its zero "pixels" at each row's end code as cheaply as padding
// does, and the next row's first pixels, which it takes for padding, nearly
// so: the cost leaves it little to tell, and zero bytes in every row where
// the other phase puts its padding are the surer sign (PaddingElsewhere).

// A reading the finder tries: a format, width, stride and phase, what its
// padding shows, and once weighed its evidence and cost.
struct Trial {
    RawFormat format;
    std::size_t width, stride, phase;
    double cost = 0;      // bits per byte, less the tie-break and the hints
    double bitsPerByte = 0;
    bool nameHint = false;
    bool alphaConstant = false;
    std::int64_t hintedOffset = -1;
    bool paddingExplained = false; // rows end in zero bytes exactly where this width puts the padding
    bool paddingInside = false;    // a narrower width reads the zero bytes at the rows' end as padding
    bool paddingElsewhere = false; // another phase of this width finds zero padding, this one does not
    bool splitsPixel = false;      // the zero padding begins inside the last pixel
    bool paddingConstant = false;  // the bytes after the row hold still down the rows
    bool orderUncertain = false;   // the evidence hardly tells red from blue
    double paddingLikeRow = 0;     // the share of rows whose last pixel is the still padding's bytes
    std::array<double, kEvidenceCount> evidence{};
};

inline constexpr auto kNonZero = [](std::uint8_t v) { return v != 0; };

// Whether the bytes after each row's `row` bytes, up to the next row, are
// zero in rows that show something: padding where this reading puts it.
bool paddingIsZero(const std::uint8_t* a, std::size_t length, std::size_t row, std::size_t stride, std::size_t phase);

// The fewest trailing zero bytes of a `stride`-byte row among rows that are
// not all zero: the row's padding, when there is any. Rows of black alone
// (above and below a disc on black) say nothing of it.
std::size_t zeroTail(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase);

// The longest run of byte columns, around the row's end and on into the
// next row's start, that are zero in every `stride`-byte row showing
// something: zero padding, wherever the rows begin (a file whose last row
// lacks its padding moves it to their start), and any black edge beside it.
// Its length is 0 when rows of two or three pictures' rows side by side
// repeat it a half or a third of the stride on, each with its padding.
std::size_t zeroPaddingRun(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase);

// How many bytes at the end of a `stride`-byte row hold the same value in
// every row spread over the file's second half, rows that differ elsewhere:
// padding, whatever its bytes (zeros, or what the writer's buffer held).
std::size_t constantTail(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase);

// How many bytes at the start of a `stride`-byte row from `phase` hold the
// same value in every row spread over the file's second half, rows that
// differ elsewhere: the padding of the row before, when the file's last row
// lacks its padding and `phase` is that many bytes before the rows' starts.
std::size_t constantHead(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase);

// Whether the bytes [row, stride) of every row spread over the file's second
// half hold the same values, rows that differ before them.
bool paddingHoldsStill(const std::uint8_t* a, std::size_t length, std::size_t row, std::size_t stride, std::size_t phase);

// The share of rows spread over the file's second half whose `bpp` bytes
// before byte `row` are the bytes from it on: a row that runs on into its
// still tail in the same colour has a border there, not padding.
double tailContinuesRow(const std::uint8_t* a, std::size_t length, std::size_t row, std::size_t bpp, std::size_t stride,
                        std::size_t phase);

// Of the places where a byte differs from the one before it, in rows of
// `rowBytes` from `phase`, the share at an even place of the row: 1 for a
// 16-bit grey picture that repeats each byte (v * 257), about a half for
// one-byte grey, 0 when too few bytes change to tell.
double doubledByteShare(const std::uint8_t* a, std::size_t length, std::size_t rowBytes, std::size_t stride, std::size_t phase);

// The share of pixels not zero whose two bytes differ by 1 to 4. A 16-bit
// sample's low byte runs through its whole range under each step of the top
// byte, and one widened from 8 bits repeats it exactly; two neighbours of an
// 8-bit grey picture read as one pixel sit close together but often not equal.
double neighbourByteShare(const std::uint8_t* a, std::size_t length, std::size_t width, std::size_t stride, std::size_t phase);

// Whether the zero bytes at the rows' end begin inside this reading's last
// pixel in nearly every row that shows something: padding begins where a
// pixel ends, so it is the bytes of narrower pixels that this one splits.
bool zerosSplitLastPixel(const std::uint8_t* a, std::size_t length, std::size_t width, std::size_t bpp, std::size_t stride,
                         std::size_t phase);

// How much more a row's first pixel differs from the previous row's last one
// than neighbours inside a row do: large where rows begin at the picture's
// edge, near 1 for a sheared reading, whose wrap runs diagonally through it;
// 0 when too few rows begin and end in pixels that are not zero to tell.
// `parts` > 1: the same at byte stride / parts instead, where a reading
// of `parts` rows side by side has its hidden row starts.
double edgeEvidence(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                    std::size_t phase, std::size_t parts = 1);

// Whole rows of header after `phase`: leading rows that are mostly zero or
// unlike the row after them, up to the last row unlike the one before it or
// the first busy row after mostly-zero ones (a header's fields, then zeros).
// Rows are compared as colours, so noisy low bits do not hide a header.
std::size_t headerRows(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                       std::size_t phase);

struct Swap {
    RawFormat from, to;
};
constexpr std::array<Swap, 5> kRedBlueSwaps = {{{RawFormat::Rgb24, RawFormat::Bgr24},
                                                 {RawFormat::Rgba32, RawFormat::Bgra32},
                                                 {RawFormat::Rgb565be, RawFormat::Rgb565beBgr},
                                                 {RawFormat::Rgbx32, RawFormat::Bgrx32},
                                                 {RawFormat::Xrgb32, RawFormat::Xbgr32}}};

// What tells red from blue in rows spread over a reading, each figure the
// opposite for the reading with the two swapped: photographs lean warm;
// blue, which sensors see least of, is the noisier channel and the one that
// reaches black first in shadows; a sky is above the ground; bright lights
// and skin, wood and earth run red over green over blue; green follows red
// more closely than blue in most scenes. Rows spread over the whole picture
// (after its first sixteenth, which may be header).
struct RedBlue {
    enum : std::size_t { Warm, Noise, Crushed, SkyAbove, GreenFollowsRed, BrightWarm, WarmOrder, StrongBlue, Count };
};
constexpr std::size_t kRedBlueCount = RedBlue::Count;
using RedBlueEvidence = std::array<double, kRedBlueCount>;
constexpr std::array<const char*, kRedBlueCount> kRedBlueNames = {"Warm",           "Noise",      "Crushed",   "SkyAbove",
                                                                   "GreenFollowsRed", "BrightWarm", "WarmOrder", "StrongBlue"};

RedBlueEvidence redBlueEvidence(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                                std::size_t phase);

// The share of a reading's columns (every column, or every n-th for rows of
// over 1023 pixels, at least 512 in all) whose colour
// holds within 2 levels over 32 rows spread over the file's second half: the
// margins of a picture on black or on paper, which a reading a pixel narrower
// or wider slides across. Columns of zero bytes at the rows' end are left out:
// padding read as pixels holds still too.
double steadyColumnShare(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                         std::size_t phase);

// The share of non-black pixels, in rows spread over the reading, whose red,
// green and blue agree: a grey picture written as 16-bit colour shows it in
// every pixel, while 16-bit grey read as colour spreads its low byte, and its
// noise, over green and blue.
double greyShare(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                 std::size_t phase);

// The offset of the first row holding a byte that is not zero, when rows of
// nothing but zeros follow `offset` after a header's fields (before it, or in
// the first quarter of its first row alone), up to a header's length; -1
// otherwise.
std::int64_t endOfZeroRows(const std::uint8_t* a, std::size_t length, std::size_t stride, std::int64_t offset);

// Whether the bytes before a reading's first row, `phase` of them, carry on
// the picture below them: they differ from the bytes a stride on about as
// little as the first rows differ from each other. A header's fields, zeros
// or noise do not; a picture's own bytes do, as they are when a reading a few
// bytes off the true stride or at a part of it begins rows inside the picture.
bool headerCarriesOnPicture(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase);

// Whether lane `lane` of 32-bit pixels is a spare byte, not alpha: a name
// that gives a spare byte (or alpha) says so; else a steady lane whose usual
// value is not 255 (opaque) is spare. Xvfb's and X11's 24-bit screens keep 0 there.
bool spareByte(const std::uint8_t* a, std::size_t length, std::size_t width, std::size_t stride, std::size_t phase,
               std::size_t lane, bool steady, const std::vector<RawFormat>& named);

// Alpha sits in the most constant byte lane of a 32-bit reading, its code
// length `c`: first or last. It is placed before the evidence, which tells
// black by colour; a steady lane that is not opaque alpha is a spare byte.
void placeAlpha(const std::uint8_t* a, std::size_t length, const CodeLength& c, const std::vector<RawFormat>& named, Trial& t);

// Every figure of `t.evidence`: the reading's code length `c` on the full
// sample, what it shows against its sheared readings and the width scan, its
// padding, lanes and rows; `interleaved` is interleavedChannels of the
// sample and `period` the reading's strongest foreignPeriod.
void weighEvidence(const std::uint8_t* a, std::size_t length, const Scan& scan, const CodeLength& c, double interleaved,
                   double period, Trial& t);

// ---- candidates (candidates.cpp) -------------------------------------------

// The readings the finder tries: the candidate strides of each pixel size
// (the valleys of the width scans, where the largest jumps recur, the
// row-start combs, the hinted width), each at its packed and its padded
// width, at its phases, in each format of its pixel size.
std::vector<Trial> readingsToTry(const std::uint8_t* a, std::size_t length, const RawNameHints& hints, const Scan& scan);

// The layouts of a dump with nothing to rank them by (one byte over and
// over, or too short for two rows): each format and width whose rows the file
// holds, the bytes left over a header, whole rows first, then the most nearly
// square, all alike in score.
std::vector<RawCandidate> layoutsOfAnUnrankedDump(std::size_t length, int top);

// ---- ranking (ranking.cpp) ----------------------------------------------------

// The readings worth a full look, each with its evidence and cost: the
// trials' quick code lengths choose the 128 shortest (and every hinted one),
// which are coded again on the full sample and weighed.
std::vector<Trial> scoredFinalists(const std::uint8_t* a, std::size_t length, const RawNameHints& hints, const Scan& scan);

// The candidates the bytes themselves rank, as findRawLayouts gives them
// when the file has no header it knows.
std::vector<RawCandidate> rankedByContent(const std::uint8_t* a, std::size_t length, std::string_view fileName, int top);

} // namespace quorvel::rawfinder_detail
