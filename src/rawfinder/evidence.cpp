// The figures a reading is weighed by beyond its code length: padding, row
// starts, steady columns, header rows, red and blue.
#include "rawfinder/stages.h"

#include "common/colour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace quorvel::rawfinder_detail {

namespace {

// Rows side by side: bytes a part of the stride apart below this share of the difference a stride apart.
constexpr double kSideBySideRatio = 0.7;
constexpr double kFewRows = 32;
// Columns that hold still in at least this share of a reading are looked at for margins.
constexpr double kSteadyColumnsLeast = 0.02;
constexpr double kValleySideMost = 0.5;
constexpr std::size_t kValleySideReach = 64;

// A byte pattern the pixel holds no whole number of counts from a spread
// 16 times that of the periods prime to it (true readings stay within a few
// times) up to 32 times.
constexpr double kForeignPeriodFloor = 16;

// Up to 64 whole rows of `stride` bytes from `phase`, spread over the file's
// second half: a header sits at its start, and a picture on black (a disc, a
// star field) has nothing but black in its first and last rows.
std::vector<const std::uint8_t*> spreadRows(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    const std::size_t rows = (length - phase) / stride;
    std::vector<const std::uint8_t*> starts;
    if (rows == 0) return starts;
    const std::size_t half = length / 2 > phase ? (length / 2 - phase + stride - 1) / stride : 0;
    const std::size_t first = std::min(half, rows - 1), count = std::min<std::size_t>(64, rows - first);
    for (std::size_t k = 0; k < count; ++k) starts.push_back(a + phase + (first + k * (rows - first) / count) * stride);
    return starts;
}

inline int colourDistance(Colour a, Colour b) {
    return std::abs(static_cast<int>(red(a)) - static_cast<int>(red(b))) +
           std::abs(static_cast<int>(green(a)) - static_cast<int>(green(b))) +
           std::abs(static_cast<int>(blue(a)) - static_cast<int>(blue(b)));
}

// Below the mean distance of two random colours (about 255, 85 a channel),
// that neighbours in a row of random header bytes reach.
constexpr double kRandomRowDistance = 200;

constexpr double kSmoothRowsMost = 40; // of 85, the mean difference of random bytes

} // namespace

double interleavedChannels(const std::uint8_t* a, const std::vector<Block>& blocks) {
    std::uint64_t next = 0, third = 0, fourth = 0;
    for (const Block& b : blocks) {
        if (b.begin < 4 || b.end <= b.begin) continue;
        const std::size_t n = b.end - b.begin;
        next += sumAbsDiff(a + b.begin, a + b.begin - 1, n);
        third += sumAbsDiff(a + b.begin, a + b.begin - 3, n);
        fourth += sumAbsDiff(a + b.begin, a + b.begin - 4, n);
    }
    const double channelLag = static_cast<double>(std::min(third, fourth)) + 1;
    return std::clamp(std::log2((static_cast<double>(next) + 1) / channelLag), 0.0, 1.0);
}

double foreignPeriod(const PeriodSums& s, std::size_t bpp) {
    constexpr std::size_t kColumns = PeriodSums::kColumns;
    double total = 0;
    std::size_t count = 0;
    for (std::size_t j = 0; j < kColumns; ++j) total += s.sums[j], count += s.counts[j];
    if (count < 4 * kColumns) return 1;
    const double grand = total / static_cast<double>(count);
    const auto spread = [&](std::size_t m) {
        double sum2 = 0;
        for (std::size_t r = 0; r < m && m > 1; ++r) {
            double sum = 0;
            std::size_t n = 0;
            for (std::size_t j = r; j < kColumns; j += m) sum += s.sums[j], n += s.counts[j];
            const double mean = sum / static_cast<double>(n);
            sum2 += static_cast<double>(n) * (mean - grand) * (mean - grand);
        }
        return sum2;
    };
    double worst = 1;
    for (const std::size_t p : {2u, 3u, 4u}) {
        if (bpp % p == 0) continue;
        const std::size_t shared = std::gcd(p, bpp);
        const double own = (spread(p) - spread(shared)) / static_cast<double>(p - shared);
        double control = 0;
        std::size_t freedom = 0;
        for (const std::size_t m : {2u, 3u, 5u, 7u})
            if (std::gcd(m, p) == 1) control += spread(m), freedom += m - 1;
        worst = std::max(worst, (own + 1) / (control / static_cast<double>(freedom) + 1));
    }
    return worst;
}

