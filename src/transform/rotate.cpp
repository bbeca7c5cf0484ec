#include "transform/rotate.h"

#include "common/parallel.h"
#include "common/processor.h"
#include "transform/lanes.h"
#include "transform/truncation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <limits>
#include <vector>

namespace quorvel {

namespace {

Colour readAt(const Bitmap& bitmap, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height()) return CLR_INVALID;
    return bitmap.pixel(static_cast<int>(x), static_cast<int>(y));
}

void writeAt(Bitmap& bitmap, std::int64_t x, std::int64_t y, Colour value) {
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height()) return;
    bitmap.setPixel(static_cast<int>(x), static_cast<int>(y), value);
}

struct Trig {
    long double sin, cos, tan;
};

// Taken of r widened to a double, in the extended format, once per turn.
Trig trigOf(float r) {
    const long double wide = static_cast<double>(r);
    return {std::sin(wide), std::cos(wide), std::tan(wide)};
}

// Where RotateInverse fetches each result pixel from, in the extended format:
// the column offsets u and u / tan r are formed once per column.
class InverseTurn {
public:
    InverseTurn(int side, float r, float c) : t_(trigOf(r)), centre_(c), divisor_(t_.sin + t_.cos / t_.tan) {
        for (int j = 0; j < side; ++j) {
            u_.push_back(j - centre_);
            uOverTan_.push_back(u_.back() / t_.tan);
        }
    }
    long double rowOffset(int i) const { return i - centre_; } // v
    // The source column offset b of result column j in the row of offset v.
    std::int64_t columnOf(std::size_t j, long double v) const { return truncToPlace((uOverTan_[j] + v) / divisor_); }
    // The source row offset e of result column j, from its b.
    std::int64_t rowOf(std::size_t j, std::int64_t b) const {
        return truncToPlace((t_.cos * static_cast<long double>(b) - u_[j]) / t_.sin);
    }
    const Trig& trig() const { return t_; }
    long double centre() const { return centre_; }
    long double divisor() const { return divisor_; }
    const std::vector<long double>& u() const { return u_; }
    const std::vector<long double>& uOverTan() const { return uOverTan_; }

private:
    Trig t_;
    long double centre_, divisor_;
    std::vector<long double> u_, uOverTan_;
};

} // namespace

std::int64_t rotationSide(std::int64_t width, std::int64_t height) {
    // Summed in 64 bits: in 32 the squares of a picture 32768 wide overflow.
    const double squares = static_cast<double>(width * width + height * height);
    const double root = static_cast<double>(std::sqrt(static_cast<long double>(squares)));
    return static_cast<std::int64_t>(std::ceil(root));
}

float rotationCentre(std::int64_t side) { return static_cast<float>(static_cast<double>(side) * 0.5); }

float rotationRadians(std::int32_t angle) {
    constexpr double kPi = 3.141592653589793; // 0x400921FB54442D18
    const long double turned = static_cast<long double>(angle) * static_cast<long double>(kPi);
    return static_cast<float>(turned * (1.0L / 180.0L));
}

ForwardTurn::ForwardTurn(int width, int height, float r, float c) : centre_(c) {
    const Trig t = trigOf(r);
    for (int x = 0; x < width; ++x) {
        const long double dx = x - width / 2;
        cosDx_.push_back(t.cos * dx);
        sinDx_.push_back(t.sin * dx);
    }
    for (int y = 0; y < height; ++y) {
        const long double dy = y - height / 2;
        cosDy_.push_back(t.cos * dy);
        sinDy_.push_back(t.sin * dy);
    }
}

void RotateForwardReference(const Bitmap& source, Bitmap& result, float r, float c) {
    const ForwardTurn turn(source.width(), source.height(), r, c);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const Place p = turn.placeOf(x, y);
            writeAt(result, p.column, p.row, source.pixel(x, y));
        }
}

void RotateInverseReference(const Bitmap& source, Bitmap& result, float r, float c) {
    const std::int64_t halfW = source.width() / 2;
    const std::int64_t halfH = source.height() / 2;
    const int d = result.width();
    const InverseTurn turn(d, r, c);
    for (int i = 0; i < result.height(); ++i) {
        const long double v = turn.rowOffset(i);
        for (int j = 0; j < d; ++j) {
            const std::int64_t b = turn.columnOf(static_cast<std::size_t>(j), v);
            const std::int64_t e = turn.rowOf(static_cast<std::size_t>(j), b);
            result.setPixel(j, i, readAt(source, halfW + b, halfH + e));
        }
    }
}