PeriodSums columnSums(const std::uint8_t* a, std::size_t length, std::size_t rowBytes, std::size_t stride, std::size_t phase) {
    PeriodSums s;
    const std::size_t rows = (length - phase - rowBytes) / stride + 1;
    std::size_t sampled = std::min<std::size_t>(48, rows / 2);
    if (sampled == 0) return s;
    if (sampled > 12) sampled = sampled / 12 * 12;
    // About as many bytes whatever the width: the spread of a true period grows with them.
    const std::size_t columns = std::min(rowBytes, std::max<std::size_t>(2 * PeriodSums::kColumns, 96 * PeriodSums::kColumns / sampled));
    // Four runs of twelve rows in a row: a reading a byte off the true
    // stride moves its columns a byte a row, through every phase of 2, 3
    // and 4 alike in each run (rows further apart could keep some in step).
    const std::size_t run = std::min<std::size_t>(12, sampled), runs = sampled / run;
    const auto row = [&](std::size_t k) {
        return a + phase + (rows - 1 - (k / run) * ((rows / 2) / runs) - k % run) * stride;
    };
    // Bytes count at most the level the brightest tenth begins at: sparse
    // bright points (stars) would swamp the levels of the background.
    std::array<std::size_t, 256> histogram{};
    for (std::size_t k = 0; k < sampled; ++k)
        for (const std::uint8_t* p = row(k); p < row(k) + columns; ++p) ++histogram[*p];
    int ceiling = 255;
    for (std::size_t above = 0; ceiling > 0 && (above + histogram[static_cast<std::size_t>(ceiling)]) * 10 <= sampled * columns; --ceiling)
        above += histogram[static_cast<std::size_t>(ceiling)];
    for (std::size_t k = 0; k < sampled; ++k) s.add(row(k), columns, ceiling);
    return s;
}

bool paddingIsZero(const std::uint8_t* a, std::size_t length, std::size_t row, std::size_t stride, std::size_t phase) {
    std::size_t shown = 0;
    for (const std::uint8_t* p : spreadRows(a, length, stride, phase)) {
        if (std::any_of(p + row, p + stride, kNonZero)) return false;
        shown += std::any_of(p, p + row, kNonZero);
    }
    return shown >= 2;
}

std::size_t zeroTail(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    const std::vector<const std::uint8_t*> rows = spreadRows(a, length, stride, phase);
    std::size_t tail = stride / 2, shown = 0;
    for (const std::uint8_t* p : rows) {
        std::size_t zeros = 0;
        while (zeros < tail && p[stride - 1 - zeros] == 0) ++zeros;
        if (zeros == tail && std::none_of(p, p + stride, kNonZero)) continue;
        tail = zeros;
        ++shown;
    }
    return shown >= 4 ? tail : 0;
}

std::size_t zeroPaddingRun(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    std::vector<std::uint8_t> any(stride, 0);
    std::size_t shown = 0;
    for (const std::uint8_t* p : spreadRows(a, length, stride, phase)) {
        if (std::none_of(p, p + stride, kNonZero)) continue;
        for (std::size_t c = 0; c < stride; ++c) any[c] |= p[c];
        ++shown;
    }
    if (shown < 4) return 0;
    const auto first = std::find_if(any.begin(), any.end(), kNonZero);
    if (first == any.end()) return 0;
    // Start counting after a shown column, so that a run across the row's end counts whole.
    std::size_t longest = 0, run = 0, longestEnd = 0;
    const auto start = static_cast<std::size_t>(first - any.begin());
    for (std::size_t k = 1; k <= stride; ++k) {
        run = any[(start + k) % stride] == 0 ? run + 1 : 0;
        if (run > longest) longest = run, longestEnd = start + k;
    }
    for (const std::size_t parts : {2u, 3u}) {
        if (stride % parts != 0 || stride / parts <= longest) continue;
        bool repeated = true;
        for (std::size_t part = 1; part < parts && repeated; ++part)
            for (std::size_t i = 0; i < longest && repeated; ++i) repeated = any[(longestEnd + part * stride / parts - i) % stride] == 0;
        if (repeated) return 0;
    }
    return longest;
}

std::size_t constantTail(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    const std::vector<const std::uint8_t*> rows = spreadRows(a, length, stride, phase);
    if (rows.size() < 8) return 0;
    std::size_t tail = 0;
    while (tail < stride / 2 && std::all_of(rows.begin(), rows.end(), [&](const std::uint8_t* p) { return p[stride - 1 - tail] == rows[0][stride - 1 - tail]; }))
        ++tail;
    const bool rowsDiffer = std::any_of(rows.begin(), rows.end(), [&](const std::uint8_t* p) { return !std::equal(p, p + stride, rows[0]); });
    return rowsDiffer ? tail : 0;
}