namespace {

// The shortcut both turns take: each coordinate is computed in doubles, and
// the extended format is needed only where the double lies within `bound`
// of a whole number. The bounds below hold the double's distance to the
// extended result of the same steps: every step of either rounds by at most
// 2^-53 (2^-64) of its operands' size, and the inputs rounded to doubles add
// as much again, so 4 * 2^-53 times the sum of the magnitudes involved covers
// it; we allow 16 (kDoubleAllowance). Beyond the bound no whole number lies
// between the two, so both truncate alike.

// The side of the blocks the forward turn works through, and the rows and
// columns of the inverse turn's (found by measuring), in pixels.
constexpr int kTurnTile = 64;
constexpr int kInverseBlockRows = 8, kInverseBlockColumns = 512;
// The result rows the forward turn's threads take at a time.
constexpr std::int64_t kForwardBandRows = 64;

// Truncates `v` when it is farther than `bound` from every whole number.
inline bool truncates(double v, double bound, std::int64_t& out) {
    if (!(std::fabs(v) < 4.0e15)) return false;
    const auto t = static_cast<std::int64_t>(v);
    const double fraction = std::fabs(v - static_cast<double>(t)); // exact below 2^52
    if (!(fraction > bound && fraction < 1.0 - bound)) return false;
    out = t;
    return true;
}

inline std::int64_t lane(__m128i v, int i) { return _mm_cvtsi128_si32(i == 0 ? v : _mm_srli_si128(v, 4)); }

inline void putRgb24(std::uint8_t* out, Colour c) {
    out[0] = static_cast<std::uint8_t>(blue(c));
    out[1] = static_cast<std::uint8_t>(green(c));
    out[2] = static_cast<std::uint8_t>(red(c));
}

double largest(const std::vector<long double>& values) {
    long double m = 0;
    for (long double v : values) m = std::max(m, std::fabs(v));
    return static_cast<double>(m);
}

// What the inverse turn's vector kernel reads: the steps in doubles, and
// the source (sourcePixels only for a 24-bit one).
struct InverseSteps {
    const double* uOverTan; // u / tan r of each column, in doubles
    const double* u;
    double overDivisor, cosR, overSin, boundB, boundE, largestB;
    std::int32_t halfWidth, halfHeight, sourceWidth, sourceHeight, sourceStride;
    std::int32_t lastWholeRead; // the last byte offset a 4-byte read may start at
    const std::uint8_t* sourcePixels;
};

namespace sse2 {
using Lanes = Sse2Lanes;
#include "transform/inverse_kernel.inc"
} // namespace sse2
QUORVEL_BEGIN_AVX2
namespace avx2 {
using Lanes = Avx2Lanes;
#include "transform/inverse_kernel.inc"
} // namespace avx2
QUORVEL_END_AVX2

} // namespace