std::size_t constantHead(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    const std::vector<const std::uint8_t*> rows = spreadRows(a, length, stride, phase);
    if (rows.size() < 8) return 0;
    std::size_t head = 0;
    while (head < stride / 2 && std::all_of(rows.begin(), rows.end(), [&](const std::uint8_t* p) { return p[head] == rows[0][head]; }))
        ++head;
    const bool rowsDiffer = std::any_of(rows.begin(), rows.end(), [&](const std::uint8_t* p) { return !std::equal(p, p + stride, rows[0]); });
    return rowsDiffer ? head : 0;
}

bool paddingHoldsStill(const std::uint8_t* a, std::size_t length, std::size_t row, std::size_t stride, std::size_t phase) {
    if (row >= stride) return false;
    const std::vector<const std::uint8_t*> rows = spreadRows(a, length, stride, phase);
    if (rows.size() < 8) return false;
    for (const std::uint8_t* p : rows)
        if (!std::equal(p + row, p + stride, rows[0] + row)) return false;
    return std::any_of(rows.begin(), rows.end(), [&](const std::uint8_t* p) { return !std::equal(p, p + row, rows[0]); });
}

double tailContinuesRow(const std::uint8_t* a, std::size_t length, std::size_t row, std::size_t bpp, std::size_t stride,
                        std::size_t phase) {
    if (row < bpp || row + bpp > stride) return 0;
    const std::vector<const std::uint8_t*> rows = spreadRows(a, length, stride, phase);
    std::size_t alike = 0;
    for (const std::uint8_t* p : rows) alike += std::equal(p + row - bpp, p + row, p + row);
    return rows.empty() ? 0 : static_cast<double>(alike) / static_cast<double>(rows.size());
}

double doubledByteShare(const std::uint8_t* a, std::size_t length, std::size_t rowBytes, std::size_t stride, std::size_t phase) {
    if (rowBytes < 4 || rowBytes > stride) return 0;
    std::size_t even = 0, changes = 0;
    for (const std::uint8_t* p : spreadRows(a, length, stride, phase))
        for (std::size_t i = 1; i < rowBytes; ++i)
            if (p[i] != p[i - 1]) ++changes, even += i % 2 == 0;
    return changes >= 64 ? static_cast<double>(even) / static_cast<double>(changes) : 0;
}

double neighbourByteShare(const std::uint8_t* a, std::size_t length, std::size_t width, std::size_t stride, std::size_t phase) {
    if (2 * width > stride) return 0;
    std::size_t near = 0, shown = 0;
    for (const std::uint8_t* p : spreadRows(a, length, stride, phase))
        for (std::size_t x = 0; x < width; ++x) {
            const int first = p[2 * x], second = p[2 * x + 1];
            if (first == 0 && second == 0) continue;
            ++shown;
            const int d = std::abs(first - second);
            near += d >= 1 && d <= 4;
        }
    return shown ? static_cast<double>(near) / static_cast<double>(shown) : 0;
}

bool zerosSplitLastPixel(const std::uint8_t* a, std::size_t length, std::size_t width, std::size_t bpp, std::size_t stride,
                         std::size_t phase) {
    const std::size_t row = width * bpp;
    if (bpp < 2 || row > stride) return false;
    std::vector<std::size_t> inPixel;
    for (const std::uint8_t* p : spreadRows(a, length, stride, phase)) {
        if (std::any_of(p + row, p + stride, kNonZero)) return false;
        if (std::none_of(p, p + row, kNonZero)) continue;
        std::size_t zeros = 0;
        while (zeros < bpp && p[row - 1 - zeros] == 0) ++zeros;
        inPixel.push_back(zeros);
    }
    if (inPixel.size() < 4) return false;
    const std::size_t fewest = *std::min_element(inPixel.begin(), inPixel.end());
    if (fewest == 0 || fewest == bpp) return false;
    return 10 * static_cast<std::size_t>(std::count(inPixel.begin(), inPixel.end(), fewest)) >= 9 * inPixel.size();
}

double edgeEvidence(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                    std::size_t phase, std::size_t parts) {
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    if (length < phase + width * bpp) return 1;
    const std::size_t rows = (length - phase - width * bpp) / stride + 1;
    if (rows < 3 || width < 16) return 1;
    if (parts > 1 && stride / parts + bpp > width * bpp) return 1; // the hidden start lies in the padding
    // Black pixels (padding, black borders, whatever their alpha) say nothing
    // about where rows begin.
    const auto zero = [format](const std::uint8_t* p) { return decodeRawLayoutPixel(p, format) == 0; };
    double wrap = 0, inside = 0;
    std::vector<double> wraps, insides;
    std::size_t counted = 0;
    for (std::size_t y = rows - 1; y >= 1 && counted < 96; --y) {
        const std::uint8_t* start = a + phase + y * stride;
        const std::uint8_t* row = start + (parts > 1 ? stride / parts : 0);
        const std::uint8_t* previousEnd = parts > 1 ? row - bpp : row - stride + (width - 1) * bpp;
        // Back over zero padding to the last pixel of the row before.
        for (int back = 0; back < 16 && zero(previousEnd) && previousEnd - bpp >= a; ++back) previousEnd -= bpp;
        if (zero(row) || zero(previousEnd)) continue;
        wraps.push_back(colourDistance(decodeRawLayoutPixel(row, format), decodeRawLayoutPixel(previousEnd, format)));
        wrap += wraps.back();
        row = start;
        for (std::size_t k = 1; k < 8; ++k) {
            const std::size_t x = k * width / 8;
            insides.push_back(colourDistance(decodeRawLayoutPixel(row + x * bpp, format), decodeRawLayoutPixel(row + (x - 1) * bpp, format)));
            inside += insides.back() / 7.0;
        }
        ++counted;
    }
    if (counted < 8) return 0; // unknown: black borders hide where rows start
    const double meanRatio = (wrap / static_cast<double>(counted) + 1) / (inside / static_cast<double>(counted) + 1);
    // The typical wrap against the typical step inside as well: a bright
    // point or two at the wraps (stars on a black sky) lift a mean of few
    // rows as far as an edge in every row does.
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return std::min(meanRatio, (median(wraps) + 1) / (median(insides) + 1));
}

namespace {

// The rows of a reading as colours, every `step`-th pixel of each.
struct ColourRows {
    const std::uint8_t* a;
    RawFormat format;
    std::size_t width, stride, phase, bpp, row, step;

    // How far row `y`'s pixels are from the row above, on average.
    double difference(std::size_t y) const {
        const std::uint8_t* p = a + phase + y * stride;
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t x = 0; x < width; x += step, ++n)
            sum += colourDistance(decodeRawLayoutPixel(p + x * bpp, format), decodeRawLayoutPixel(p + x * bpp - stride, format));
        return sum / static_cast<double>(n);
    }
    // Random header bytes differ from their left neighbours as much as from
    // the row above; a picture's rows do not.
    double noise(std::size_t y) const {
        const std::uint8_t* p = a + phase + y * stride;
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t x = 1; x < width; x += step, ++n)
            sum += colourDistance(decodeRawLayoutPixel(p + x * bpp, format), decodeRawLayoutPixel(p + (x - 1) * bpp, format));
        return sum / static_cast<double>(n);
    }
    // Whether every pixel of row `y` is the same.
    bool plain(std::size_t y) const {
        const std::uint8_t* p = a + phase + y * stride;
        for (std::size_t x = bpp; x < row; x += bpp)
            if (!std::equal(p + x, p + x + bpp, p)) return false;
        return true;
    }
};

// How far a row must differ from the one above (`difference`), and its
// pixels from their neighbours (`noise`), to be unlike the picture's rows.
struct RowThresholds {
    double difference, noise;
};

// The picture's own rows set the thresholds: the last 16 of its `rows` that
// show something (rows of black below a sprite would set them at nothing).
RowThresholds rowThresholds(const ColourRows& r, std::size_t rows) {
    std::vector<double> tail, tailNoise;
    for (std::size_t y = rows - 1; y >= rows / 2 && tail.size() < 16; --y) {
        const std::uint8_t* p = r.a + r.phase + y * r.stride;
        if (std::none_of(p, p + r.row, [](std::uint8_t v) { return v != 0; })) continue;
        tail.push_back(r.difference(y));
        tailNoise.push_back(r.noise(y));
    }
    for (std::size_t y = rows - std::min<std::size_t>(16, rows / 2); tail.empty() && y < rows; ++y) {
        tail.push_back(r.difference(y));
        tailNoise.push_back(r.noise(y));
    }
    std::nth_element(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(tail.size() / 2), tail.end());
    std::nth_element(tailNoise.begin(), tailNoise.begin() + static_cast<std::ptrdiff_t>(tailNoise.size() / 2), tailNoise.end());
    const double threshold = 4 * tail[tail.size() / 2] + 24;
    // A busy picture sets no threshold across its rows beyond what random
    // header bytes reach (rows that differ down as much may be a strip's).
    const double noiseThreshold = std::min(2 * tailNoise[tailNoise.size() / 2] + 40, kRandomRowDistance);
    return {threshold, noiseThreshold};
}

} // namespace