void RotateForward(const Bitmap& source, Bitmap& result, float r, float c) {
    if (result.format() != PixelFormat::Rgb24) return RotateForwardReference(source, result, r, c);
    const int w = source.width(), h = source.height();
    const ForwardTurn turn(w, h, r, c);
    const std::vector<long double>& cosDx = turn.cosDx();
    const std::vector<long double>& sinDx = turn.sinDx();
    const std::vector<long double>& cosDy = turn.cosDy();
    const std::vector<long double>& sinDy = turn.sinDy();
    const auto toDoubles = [](const std::vector<long double>& v) { return std::vector<double>(v.begin(), v.end()); };
    const std::vector<double> cosDxD = toDoubles(cosDx), sinDxD = toDoubles(sinDx);
    const std::vector<double> cosDyD = toDoubles(cosDy), sinDyD = toDoubles(sinDy);
    const double cd = c;
    const double bound = kDoubleAllowance * (std::max(largest(cosDx), largest(sinDx)) + std::max(largest(cosDy), largest(sinDy)) +
                                  std::fabs(cd));
    const std::int64_t d = result.width(), dh = result.height();
    const bool trueColour = source.format() == PixelFormat::Rgb24;
    // The threads take bands of result rows, each carrying every source pixel
    // that lands in its band, in the order one thread carries them: each
    // place is written by one band, last by the same pixel as without bands.
    // A source row's pixels land in rows that move one way along the row (the
    // row of x grows with sin r * x), so those landing in a band are one run
    // of the row, found by searching the exact row of each place.
    const bool banded = std::isfinite(r) && std::isfinite(c);
    // Each band searches every source row for its run, so the bands are made
    // few: four a thread (for the threads to even out the work), of at least
    // kForwardBandRows rows. How the rows are banded changes no write.
    const std::int64_t bandsWanted = 4 * static_cast<std::int64_t>(threadCount());
    const std::int64_t bandRows = std::max(kForwardBandRows, (dh + bandsWanted - 1) / bandsWanted);
    forEachChunk(banded ? dh : 1, bandRows, [&](std::int64_t firstRow, std::int64_t endRow) {
        if (!banded) endRow = dh;
        std::vector<int> runStart(static_cast<std::size_t>(h), 0), runEnd(static_cast<std::size_t>(h), w);
        if (banded) {
            const bool growing = w < 2 || turn.sinDx().back() >= turn.sinDx().front();
            // The first x whose row is at least `limit` (growing rows) or below it
            // (shrinking ones), searched outward from `guess`, then by halves.
            const auto firstReaching = [&](int y, std::int64_t limit, int guess) {
                const auto reaches = [&](int x) { return x == w || (turn.rowOf(x, y) >= limit) == growing; };
                // Steps doubling away from the guess until reaches() changes, then halves:
                // reaches(hi) holds and reaches(lo - 1) does not.
                int lo = 0, hi = std::clamp(guess, 0, w);
                if (reaches(hi)) {
                    for (int step = 1; hi > 0; step *= 2) {
                        const int probe = std::max(0, hi - step);
                        if (!reaches(probe)) {
                            lo = probe + 1;
                            break;
                        }
                        hi = probe;
                    }
                } else {
                    lo = hi + 1;
                    hi = w;
                    for (int step = 1; lo < w; step *= 2) {
                        const int probe = std::min(w, lo - 1 + step);
                        if (reaches(probe)) {
                            hi = probe;
                            break;
                        }
                        lo = probe + 1;
                    }
                }
                while (lo < hi) {
                    const int mid = lo + (hi - lo) / 2;
                    if (reaches(mid)) hi = mid;
                    else lo = mid + 1;
                }
                return lo;
            };
            int previousStart = 0, previousEnd = w;
            for (int y = 0; y < h; ++y) {
                const auto k = static_cast<std::size_t>(y);
                runStart[k] = previousStart = firstReaching(y, growing ? firstRow : endRow, previousStart);
                runEnd[k] = previousEnd = firstReaching(y, growing ? endRow : firstRow, previousEnd);
            }
        }
        // The colours of a band of rows, for sources that are not 24-bit.
        std::vector<Colour> band(trueColour ? 0 : static_cast<std::size_t>(w) * kTurnTile);
        for (int y0 = 0; y0 < h; y0 += kTurnTile) {
            const int rows = std::min(kTurnTile, h - y0);
            bool reached = false;
            for (int s = 0; s < rows; ++s) reached |= runStart[static_cast<std::size_t>(y0 + s)] < runEnd[static_cast<std::size_t>(y0 + s)];
            if (!reached) continue;
            if (!trueColour)
                for (int s = 0; s < rows; ++s) source.readRow(y0 + s, band.data() + static_cast<std::size_t>(s) * w);
            // The band is written in slanted tiles so that its writes stay close
            // together in the result. Only 8-neighbours can land on the same place
            // (the turn keeps distances and a place is one pixel wide), and a
            // slant of one column per row puts every later neighbour of a pixel
            // in its own tile or a later one: the last write wins as it does in
            // row order.
            // Only the tiles that hold some run: pixel x of row s lies in tile (x + s) / kTurnTile.
            int firstTile = std::numeric_limits<int>::max(), endTile = 0;
            for (int s = 0; s < rows; ++s) {
                const auto k = static_cast<std::size_t>(y0 + s);
                if (runStart[k] >= runEnd[k]) continue;
                firstTile = std::min(firstTile, (runStart[k] + s) / kTurnTile);
                endTile = std::max(endTile, (runEnd[k] - 1 + s) / kTurnTile + 1);
            }
            for (int t = firstTile; t < endTile; ++t)
                for (int s = 0; s < rows; ++s) {
                    const int y = y0 + s;
                    const auto k = static_cast<std::size_t>(y);
                    const int xStart = std::max({0, t * kTurnTile - s, runStart[k]});
                    const int xEnd = std::min({w, (t + 1) * kTurnTile - s, runEnd[k]});
                    if (xStart >= xEnd) continue;
                    const std::uint8_t* sourceRow = trueColour ? source.row(y) : nullptr;
                    const Colour* colours = trueColour ? nullptr : band.data() + static_cast<std::size_t>(s) * w;
                    const auto write = [&](int x, std::int64_t column, std::int64_t row) {
                        // One unsigned comparison each: a negative place is far beyond the square.
                        if (static_cast<std::uint64_t>(column) >= static_cast<std::uint64_t>(d) ||
                            static_cast<std::uint64_t>(row - firstRow) >= static_cast<std::uint64_t>(endRow - firstRow))
                            return;
                        std::uint8_t* out = result.row(static_cast<int>(row)) + 3 * column;
                        if (trueColour) {
                            const std::uint8_t* in = sourceRow + 3 * static_cast<std::size_t>(x);
                            std::memcpy(out, in, 3);
                        } else {
                            putRgb24(out, colours[x]);
                        }
                    };
                    const auto columnOf = [&](std::size_t i) {
                        std::int64_t column;
                        if (!truncates((cosDxD[i] - sinDyD[k]) + cd, bound, column)) column = turn.columnOf(static_cast<int>(i), y);
                        return column;
                    };
                    const auto rowOf = [&](std::size_t i) {
                        std::int64_t row;
                        if (!truncates((cosDyD[k] + sinDxD[i]) + cd, bound, row)) row = turn.rowOf(static_cast<int>(i), y);
                        return row;
                    };
                    // Two pixels at a time, in the same steps as one at a time.
                    const __m128d sinDyPair = _mm_set1_pd(sinDyD[k]), cosDyPair = _mm_set1_pd(cosDyD[k]);
                    const __m128d centrePair = _mm_set1_pd(cd), boundPair = _mm_set1_pd(bound);
                    int x = xStart;
                    for (; x + 1 < xEnd; x += 2) {
                        const auto i = static_cast<std::size_t>(x);
                        __m128i columns, rows;
                        const int columnsPass = truncatesPair(
                            _mm_add_pd(_mm_sub_pd(_mm_loadu_pd(&cosDxD[i]), sinDyPair), centrePair), boundPair, columns);
                        const int rowsPass = truncatesPair(
                            _mm_add_pd(_mm_add_pd(cosDyPair, _mm_loadu_pd(&sinDxD[i])), centrePair), boundPair, rows);
                        for (int l = 0; l < 2; ++l) {
                            const std::int64_t column = columnsPass >> l & 1 ? lane(columns, l) : columnOf(i + l);
                            const std::int64_t row = rowsPass >> l & 1 ? lane(rows, l) : rowOf(i + l);
                            write(x + l, column, row);
                        }
                    }
                    if (x < xEnd) write(x, columnOf(static_cast<std::size_t>(x)), rowOf(static_cast<std::size_t>(x)));
                }
        }
    });
}