std::size_t headerRows(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                       std::size_t phase) {
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    const std::size_t row = width * bpp;
    const std::size_t rows = (length - phase - row) / stride + 1;
    if (rows < 8) return 0;
    const std::size_t step = std::max<std::size_t>(1, width / 512);
    const ColourRows colours{a, format, width, stride, phase, bpp, row, step};
    const auto [threshold, noiseThreshold] = rowThresholds(colours, rows);
    const std::size_t lastRow = std::min(rows / 2, 8192 / stride + 2);
    std::size_t header = 0;
    const auto nonZero = [](std::uint8_t v) { return v != 0; };
    const auto mostlyZero = [row](std::size_t zeros) { return zeros * 10 >= row * 9; };
    const std::uint8_t* first = a + phase;
    bool previousMostlyZero = mostlyZero(static_cast<std::size_t>(std::count(first, first + row, std::uint8_t{0})));
    // Fields before the zeros: zero rows at the file's very start may as well
    // be a black border.
    // Fields that run up to the first row's start end the header there: the
    // zero rows after them are the picture's black (a sprite on black).
    const bool fieldsEndAtRow = phase > 0 && a[phase - 1] != 0 && mostlyZero(static_cast<std::size_t>(std::count(first, first + row, std::uint8_t{0})));
    if (fieldsEndAtRow) return 0;
    bool fieldsBefore = std::any_of(a, first + row, nonZero);
    if (colours.noise(0) > noiseThreshold) header = 1;
    for (std::size_t y = 1; y <= lastRow; ++y) {
        const std::uint8_t* p = a + phase + y * stride;
        const auto zeros = static_cast<std::size_t>(std::count(p, p + row, std::uint8_t{0}));
        // A header padded with zeros ends where the zeros do, however dark
        // or busy the picture's first row. But a row that begins in black
        // after black rows carries on their black, the picture's own (a disc
        // on black): zeros that end inside a row are no header's.
        const bool continuesBlack =
            previousMostlyZero && std::all_of(p, p + std::min<std::size_t>(row, 4 * bpp), [](std::uint8_t v) { return v == 0; });
        // A row of one colour that is not black is the picture's (white
        // paper, a plain sky): the change after it is inside the picture.
        const bool afterPlainRow = !previousMostlyZero && colours.plain(y - 1);
        const bool unlike = !continuesBlack && !afterPlainRow &&
                            (colours.difference(y) > threshold || (previousMostlyZero && fieldsBefore && !mostlyZero(zeros)));
        const bool noisy = colours.noise(y) > noiseThreshold;
        if (unlike) header = y;
        if (noisy) header = y + 1;
        if (!unlike && !noisy && !mostlyZero(zeros)) break;
        previousMostlyZero = mostlyZero(zeros);
        fieldsBefore = fieldsBefore || zeros < row;
    }
    return header;
}

RedBlueEvidence redBlueEvidence(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                                std::size_t phase) {
    RedBlueEvidence f{};
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    const std::size_t rows = (length - phase - width * bpp) / stride + 1;
    if (rows < 2 || width < 2) return f;
    const std::size_t step = std::max<std::size_t>(1, width / 128);
    const std::size_t firstRow = std::max<std::size_t>(1, rows / 16), sampledRows = std::min<std::size_t>(rows - firstRow, 64);
    std::size_t n = 0, bright = 0;
    std::array<double, 3> top{}, bottom{}; // sums of blue - red, and counts, in the first and last third
    double sumR = 0, sumG = 0, sumB = 0, sumRG = 0, sumBG = 0, sumRR = 0, sumBB = 0, sumGG = 0;
    const auto at = [&](std::size_t x, std::size_t y) { return decodeRawLayoutPixel(a + phase + y * stride + x * bpp, format); };
    for (std::size_t k = 0; k < sampledRows; ++k) {
        const std::size_t y = firstRow + k * (rows - firstRow) / sampledRows;
        for (std::size_t x = 1; x < width; x += step, ++n) {
            const Colour c = at(x, y), left = at(x - 1, y), up = at(x, y - 1), upLeft = at(x - 1, y - 1);
            const auto residual = [&](int (*channel)(Colour)) {
                return std::abs(channel(c) - (channel(left) + channel(up) - channel(upLeft)));
            };
            const double r = red(c), g = green(c), b = blue(c);
            f[RedBlue::Warm] += (r - b) / 64;
            f[RedBlue::Noise] += residual([](Colour v) { return static_cast<int>(blue(v)); }) - residual([](Colour v) { return static_cast<int>(red(v)); });
            // Below 8: zero in 5 bits as in 8.
            f[RedBlue::Crushed] += 100.0 * ((b < 8) - (r < 8));
            if (3 * k < sampledRows) top[0] += b - r, ++top[1];
            if (3 * k >= 2 * sampledRows) bottom[0] += b - r, ++bottom[1];
            sumR += r, sumG += g, sumB += b, sumRG += r * g, sumBG += b * g, sumRR += r * r, sumBB += b * b, sumGG += g * g;
            if (std::max({r, g, b}) >= 160) f[RedBlue::BrightWarm] += (r - b) / 64, ++bright;
            f[RedBlue::WarmOrder] += (r > g && g > b) - (b > g && g > r);
            f[RedBlue::StrongBlue] += (b > r + 64 && b > g) - (r > b + 64 && r > g);
        }
    }
    if (n == 0) return f;
    const double count = static_cast<double>(n);
    for (const std::size_t k : {RedBlue::Warm, RedBlue::Noise, RedBlue::Crushed, RedBlue::WarmOrder, RedBlue::StrongBlue}) f[k] /= count;
    f[RedBlue::Noise] /= 4;
    if (bright) f[RedBlue::BrightWarm] /= static_cast<double>(bright);
    if (top[1] > 0 && bottom[1] > 0) f[RedBlue::SkyAbove] = (top[0] / top[1] - bottom[0] / bottom[1]) / 64;
    const auto correlation = [&](double sumXG, double sumX, double sumXX) {
        const double cov = sumXG / count - sumX / count * sumG / count;
        const double varX = sumXX / count - (sumX / count) * (sumX / count), varG = sumGG / count - (sumG / count) * (sumG / count);
        return varX > 1 && varG > 1 ? cov / std::sqrt(varX * varG) : 1.0;
    };
    f[RedBlue::GreenFollowsRed] = correlation(sumRG, sumR, sumRR) - correlation(sumBG, sumB, sumBB);
    return f;
}

double steadyColumnShare(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                         std::size_t phase) {
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    if (width * bpp > stride || phase + width * bpp > length) return 0;
    const std::size_t rows = (length - phase - width * bpp) / stride + 1;
    if (rows < 8) return 0;
    const std::size_t firstRow = rows / 2, sampledRows = std::min<std::size_t>(rows - firstRow, 32);
    const std::size_t step = std::max<std::size_t>(1, width / 512);
    std::size_t steady = 0, columns = 0, zeroSteady = 0, zeroColumns = 0; // the last two: the trailing run of zero columns
    for (std::size_t x = 0; x < width; x += step) {
        int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
        bool zero = true;
        for (std::size_t k = 0; k < sampledRows; ++k) {
            const std::size_t y = firstRow + k * (rows - firstRow) / sampledRows;
            const std::uint8_t* pixel = a + phase + y * stride + x * bpp;
            zero = zero && std::all_of(pixel, pixel + bpp, [](std::uint8_t v) { return v == 0; });
            const Colour c = decodeRawLayoutPixel(pixel, format);
            const int channel[3] = {red(c), green(c), blue(c)};
            for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], channel[i]), high[i] = std::max(high[i], channel[i]);
        }
        const bool still = high[0] - low[0] <= 2 && high[1] - low[1] <= 2 && high[2] - low[2] <= 2;
        if (!zero) steady += zeroSteady, columns += zeroColumns, zeroSteady = zeroColumns = 0;
        (zero ? zeroSteady : steady) += still;
        ++(zero ? zeroColumns : columns);
    }
    return columns ? static_cast<double>(steady) / static_cast<double>(columns) : 0;
}

double greyShare(const std::uint8_t* a, std::size_t length, RawFormat format, std::size_t width, std::size_t stride,
                 std::size_t phase) {
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(format));
    const std::size_t rows = (length - phase - width * bpp) / stride + 1;
    const std::size_t step = std::max<std::size_t>(1, width / 128), sampledRows = std::min<std::size_t>(rows, 64);
    std::size_t grey = 0, n = 0;
    for (std::size_t k = 0; k < sampledRows; ++k) {
        const std::uint8_t* row = a + phase + (rows - 1 - k * rows / sampledRows) * stride;
        for (std::size_t x = 0; x < width; x += step) {
            const Colour c = decodeRawLayoutPixel(row + x * bpp, format);
            const int r = red(c), g = green(c), b = blue(c);
            if (r + g + b == 0) continue;
            ++n;
            grey += std::abs(r - g) <= 8 && std::abs(b - g) <= 8;
        }
    }
    return n ? static_cast<double>(grey) / static_cast<double>(n) : 0;
}

std::int64_t endOfZeroRows(const std::uint8_t* a, std::size_t length, std::size_t stride, std::int64_t offset) {
    const auto from = static_cast<std::size_t>(offset);
    const std::size_t lastRow = 8192 / stride + 2;
    std::size_t y = 0;
    if (from + 8 * stride > length) return -1;
    if (std::none_of(a + from + stride / 4, a + from + stride, kNonZero) && std::any_of(a + from, a + from + stride / 4, kNonZero))
        y = 1; // the first row holds the fields
    else if (std::none_of(a, a + from, kNonZero))
        return -1;
    const std::size_t zerosFrom = y;
    for (; y <= lastRow && from + (y + 8) * stride <= length; ++y) {
        const std::uint8_t* p = a + from + y * stride;
        if (std::any_of(p, p + stride, kNonZero)) return y > zerosFrom ? static_cast<std::int64_t>(from + y * stride) : -1;
    }
    return -1;
}