void RotateInverse(const Bitmap& source, Bitmap& result, float r, float c) {
    if (result.format() != PixelFormat::Rgb24) return RotateInverseReference(source, result, r, c);
    const std::int64_t halfW = source.width() / 2;
    const std::int64_t halfH = source.height() / 2;
    const int d = result.width();
    const InverseTurn turn(d, r, c);
    const Trig& t = turn.trig();
    const long double centre = turn.centre();
    const std::vector<double> uD(turn.u().begin(), turn.u().end());
    const std::vector<double> uOverTanD(turn.uOverTan().begin(), turn.uOverTan().end());
    const double divisorD = static_cast<double>(turn.divisor());
    const double cosD = static_cast<double>(t.cos), sinD = static_cast<double>(t.sin);
    // Multiplying by the reciprocals rounds once more than dividing would;
    // the bound's allowance covers that too.
    const double overDivisor = 1.0 / divisorD, overSin = 1.0 / sinD;
    const double perDivisor = std::fabs(overDivisor), perSin = std::fabs(overSin);
    // One bound for the whole square, from the largest magnitudes. The
    // column quotient is at most Q = (|u / tan r| + |v|) / |divisor| in the
    // extended format; its double, and the doubles these magnitudes are
    // formed in, exceed that by a factor below 1 + 2^-50 (fewer than eight
    // roundings of at most 2^-53 each). So 1.01 Q + 1 is more than any b either format truncates to
    // (largestB), and 1.01 (|cos r| largestB + |u|) / |sin r| + 1 more than any
    // row quotient from such a b (largestRow): each is a magnitude of the
    // error sum behind boundB and boundE. A b beyond largestB takes the
    // extended format for its row (inReach), so boundE holds for every b
    // that reaches the double row step.
    double largestU = 0, largestUOverTan = 0;
    for (int j = 0; j < d; ++j) {
        largestU = std::max(largestU, std::fabs(uD[static_cast<std::size_t>(j)]));
        largestUOverTan = std::max(largestUOverTan, std::fabs(uOverTanD[static_cast<std::size_t>(j)]));
    }
    const double largestV = std::max(std::fabs(static_cast<double>(-centre)),
                                     std::fabs(static_cast<double>((result.height() - 1) - centre)));
    const double largestB = 1.01 * (largestUOverTan + largestV) * perDivisor + 1;
    const double boundB = kDoubleAllowance * ((largestUOverTan + largestV) * perDivisor + largestB);
    const double largestRow = 1.01 * (std::fabs(cosD) * largestB + largestU) * perSin + 1;
    const double boundE = kDoubleAllowance * ((std::fabs(cosD) * largestB + largestU) * perSin + largestRow);
    // Blocks of the result, each pixel computed on its own: the reads of a
    // block stay close together in the source.
    const bool trueColour = source.format() == PixelFormat::Rgb24;
    const std::int64_t sourceWidth = source.width(), sourceHeight = source.height();
    const bool direct = trueColour && !source.empty();
    const std::size_t sourceBytes = source.stride() * static_cast<std::size_t>(source.height());
    const InverseSteps steps{uOverTanD.data(), uD.data(), overDivisor, cosD, overSin, boundB, boundE, largestB,
                             static_cast<std::int32_t>(halfW), static_cast<std::int32_t>(halfH), source.width(),
                             source.height(), static_cast<std::int32_t>(source.stride()),
                             static_cast<std::int32_t>(sourceBytes) - 4, direct ? source.row(0) : nullptr};
    const bool avx2 = processorHasAvx2();
    // Every result pixel is fetched on its own: the threads take blocks of rows.
    forEachChunk(result.height(), kInverseBlockRows, [&](std::int64_t first, std::int64_t end) {
        for (int i0 = static_cast<int>(first); i0 < end; i0 += kInverseBlockRows) {
            const int iEnd = std::min(i0 + kInverseBlockRows, result.height());
            for (int j0 = 0; j0 < d; j0 += kInverseBlockColumns) {
                const int jEnd = std::min(j0 + kInverseBlockColumns, d);
                for (int i = i0; i < iEnd; ++i) {
                    const long double v = turn.rowOffset(i);
                    const double vD = static_cast<double>(v);
                    std::uint8_t* out = result.row(i) + 3 * static_cast<std::size_t>(j0);
                    const auto copy = [&](std::uint8_t* out, std::int64_t b, std::int64_t e) {
                        const std::int64_t x = halfW + b, y = halfH + e;
                        if (x < 0 || y < 0 || x >= sourceWidth || y >= sourceHeight) {
                            out[0] = out[1] = out[2] = 0;
                        } else if (trueColour) {
                            const std::uint8_t* in = source.row(static_cast<int>(y)) + 3 * x;
                            std::memcpy(out, in, 3);
                        } else {
                            const Colour colour = source.pixel(static_cast<int>(x), static_cast<int>(y));
                            putRgb24(out, colour == CLR_INVALID ? kBlack : colour);
                        }
                    };
                    const auto fetch = [&](std::uint8_t* out, std::size_t k) {
                        std::int64_t b;
                        if (!truncates((uOverTanD[k] + vD) * overDivisor, boundB, b)) b = turn.columnOf(k, v);
                        std::int64_t e;
                        const double bD = static_cast<double>(b);
                        if (!(std::fabs(bD) <= largestB) || !truncates((cosD * bD - uD[k]) * overSin, boundE, e))
                            e = turn.rowOf(k, b);
                        copy(out, b, e);
                    };
                    // Groups of pixels in the vector kernel, the rest one at a time.
                    const int j = avx2 ? avx2::fetchGroups(steps, vD, j0, jEnd, d, out, fetch, copy)
                                       : sse2::fetchGroups(steps, vD, j0, jEnd, d, out, fetch, copy);
                    out += 3 * static_cast<std::size_t>(j - j0);
                    for (int k = j; k < jEnd; ++k, out += 3) fetch(out, static_cast<std::size_t>(k));
                }
            }
        }
    });
}

Bitmap rotatePicture(const Bitmap& source, std::int32_t angle, RotationAlgorithm algorithm) {
    const std::int64_t side = rotationSide(source.width(), source.height());
    requirePictureSize("The rotated picture", side, side);
    // The inverse turn writes every pixel: its square need not be made white first.
    Bitmap result = algorithm == RotationAlgorithm::Inverse ? Bitmap::unfilled(static_cast<int>(side), static_cast<int>(side))
                                                            : Bitmap(static_cast<int>(side), static_cast<int>(side));
    const float r = rotationRadians(angle);
    if (algorithm == RotationAlgorithm::Forward)
        RotateForward(source, result, r, rotationCentre(side));
    else
        RotateInverse(source, result, r, rotationCentre(side));
    return result;
}

} // namespace quorvel