// Whether the bytes before a reading's first row, `phase` of them, carry on
// the picture below them: they differ from the bytes a stride on about as
// little as the first rows differ from each other. A header's fields, zeros
// or noise do not; a picture's own bytes do, as they are when a reading a few
// bytes off the true stride or at a part of it begins rows inside the picture.

bool headerCarriesOnPicture(const std::uint8_t* a, std::size_t length, std::size_t stride, std::size_t phase) {
    constexpr std::size_t kLeast = 16, kMost = 2048;
    if (phase < kLeast || phase + 2 * stride + phase > length) return false;
    const std::size_t n = std::min(phase, kMost);
    const std::uint8_t* header = a + phase - n;
    const double toRow = static_cast<double>(sumAbsDiff(header + stride, header, n));
    const double betweenRows = static_cast<double>(sumAbsDiff(header + 2 * stride, header + stride, n));
    // Rows as busy as noise (16-bit samples' low bytes) tell nothing.
    const double bytes = static_cast<double>(n);
    return std::any_of(header, header + n, kNonZero) && betweenRows < kSmoothRowsMost * bytes && toRow <= 1.25 * betweenRows + bytes;
}

bool spareByte(const std::uint8_t* a, std::size_t length, std::size_t width, std::size_t stride, std::size_t phase,
               std::size_t lane, bool steady, const std::vector<RawFormat>& named) {
    const auto isSpare = [](RawFormat f) {
        return f == RawFormat::Bgrx32 || f == RawFormat::Rgbx32 || f == RawFormat::Xrgb32 || f == RawFormat::Xbgr32;
    };
    const bool spareNamed = std::any_of(named.begin(), named.end(), isSpare);
    const bool alphaNamed = std::any_of(named.begin(), named.end(), [&](RawFormat f) { return rawBytesPerPixel(f) == 4 && !isSpare(f); });
    if (spareNamed != alphaNamed) return spareNamed;
    if (!steady) return false;
    std::size_t opaque = 0, seen = 0;
    for (const std::uint8_t* row : spreadRows(a, length, stride, phase))
        for (std::size_t x = 0; x < width; x += std::max<std::size_t>(1, width / 64), ++seen) opaque += row[4 * x + lane] == 255;
    return 2 * opaque < seen;
}

void placeAlpha(const std::uint8_t* a, std::size_t length, const CodeLength& c, const std::vector<RawFormat>& named, Trial& t) {
    const auto& same = c.laneSameAsLeft;
    const bool first = same[0] > same[3];
    if (first) t.format = RawFormat::Argb32;
    t.alphaConstant = std::max(same[0], same[3]) > 0.9;
    // A steady byte that is not opaque alpha is a spare one.
    if (spareByte(a, length, t.width, t.stride, t.phase, first ? 0 : 3, t.alphaConstant, named))
        t.format = first ? RawFormat::Xrgb32 : RawFormat::Rgbx32;
}

namespace {

// How clearly a reading's rows begin at the picture's edge (`edge`), against
// the readings one pixel narrower or wider (sheared ones, `sheared`), which
// begin inside it, and against a row start inside its rows (`inner`).
struct RowStartFigures {
    double edge, sheared, inner;
};

RowStartFigures rowStartFigures(const std::uint8_t* a, std::size_t length, const Trial& t, std::size_t bpp) {
    // A reading that takes zero padding for pixels sees an edge in it.
    const double edge = t.paddingInside ? 1.0 : edgeEvidence(a, length, t.format, t.width, t.stride, t.phase);
    double sheared = 1;
    for (const std::size_t other : {t.stride - bpp, t.stride + bpp})
        if (other / bpp >= 2 && other <= length / 2) {
            const double e = edgeEvidence(a, length, t.format, t.width + other / bpp - t.stride / bpp, other, length % other);
            // A neighbour that cannot tell leaves nothing to compare with.
            sheared = std::max(sheared, e == 0 ? edge : e);
        }
    // Two or three rows side by side show a row start inside the reading.
    double inner = 1;
    for (const std::size_t parts : {2u, 3u})
        if (t.stride % (parts * bpp) == 0) inner = std::max(inner, edgeEvidence(a, length, t.format, t.width, t.stride, t.phase, parts));
    return {edge, sheared, inner};
}

// Margins hold still down a reading's columns and slide across a sheared
// one's: whether its columns hold still twice as often as the drifting ones'.
bool steadyColumnsLead(const std::uint8_t* a, std::size_t length, const Trial& t, std::size_t bpp) {
    const double steady = steadyColumnShare(a, length, t.format, t.width, t.stride, t.phase);
    if (steady < kSteadyColumnsLeast) return false;
    // Every drift from a byte to a pixel a row, so that narrow pixels,
    // whose sheared readings drift least, gain no less than wide ones.
    double slid = 0;
    for (std::size_t d = 1; d <= bpp; ++d)
        for (const std::size_t other : {t.stride - d, t.stride + d})
            if (other >= 2 * bpp && other <= length / 2)
                slid = std::max(slid, steadyColumnShare(a, length, t.format, std::min(t.width, other / bpp), other, length % other));
    return steady > 2 * slid;
}

// Rows side by side also show in the width scan: bytes a part of the
// stride apart, one row apart in truth, differ less than bytes a
// whole stride apart, which a part of the picture's width apart do not.
bool rowsSideBySide(const Scan& scan, const Trial& t, std::size_t bpp) {
    for (const std::size_t parts : {2u, 3u, 4u})
        if (t.stride % parts == 0 && t.stride <= scan.maxStride && t.stride / parts >= kFinderMinWidth * bpp &&
            scan.vertical[t.stride / parts] < kSideBySideRatio * scan.vertical[t.stride])
            return true;
    return false;
}

// The width scan reads more rows than the code length: a stride at
// the bottom of its valley there is surer than a neighbour on its side.
// Its lead counts over the strides a byte away too, so that at one
// stride wider pixels gain no more than narrow ones.
double valleyBottomOf(const Scan& scan, const Trial& t, std::size_t bpp) {
    if (t.stride <= bpp || t.stride + bpp > scan.maxStride) return 0;
    const double around = std::min({scan.vertical[t.stride - bpp], scan.vertical[t.stride + bpp], scan.vertical[t.stride - 1],
                                    scan.vertical[t.stride + 1]});
    return std::clamp(std::log2((around + 0.01) / (scan.vertical[t.stride] + 0.01)), 0.0, 0.5);
}

// A broad valley, as a strip's, has its floor a few pixels either
// side of the true stride and climbs away from it.
double valleySideOf(const Scan& scan, const Trial& t, std::size_t bpp) {
    if (t.stride > scan.maxStride) return 0;
    const auto sideOf = [&](const std::vector<double>& v, std::size_t highest, double floor) {
        const std::size_t reach = t.stride / kValleySideReach / bpp * bpp;
        double lowest = v[t.stride];
        for (std::size_t r = t.stride - reach; r <= std::min(t.stride + reach, highest); r += bpp) lowest = std::min(lowest, v[r]);
        return std::clamp(std::log2((v[t.stride] + floor) / (lowest + floor)), 0.0, kValleySideMost);
    };
    double valleySide = sideOf(scan.vertical, scan.maxStride, 0.01);
    // 16-bit grey keeps its noise in the low byte, which fills the
    // scan of all bytes: the smoothest byte lane's scan (its top
    // byte's) shows the valley.
    const std::size_t laneHighest = std::min(scan.maxStride, static_cast<std::size_t>(kFinderMaxWidth) * bpp);
    if ((t.format == RawFormat::Gray16le || t.format == RawFormat::Gray16be) && t.stride % bpp == 0 && t.stride <= laneHighest &&
        !scan.laneVertical[bpp].empty())
        valleySide = std::max(valleySide, sideOf(scan.laneVertical[bpp], laneHighest, 0.001));
    return valleySide;
}

} // namespace

void weighEvidence(const std::uint8_t* a, std::size_t length, const Scan& scan, const CodeLength& c, double interleaved,
                   double period, Trial& t) {
    const std::size_t bpp = static_cast<std::size_t>(rawBytesPerPixel(t.format));
    const RowStartFigures rowStarts = rowStartFigures(a, length, t, bpp);
    using E = Evidence;
    auto& f = t.evidence;
    f[E::BitsPerByte] = c.bitsPerByte;
    f[E::PixelBytes] = static_cast<double>(bpp);
    f[E::EdgeLead] = std::clamp(std::log2(rowStarts.edge / rowStarts.sheared), 0.0, 2.0);
    f[E::ValleyBottom] = valleyBottomOf(scan, t, bpp);
    // One column can cross an edge of the picture: only a row start about
    // as clear as the reading's own counts.
    f[E::InnerRowStart] = rowStarts.inner > 0.6 * rowStarts.edge ? std::clamp(std::log2(rowStarts.inner), 0.0, 2.0) : 0.0;
    f[E::PaddingExplained] = t.paddingExplained;
    f[E::PaddingElsewhere] = t.paddingElsewhere;
    f[E::SplitsPixel] = t.splitsPixel;
    f[E::SideBySide] = rowsSideBySide(scan, t, bpp);
    f[E::SteadyColumns] = steadyColumnsLead(a, length, t, bpp);
    f[E::ValleySide] = valleySideOf(scan, t, bpp);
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
}

} // namespace quorvel::rawfinder_detail
