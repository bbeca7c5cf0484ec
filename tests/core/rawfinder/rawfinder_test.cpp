#include "rawfinder/rawfinder.h"

#include "app/raw_finder.h"
#include "common/error.h"
#include "common/parallel.h"
#include "app/rawfinder_view.h"
#include "support/bmp_builder.h"

#include "support/scene_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <cstring>
#include <set>
#include <vector>

namespace quorvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Dump {
    RawLayout layout;
    Bytes bytes;
};

// The scene in `format`, behind `header` bytes of a file header (a few fields,
// then zeros), rows rounded up to `pad` bytes. 16-bit gray gets noise in its
// low byte, as a sensor gives.
Dump makeDump(RawFormat format, int width, int height, std::int64_t header, int pad, unsigned seed = 1) {
    const std::int64_t bpp = rawBytesPerPixel(format);
    const std::int64_t stride = (width * bpp + pad - 1) / pad * pad;
    Dump d{{format, width, height, header, stride}, encodeRawLayout(test::scenePicture(width, height, seed), format, header, stride)};
    std::mt19937 random(seed);
    for (std::int64_t i = 0; i < std::min<std::int64_t>(header, 24); ++i) d.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
    if (format == RawFormat::Gray16le || format == RawFormat::Gray16be)
        for (std::int64_t y = 0; y < height; ++y)
            for (std::int64_t x = 0; x < width; ++x)
                d.bytes[static_cast<std::size_t>(header + y * stride + 2 * x + (format == RawFormat::Gray16le ? 0 : 1))] =
                    static_cast<std::uint8_t>(random());
    return d;
}

struct FindCase {
    const char* desc;
    RawFormat format;
    int width, height;
    std::int64_t header;
    int pad;
};
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.desc; }

class RawFinderFinds : public ::testing::TestWithParam<FindCase> {};

TEST_P(RawFinderFinds, TheTrueLayoutFirstUnderAPlainName) {
    const FindCase& c = GetParam();
    const Dump d = makeDump(c.format, c.width, c.height, c.header, c.pad);
    const std::vector<RawCandidate> found = findRawLayouts(d.bytes.data(), d.bytes.size(), "dump.raw", 3);
    ASSERT_FALSE(found.empty());
    std::string ranked;
    for (const RawCandidate& f : found) ranked += "\n  " + rawCandidateLine(f);
    EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(d.layout)) << ranked;
    EXPECT_FALSE(found[0].nameHint);
    // The score is a chance, not a margin: the first is ahead of the next.
    EXPECT_GT(found[0].score, found[1].score) << ranked;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RawFinderFinds,
    ::testing::Values(FindCase{"gray8", RawFormat::Gray8, 120, 90, 0, 1},
                      FindCase{"gray8_odd_padded_header", RawFormat::Gray8, 97, 61, 54, 4},
                      FindCase{"gray16le_header_of_rows", RawFormat::Gray16le, 160, 100, 512, 1},
                      FindCase{"gray16be", RawFormat::Gray16be, 130, 90, 0, 1},
                      FindCase{"rgb565le", RawFormat::Rgb565le, 200, 150, 0, 1},
                      FindCase{"rgb565be_odd_header", RawFormat::Rgb565be, 151, 99, 54, 1},
                      FindCase{"rgb565be_bgr", RawFormat::Rgb565beBgr, 128, 96, 0, 1},
                      FindCase{"rgb555le_long_header", RawFormat::Rgb555le, 180, 120, 4096, 1},
                      FindCase{"rgb24", RawFormat::Rgb24, 203, 141, 0, 1},
                      FindCase{"bgr24_padded", RawFormat::Bgr24, 99, 77, 54, 4},
                      FindCase{"rgb565le_padded_by_a_pixel", RawFormat::Rgb565le, 333, 120, 0, 4},
                      FindCase{"rgb555le_padded_by_a_pixel", RawFormat::Rgb555le, 177, 130, 0, 4},
                      FindCase{"rgba32_padded_by_three_pixels", RawFormat::Rgba32, 133, 100, 0, 16},
                      FindCase{"rgba32_header", RawFormat::Rgba32, 140, 90, 512, 1},
                      FindCase{"bgra32", RawFormat::Bgra32, 111, 70, 0, 1},
                      FindCase{"argb32_padded_header", RawFormat::Argb32, 150, 100, 54, 16}),
    [](const auto& info) { return std::string(info.param.desc); });

// A dark picture between black borders leaves the top byte of its 16-bit
// samples no edge to show where rows start and little to code beside their
// noisy low byte: the true byte order must still rank above the other one.
TEST(RawFinder, SixteenBitGrayKeepsItsNoiseInTheLowByte) {
    struct Case {
        RawFormat format, swapped;
        int width, height;
        unsigned seed;
    };
    for (const Case& c : {Case{RawFormat::Gray16le, RawFormat::Gray16be, 256, 192, 1},
                          Case{RawFormat::Gray16be, RawFormat::Gray16le, 256, 192, 2},
                          Case{RawFormat::Gray16le, RawFormat::Gray16be, 321, 203, 3},
                          Case{RawFormat::Gray16be, RawFormat::Gray16le, 480, 320, 4}}) {
        const Bitmap scene = test::scenePicture(c.width, c.height, c.seed);
        Bitmap dark = Bitmap::unfilled(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const Colour v = scene.pixel(x, y);
                const bool border = x < c.width / 9 || x >= c.width - c.width / 9;
                dark.setPixel(x, y, border ? rgb(0, 0, 0) : rgb(red(v) / 8, green(v) / 8, blue(v) / 8));
            }
        const RawLayout truth{c.format, c.width, c.height, 0, 2 * c.width};
        Bytes bytes = encodeRawLayout(dark, c.format, 0, truth.stride);
        std::mt19937 random(c.seed);
        for (std::size_t i = c.format == RawFormat::Gray16le ? 0 : 1; i < bytes.size(); i += 2)
            bytes[i] = static_cast<std::uint8_t>(random());
        RawLayout swapped = truth;
        swapped.format = c.swapped;
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 40);
        std::vector<std::string> ranked;
        for (const RawCandidate& f : found) ranked.push_back(rawLayoutText(f.layout));
        const auto right = std::find(ranked.begin(), ranked.end(), rawLayoutText(truth));
        ASSERT_NE(right, ranked.end()) << rawLayoutText(truth);
        EXPECT_LT(right - ranked.begin(), std::find(ranked.begin(), ranked.end(), rawLayoutText(swapped)) - ranked.begin())
            << rawLayoutText(truth);
    }
}

// A header of random bytes longer than a row: its rows are as busy across as
// down, which a picture's rows are not, so they all go to the header.
TEST(RawFinder, AHeaderOfRandomBytesEndsWhereThePictureBegins) {
    struct Case {
        RawFormat format;
        int width, height;
        std::int64_t header;
    };
    for (const Case& c : {Case{RawFormat::Argb32, 97, 61, 512}, Case{RawFormat::Rgb565le, 64, 64, 4096},
                          Case{RawFormat::Gray8, 120, 90, 1000}, Case{RawFormat::Bgr24, 160, 100, 4096}}) {
        // The scene under a fine texture in its lower half, as a picture may
        // end in grass: its last rows are busier than its first.
        const Bitmap scene = test::scenePicture(c.width, c.height, 5);
        Bitmap busy = Bitmap::unfilled(c.width, c.height);
        std::mt19937 random(7);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int grain = y >= c.height / 2 ? static_cast<int>(random() % 81) - 40 : 0;
                const auto textured = [grain](int v) { return std::clamp(v + grain, 0, 255); };
                const Colour v = scene.pixel(x, y);
                busy.setPixel(x, y, rgb(textured(red(v)), textured(green(v)), textured(blue(v))));
            }
        const RawLayout truth{c.format, c.width, c.height, c.header, c.width * rawBytesPerPixel(c.format)};
        Bytes bytes = encodeRawLayout(busy, c.format, c.header, truth.stride);
        for (std::int64_t i = 0; i < c.header; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << rawCandidateLine(found[0]);
    }
}


// A disc on black behind a header of a few fields and zeros, shorter than a
// row: the black rows above the disc are the picture's own, since the zeros
// end inside a row, not where a row begins.
TEST(RawFinder, BlackAboveADiscIsNoHeaderOfZeros) {
    struct Case {
        RawFormat format;
        std::int64_t header;
    };
    for (const Case& c : {Case{RawFormat::Gray8, 54}, Case{RawFormat::Rgb565be, 200}, Case{RawFormat::Rgb565le, 54},
                          Case{RawFormat::Bgra32, 512}}) {
        const int width = 160, height = 120;
        const Bitmap scene = test::scenePicture(width, height, 6);
        Bitmap disc = Bitmap::unfilled(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int dx = x - width / 2, dy = y - height / 2;
                disc.setPixel(x, y, dx * dx + dy * dy < 50 * 50 ? scene.pixel(x, y) : rgb(0, 0, 0));
            }
        const RawLayout truth{c.format, width, height, c.header, width * rawBytesPerPixel(c.format)};
        Bytes bytes = encodeRawLayout(disc, c.format, c.header, truth.stride);
        std::mt19937 random(9);
        for (std::int64_t i = 0; i < 24; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << rawCandidateLine(found[0]);
    }
}

// `inside` within the ellipse that touches the picture's four edges, black around it.
Bitmap inscribedOnBlack(const Bitmap& inside) {
    const int width = inside.width(), height = inside.height();
    Bitmap disc = Bitmap::unfilled(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5) / (width / 2.0) - 1, dy = (y + 0.5) / (height / 2.0) - 1;
            disc.setPixel(x, y, dx * dx + dy * dy < 1 ? inside.pixel(x, y) : rgb(0, 0, 0));
        }
    return disc;
}

// A disc on black as wide as the picture, its rows padded with zeros: the
// rows above and below it are black to their end, but those across it show
// where the padding is, so the padded stride wins over the packed one read
// behind a longer header (a sheared reading the name's size also fits).
TEST(RawFinder, PaddingOfAPictureOnBlackShowsInTheRowsAcrossIt) {
    struct Case {
        RawFormat format;
        int width, height;
        std::int64_t header;
        int pad;
    };
    for (const Case& c : {Case{RawFormat::Gray8, 333, 250, 0, 4}, Case{RawFormat::Rgb565le, 321, 203, 512, 4},
                          Case{RawFormat::Rgb24, 1023, 300, 54, 16}, Case{RawFormat::Rgb555le, 97, 61, 54, 16},
                          Case{RawFormat::Gray16le, 333, 500, 54, 4}, Case{RawFormat::Gray16be, 333, 500, 512, 4}}) {
        const Bitmap disc = inscribedOnBlack(test::scenePicture(c.width, c.height, 8));
        const std::int64_t bpp = rawBytesPerPixel(c.format);
        const RawLayout truth{c.format, c.width, c.height, c.header, (c.width * bpp + c.pad - 1) / c.pad * c.pad};
        Bytes bytes = encodeRawLayout(disc, c.format, c.header, truth.stride);
        std::mt19937 random(11);
        for (std::int64_t i = 0; i < std::min<std::int64_t>(c.header, 24); ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
        if (c.format == RawFormat::Gray16le || c.format == RawFormat::Gray16be)
            for (std::int64_t y = 0; y < c.height; ++y)
                for (std::int64_t x = 0; x < c.width; ++x)
                    bytes[static_cast<std::size_t>(c.header + y * truth.stride + 2 * x + (c.format == RawFormat::Gray16le ? 0 : 1))] =
                        static_cast<std::uint8_t>(random());
        const std::string named = "shot_" + std::to_string(c.width) + "x" + std::to_string(c.height) + "_" + rawFormatName(c.format) + ".raw";
        for (const std::string& name : {std::string("dump.raw"), named}) {
            const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), name, 1);
            ASSERT_FALSE(found.empty());
            EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << name << ": " << rawCandidateLine(found[0]);
        }
    }
}

// A bright patch fading smoothly into grey, without noise.
Bitmap smoothGrey(int width, int height) {
    Bitmap smooth = Bitmap::unfilled(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x - width * 0.4, dy = y - height * 0.6;
            const int level = std::clamp(static_cast<int>(40 + 200 * std::exp(-(dx * dx + dy * dy) / (width * width / 6.0))), 0, 255);
            smooth.setPixel(x, y, rgb(level, level, level));
        }
    return smooth;
}

// A smooth grey picture at one byte a pixel: two neighbours read as one
// 16-bit pixel code about as short, but their bytes sit a level or two apart
// where a 16-bit sample's low byte would run through its whole range.
TEST(RawFinder, SmoothOneByteGreyIsNotReadAsSixteenBitGrey) {
    for (const auto& [width, height] : {std::pair{256, 192}, std::pair{320, 240}, std::pair{480, 320}}) {
        const RawLayout truth{RawFormat::Gray8, width, height, 0, width};
        const Bytes bytes = encodeRawLayout(smoothGrey(width, height), RawFormat::Gray8, 0, width);
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << rawCandidateLine(found[0]);
    }
}

// Stretched ten times across, a smooth grey picture repeats nearly every
// pixel: each lane codes a run of zero residuals. A five-bit lane coded as if
// it could take any byte value would pay for values it never takes, more for
// the four lanes of a 5-5-5 pixel than for the three of a 5-6-5 one.
TEST(RawFinder, ASmoothGreyPictureInFiveBitChannelsIsReadAsSuch) {
    const Bitmap narrow = smoothGrey(40, 300);
    Bitmap wide = Bitmap::unfilled(400, 300);
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x) wide.setPixel(x, y, narrow.pixel(x / 10, y));
    for (const std::int64_t header : {0, 512}) {
        const RawLayout truth{RawFormat::Rgb555le, 400, 300, header, 800};
        Bytes bytes = encodeRawLayout(wide, truth.format, header, truth.stride);
        for (std::int64_t i = 0; i < std::min<std::int64_t>(header, 24); ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + 11);
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        // Only the format is asked: the picture repeats every ten pixels across,
        // so a reading that slides by ten pixels a row is nearly as good a picture.
        EXPECT_EQ(found[0].layout.format, truth.format) << rawLayoutText(truth) << " -> " << rawCandidateLine(found[0]);
    }
}

// Rows of noise padded with zeros: every reading of them codes as long, and
// the small tie-break for wider pixels would take the narrow pixels two or
// three bytes at a time. But padding begins where a pixel ends, not inside the
// last one of every row. (Rows of noise look like a header of random bytes, so
// where the picture begins is not asked.)
TEST(RawFinder, NarrowPixelsAreNotReadAsWiderOnes) {
    struct Case {
        RawFormat format;
        int width, height, pad;
    };
    for (const Case& c : {Case{RawFormat::Gray8, 97, 61, 16}, Case{RawFormat::Gray8, 101, 80, 8}}) {
        const std::int64_t bpp = rawBytesPerPixel(c.format);
        const RawLayout truth{c.format, c.width, c.height, 0, (c.width * bpp + c.pad - 1) / c.pad * c.pad};
        Bytes bytes(static_cast<std::size_t>(truth.stride * c.height), 0);
        std::mt19937 random(12);
        for (std::int64_t y = 0; y < c.height; ++y)
            for (std::int64_t i = 0; i < c.width * bpp; ++i)
                bytes[static_cast<std::size_t>(y * truth.stride + i)] = static_cast<std::uint8_t>(1 + random() % 255);
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        const RawLayout& first = found[0].layout;
        EXPECT_TRUE(first.format == truth.format && first.width == truth.width && first.stride == truth.stride)
            << rawLayoutText(truth) << " -> " << rawCandidateLine(found[0]);
    }
}

using test::hueWheel;

// Padding after rows that end in black is told from black pixels only by its
// own bytes: zero alpha where the pixels are opaque, or a byte that is no whole
// pixel. Constant padding must cost next to nothing to code once it is
// learnt, as black pixels do, or the padding is read as more black pixels.
TEST(RawFinder, ZeroPaddingAfterABlackMarginIsReadAsPadding) {
    for (const auto& [format, stride] : {std::pair{RawFormat::Rgba32, 400}, std::pair{RawFormat::Bgra32, 400}, std::pair{RawFormat::Rgb24, 292}})
        for (const std::int64_t header : {0, 54}) {
            const RawLayout truth{format, 97, 61, header, stride};
            Bytes bytes = encodeRawLayout(hueWheel(97, 61, true), format, header, truth.stride);
            for (std::int64_t i = 0; i < std::min<std::int64_t>(header, 24); ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + 11);
            const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
            ASSERT_FALSE(found.empty());
            // The wheel's hues run both ways round alike: red and blue are not asked.
            const RawLayout& first = found[0].layout;
            EXPECT_TRUE(first.width == truth.width && first.stride == truth.stride && first.offset == truth.offset &&
                        rawBytesPerPixel(first.format) == rawBytesPerPixel(format))
                << rawLayoutText(truth) << " -> " << rawCandidateLine(found[0]);
        }
}

// A picture on black that touches none of its edges wraps from row to row
// in black at any width, and a reading a pixel narrower or wider slants it
// without costing more to code: only its margins, black down every row of
// the true reading, slide across the columns of a sheared one. (Its 16- and
// 24-bit colour dumps are still read sheared: over their rows a drift of a
// byte a row does not carry the margins across.)
TEST(RawFinder, APictureWithinBlackMarginsIsNotReadSheared) {
    struct Case {
        RawFormat format;
        int width, height;
        std::int64_t header;
    };
    for (const Case& c : {Case{RawFormat::Gray16le, 256, 192, 0}, Case{RawFormat::Gray16le, 97, 61, 54},
                          Case{RawFormat::Rgba32, 480, 320, 0}, Case{RawFormat::Rgba32, 321, 203, 54},
                          Case{RawFormat::Bgra32, 333, 500, 54}, Case{RawFormat::Bgra32, 256, 192, 0}}) {
        const std::int64_t stride = c.width * rawBytesPerPixel(c.format);
        Bytes bytes = encodeRawLayout(hueWheel(c.width, c.height, true), c.format, c.header, stride);
        for (std::int64_t i = 0; i < std::min<std::int64_t>(c.header, 24); ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + 11);
        if (c.format == RawFormat::Gray16le) {
            std::mt19937 random(5);
            for (std::int64_t y = 0; y < c.height; ++y)
                for (std::int64_t x = 0; x < c.width; ++x) bytes[static_cast<std::size_t>(c.header + y * stride + 2 * x)] = static_cast<std::uint8_t>(random());
        }
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        const RawLayout& first = found[0].layout;
        EXPECT_TRUE(first.width == c.width && first.stride == stride && rawBytesPerPixel(first.format) == rawBytesPerPixel(c.format))
            << rawFormatName(c.format) << " " << c.width << "x" << c.height << " -> " << rawCandidateLine(found[0]);
    }
}

// A disc on black in 32-bit pixels whose alpha is set everywhere: its black
// bytes are not zero, but its rows still begin and end in black, which says
// nothing of where they start; the readings a pixel off must not win on it.
TEST(RawFinder, OpaqueBlackAroundADiscHidesWhereRowsStart) {
    struct Case {
        RawFormat format;
        int width, height;
        std::int64_t header;
    };
    for (const Case& c : {Case{RawFormat::Argb32, 321, 203, 54}, Case{RawFormat::Rgba32, 640, 400, 0},
                          Case{RawFormat::Bgra32, 480, 320, 512}}) {
        const Bitmap smooth = smoothGrey(c.width, c.height);
        const Bitmap scene = test::scenePicture(c.width, c.height, 14);
        Bitmap mixed = Bitmap::unfilled(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const Colour v = smooth.pixel(x, y), w = scene.pixel(x, y);
                mixed.setPixel(x, y, rgb((red(v) + red(w)) / 2, green(v) * 3 / 4, blue(w) / 2));
            }
        const Bitmap disc = inscribedOnBlack(mixed);
        const std::int64_t stride = c.width * 4;
        const RawLayout truth{c.format, c.width, c.height, c.header, stride};
        Bytes bytes = encodeRawLayout(disc, c.format, c.header, stride);
        std::mt19937 random(15);
        for (std::int64_t i = 0; i < std::min<std::int64_t>(c.header, 24); ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << rawCandidateLine(found[0]);
    }
}

// A disc on black touching the picture's four edges, behind a header of a
// few fields and zeros longer than a row: where the zeros end and the black
// begins the bytes do not tell, so both readings come first; the last row
// shows something, so the zero rows above go to the header ahead of the
// reading that takes them for the picture's black.
TEST(RawFinder, AHeaderOfZerosMeetingBlackGivesBothEnds) {
    struct Case {
        RawFormat format;
        int width, height;
        std::int64_t header;
    };
    for (const Case& c : {Case{RawFormat::Gray8, 480, 320, 4096}, Case{RawFormat::Rgb565le, 256, 192, 4096},
                          Case{RawFormat::Rgb24, 321, 203, 1000}}) {
        const Bitmap disc = inscribedOnBlack(test::scenePicture(c.width, c.height, 16));
        const std::int64_t stride = c.width * rawBytesPerPixel(c.format);
        const RawLayout truth{c.format, c.width, c.height, c.header, stride};
        Bytes bytes = encodeRawLayout(disc, c.format, c.header, stride);
        std::mt19937 random(17);
        for (std::size_t i = 0; i < 24; ++i) bytes[i] = static_cast<std::uint8_t>(random());
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 2);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << rawCandidateLine(found[0]) << "\n" << rawCandidateLine(found[1]);
        EXPECT_LT(found[1].layout.offset, truth.offset);
        EXPECT_EQ(found[1].layout.width, truth.width);
        EXPECT_GT(found[0].score, found[1].score);
    }
}

// A cool picture (a blue cast over the scene, as a night sky gives) whose
// blue is still near black in its shadows: the order of red and blue follows
// the shadows, not the cast.
TEST(RawFinder, RedAndBlueFollowTheShadowsOfACoolPicture) {
    for (const RawFormat format : {RawFormat::Rgb24, RawFormat::Bgr24, RawFormat::Rgba32, RawFormat::Bgra32,
                                   RawFormat::Rgb565be, RawFormat::Rgb565beBgr}) {
        const int width = 256, height = 192;
        const Bitmap scene = test::scenePicture(width, height, 3);
        Bitmap cool = Bitmap::unfilled(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Colour v = scene.pixel(x, y);
                cool.setPixel(x, y, rgb(red(v), green(v), blue(v) < 30 ? blue(v) / 8 : std::min(255, blue(v) + 70)));
            }
        const std::int64_t stride = width * rawBytesPerPixel(format);
        const RawLayout truth{format, width, height, 0, stride};
        const Bytes bytes = encodeRawLayout(cool, format, 0, stride);
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << rawCandidateLine(found[0]);
    }
}

// The scene stretched into a 4000 x 60 strip, drifting a few pixels a row as
// a slanted picture does; `grey`: its colours made grey.
Bitmap stretchedStrip(bool grey) {
    const int width = 4000, height = 60, sourceSize = 400;
    const Bitmap scene = test::scenePicture(sourceSize, sourceSize, 4);
    Bitmap strip = Bitmap::unfilled(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double sx = (x + 0.5) * sourceSize / width - 0.5 + 0.6 * y;
            const int x0 = std::clamp(static_cast<int>(sx), 0, sourceSize - 1), x1 = std::min(x0 + 1, sourceSize - 1);
            const double f = std::clamp(sx - x0, 0.0, 1.0);
            const Colour l = scene.pixel(x0, y * sourceSize / height), r = scene.pixel(x1, y * sourceSize / height);
            const auto mix = [f](int u, int v) { return static_cast<int>(u * (1 - f) + v * f + 0.5); };
            const int redLevel = mix(red(l), red(r)), greenLevel = mix(green(l), green(r)), blueLevel = mix(blue(l), blue(r));
            const int level = (redLevel + greenLevel + blueLevel) / 3;
            strip.setPixel(x, y, grey ? rgb(level, level, level) : rgb(redLevel, greenLevel, blueLevel));
        }
    return strip;
}

// A strip is smooth across its rows and changes fast down them: the width
// scans' valleys are too broad and too far off to place its stride to a
// pixel, but its rows' starts are its largest jumps. Grey written as 16-bit
// colour codes about as short as 16-bit grey, but only the colour reading
// makes every pixel grey.
TEST(RawFinder, AStripStretchedWideIsReadAtItsWidthAndFormat) {
    struct Case {
        RawFormat format;
        bool grey;
    };
    for (const Case& c : {Case{RawFormat::Gray8, false}, Case{RawFormat::Rgb565le, false}, Case{RawFormat::Rgb24, false},
                          Case{RawFormat::Rgba32, false}, Case{RawFormat::Rgb565le, true}, Case{RawFormat::Rgb565be, true}}) {
        const Bitmap strip = stretchedStrip(c.grey);
        const std::int64_t stride = strip.width() * rawBytesPerPixel(c.format);
        const RawLayout truth{c.format, strip.width(), strip.height(), 0, stride};
        const Bytes bytes = encodeRawLayout(strip, c.format, 0, stride);
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << rawCandidateLine(found[0]);
    }
}

// `source` stretched into a 4000 x 60 strip, bilinearly.
Bitmap stretchedInto4000By60(const Bitmap& source) {
    const int width = 4000, height = 60;
    Bitmap strip = Bitmap::unfilled(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double sx = (x + 0.5) * source.width() / width - 0.5;
            const int x0 = std::clamp(static_cast<int>(sx), 0, source.width() - 1), x1 = std::min(x0 + 1, source.width() - 1);
            const double f = std::clamp(sx - x0, 0.0, 1.0);
            const int sy = (2 * y + 1) * source.height() / (2 * height);
            const Colour l = source.pixel(x0, sy), r = source.pixel(x1, sy);
            const auto mix = [f](int u, int v) { return static_cast<int>(u * (1 - f) + v * f + 0.5); };
            strip.setPixel(x, y, rgb(mix(red(l), red(r)), mix(green(l), green(r)), mix(blue(l), blue(r))));
        }
    return strip;
}


// A wheel of hues stretched into a strip: its rows begin and end in black,
// which says nothing of where they start; each is smooth across, so that
// readings slanting them by tens of pixels a row code as short; and rows six
// of the wheel's apart differ so much down that the width scan's valley is
// broad. Only the strides near its floor keep the rows in line.
TEST(RawFinder, AStripOnBlackIsNotReadSlanted) {
    const Bitmap strip = stretchedInto4000By60(hueWheel(370, 370, false));
    for (const RawFormat format : {RawFormat::Rgb24, RawFormat::Bgr24})
        for (const std::int64_t header : {0, 54, 512, 1000}) {
            const std::int64_t stride = strip.width() * rawBytesPerPixel(format);
            const RawLayout truth{format, strip.width(), strip.height(), header, stride};
            Bytes bytes = encodeRawLayout(strip, format, header, stride);
            std::mt19937 random(19);
            for (std::int64_t i = 0; i < std::min<std::int64_t>(header, 24); ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
            const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
            ASSERT_FALSE(found.empty());
            EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << rawCandidateLine(found[0]);
        }
}

// A star field: a dark sky whose channels keep levels of their own under
// their noise, with a bright point for every `sparseness` pixels.
Bitmap starField(int width, int height, unsigned seed, int sparseness) {
    std::mt19937 random(seed);
    const auto level = [](double v) { return std::clamp(static_cast<int>(v + 0.5), 0, 255); };
    const auto noise = [&random] { return static_cast<double>(random() % 11 + random() % 11) - 10; };
    Bitmap sky = Bitmap::unfilled(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double r = 12 + noise(), g = 15 + noise(), b = 13 + noise();
            sky.setPixel(x, y, rgb(level(r), level(g), level(b)));
        }
    for (int k = 0; k < width * height / sparseness; ++k) {
        const int cx = static_cast<int>(random() % static_cast<unsigned>(width));
        const int cy = static_cast<int>(random() % static_cast<unsigned>(height));
        const auto uniform = [&random](unsigned levels) { return static_cast<double>(random() % levels); };
        const double peak = 40 + uniform(216), radius = 0.6 + uniform(100) / 50;
        const double redShare = 0.6 + uniform(40) / 100, blueShare = 0.6 + uniform(40) / 100;
        for (int y = std::max(0, cy - 3); y <= std::min(height - 1, cy + 3); ++y)
            for (int x = std::max(0, cx - 3); x <= std::min(width - 1, cx + 3); ++x) {
                const double v = peak * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (radius * radius));
                const Colour c = sky.pixel(x, y);
                sky.setPixel(x, y, rgb(level(red(c) + v * redShare), level(green(c) + v), level(blue(c) + v * blueShare)));
            }
    }
    return sky;
}

// A star field is mostly noise: the code length of one-byte grey, or of a
// reading a pixel off or at another width, is within that noise of the true
// one's. Its 24-bit pixels show in the channels' levels, which repeat every
// three bytes; its rows in where they start, once a bright point or two at
// the wraps of a reading of few rows no longer pass for an edge.
TEST(RawFinder, AStarFieldIsReadAtItsWidthAndPixelSize) {
    struct Case {
        RawFormat format;
        int width, height;
        std::int64_t header;
        int pad;
        unsigned seed;
        int sparseness;
    };
    for (const Case& c : {// 24-bit pixels, read as one-byte grey at the true stride or one a byte off
                          Case{RawFormat::Rgb24, 256, 192, 0, 1, 1, 80}, Case{RawFormat::Bgr24, 321, 203, 54, 4, 1, 80},
                          Case{RawFormat::Rgb24, 480, 320, 54, 1, 1, 80},
                          // a pixel off, or at widths of a few rows
                          Case{RawFormat::Gray8, 256, 192, 0, 1, 1, 300}, Case{RawFormat::Gray16le, 321, 203, 0, 1, 2, 300},
                          Case{RawFormat::Rgb24, 256, 192, 0, 1, 2, 300}}) {
        const std::int64_t bpp = rawBytesPerPixel(c.format);
        const std::int64_t stride = (c.width * bpp + c.pad - 1) / c.pad * c.pad;
        const RawLayout truth{c.format, c.width, c.height, c.header, stride};
        const Bytes bytes = encodeRawLayout(starField(c.width, c.height, c.seed, c.sparseness), c.format, c.header, stride);
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        // Red and blue, and the byte order of 16-bit grey, are the star colours' to tell, not the rows'.
        const RawLayout& first = found[0].layout;
        EXPECT_TRUE(first.width == truth.width && first.stride == truth.stride && first.offset == truth.offset &&
                    rawBytesPerPixel(first.format) == bpp)
            << rawLayoutText(truth) << " -> " << rawCandidateLine(found[0]);
    }
}

// A small picture of a dark sky, shrunk from a large star field as a
// photograph is shrunk: its noise averaged away, it codes nearly as short
// wrapped into a few long rows behind a long header as in its own rows, and
// which of its many readings is true its bytes hardly tell. A reading of
// fewer rows than that is no likely picture.
TEST(RawFinder, ASmallDarkSkyIsNotReadAsAFewLongRows) {
    for (RawFormat format : kAllRawFormats)
        for (const auto& [width, height] : {std::pair{64, 64}, std::pair{97, 61}}) {
            const Bitmap large = starField(8 * width, 8 * height, 1, 20);
            Bitmap sky = Bitmap::unfilled(width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    int r = 0, g = 0, b = 0;
                    for (int dy = 0; dy < 8; ++dy)
                        for (int dx = 0; dx < 8; ++dx) {
                            const Colour c = large.pixel(8 * x + dx, 8 * y + dy);
                            r += red(c), g += green(c), b += blue(c);
                        }
                    sky.setPixel(x, y, rgb(r / 64, g / 64, b / 64));
                }
            const Bytes bytes = encodeRawLayout(sky, format, 0, width * rawBytesPerPixel(format));
            const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
            ASSERT_FALSE(found.empty());
            EXPECT_GE(found[0].layout.height, 16) << rawFormatName(format) << " " << width << "x" << height << " -> "
                                                  << rawCandidateLine(found[0]);
        }
}

// A star field in 16-bit grey whose low byte is noise: the noise fills the
// width scan of all bytes and codes the same at every stride, so a reading a
// pixel narrower codes about as short; the top byte's lane still has its
// valley's floor at the true stride.
TEST(RawFinder, AStarFieldInSixteenBitGreyIsNotReadAPixelNarrower) {
    const int width = 480, height = 320;
    const std::int64_t header = 1000, stride = 2 * width;
    const RawLayout truth{RawFormat::Gray16le, width, height, header, stride};
    Bytes bytes = encodeRawLayout(starField(width, height, 6, 300), RawFormat::Gray16le, header, stride);
    std::mt19937 random(6);
    for (std::size_t i = 0; i < 24; ++i) bytes[i] = static_cast<std::uint8_t>(random());
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) bytes[static_cast<std::size_t>(header + y * stride + 2 * x)] = static_cast<std::uint8_t>(random());
    const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << rawCandidateLine(found[0]);
}

// A small picture busy all over, as a photograph shrunk to 64 x 64 is, behind
// four rows of random bytes: its rows differ across and down nearly as much
// as random bytes do, so its own figures set no threshold random rows stay
// under. The name gives the width and format, so only the header is found.
TEST(RawFinder, AHeaderOfRandomBytesEndsBeforeABusySmallPicture) {
    for (unsigned seed = 1; seed <= 4; ++seed)
        for (const RawFormat format : {RawFormat::Rgb565le, RawFormat::Rgb24, RawFormat::Rgba32}) {
            Bitmap busy = test::scenePicture(64, 64, seed);
            std::mt19937 random(seed);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    const auto grain = [&random](int v) { return std::clamp(v + static_cast<int>(random() % 121) - 60, 0, 255); };
                    const Colour v = busy.pixel(x, y);
                    busy.setPixel(x, y, rgb(grain(red(v)), grain(green(v)), grain(blue(v))));
                }
            const std::int64_t stride = 64 * rawBytesPerPixel(format);
            const RawLayout truth{format, 64, 64, 4 * stride, stride};
            Bytes bytes = encodeRawLayout(busy, format, truth.offset, stride);
            for (std::int64_t i = 0; i < truth.offset; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
            const std::string name = "shot_w64_" + std::string(rawFormatName(format)) + ".raw";
            const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), name, 1);
            ASSERT_FALSE(found.empty());
            EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << seed << ": " << rawCandidateLine(found[0]);
        }
}

// A strip of texture whose rows are unlike one another, each bright at its
// left end and dark at its right, with jumps inside larger than that: its
// rows' starts are lost among the picture's largest jumps and the width scans
// have no valley to place the stride in, but every row begins with a jump.
Bitmap textureStrip() {
    const int width = 4000, height = 60;
    std::mt19937 random(1);
    Bitmap strip = Bitmap::unfilled(width, height);
    for (int y = 0; y < height; ++y) {
        int level = 128;
        for (int x = 0; x < width; ++x) {
            if (random() % 20 == 0) level = level < 128 ? 200 + static_cast<int>(random() % 56) : static_cast<int>(random() % 56);
            else level = std::clamp(level + static_cast<int>(random() % 3) - 1, 0, 255);
            const int v = x < 40 ? 180 : x >= width - 40 ? 100 : level;
            strip.setPixel(x, y, rgb(v, v, v));
        }
    }
    return strip;
}

TEST(RawFinder, AStripOfTextureIsReadWhereEveryRowBeginsWithAJump) {
    const Bitmap strip = textureStrip();
    for (const RawFormat format : {RawFormat::Gray8, RawFormat::Rgb565le, RawFormat::Rgb24, RawFormat::Argb32}) {
        const std::int64_t stride = strip.width() * rawBytesPerPixel(format);
        const Bytes bytes = encodeRawLayout(strip, format, 0, stride);
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        // Grey: red and blue may trade places without a trace.
        const RawLayout& first = found[0].layout;
        EXPECT_TRUE(first.width == strip.width() && first.stride == stride && first.offset == 0)
            << rawFormatName(format) << ": " << rawCandidateLine(found[0]);
    }
}

TEST(RawFinder, ScoresFallFromTheFirstAndStayWithinOne) {
    const Dump d = makeDump(RawFormat::Rgb565le, 200, 150, 0, 1);
    const std::vector<RawCandidate> found = findRawLayouts(d.bytes.data(), d.bytes.size(), "dump.raw", 9);
    ASSERT_EQ(found.size(), 9u);
    double sum = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_GE(found[i].score, 0);
        if (i > 0) {
            EXPECT_LE(found[i].score, found[i - 1].score);
        }
        EXPECT_EQ(rawLayoutProblem(found[i].layout, d.bytes.size()), "") << rawLayoutText(found[i].layout);
        sum += found[i].score;
    }
    EXPECT_LE(sum, 1.0 + 1e-9);
    EXPECT_NE(found[0].reason.find("rows continue"), std::string::npos) << found[0].reason;
}

// The first reading's chance (and its red/blue twin's) is the same however
// many readings are listed after it: the window lists nine, the command three.
TEST(RawFinder, TheFirstScoreIsTheSameHoweverManyAreListed) {
    const Dump scene = makeDump(RawFormat::Rgb565le, 200, 150, 54, 1);
    const Bytes wheel = encodeRawLayout(test::hueWheel(200, 200, true), RawFormat::Rgb24, 0, 600);
    for (const Bytes* bytes : {&scene.bytes, &wheel}) {
        const std::vector<RawCandidate> two = findRawLayouts(bytes->data(), bytes->size(), "dump.raw", 2);
        ASSERT_EQ(two.size(), 2u);
        for (const int top : {3, 9}) {
            const std::vector<RawCandidate> more = findRawLayouts(bytes->data(), bytes->size(), "dump.raw", top);
            ASSERT_GE(more.size(), 2u);
            EXPECT_DOUBLE_EQ(more[0].score, two[0].score) << top << ": " << rawCandidateLine(more[0]);
            const bool twin = two[1].layout.width == two[0].layout.width && two[1].layout.stride == two[0].layout.stride &&
                              two[1].layout.offset == two[0].layout.offset;
            if (twin) {
                EXPECT_DOUBLE_EQ(more[1].score, two[1].score) << top;
            }
        }
    }
}

TEST(RawFinder, ANameHintRaisesTheLayoutItNames) {
    // Noise has no rows to find: only the name can tell its size and format.
    Bytes noise(64 * 32 * 2 + 100);
    std::mt19937 random(7);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    const std::vector<RawCandidate> found = findRawLayouts(noise.data(), noise.size(), "dir/noise_64x32_rgb565le.raw", 3);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(rawLayoutText(found[0].layout), "rgb565le:64x32+100/128");
    EXPECT_TRUE(found[0].nameHint);
    EXPECT_EQ(found[0].reason.rfind("name hint", 0), 0u) << found[0].reason;
}

TEST(RawFinder, ANameHintAgreesWithTheContent) {
    const Dump d = makeDump(RawFormat::Bgr24, 99, 77, 54, 4);
    const std::vector<RawCandidate> found = findRawLayouts(d.bytes.data(), d.bytes.size(), "cam_w99_h77_bgr24.bin", 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(d.layout));
    EXPECT_TRUE(found[0].nameHint);
}

TEST(RawFinder, DumpsWithNothingToRankListTheLayoutsThatHoldThemAndNoiseGivesReadableLayouts) {
    EXPECT_TRUE(findRawLayouts(nullptr, 0, "", 9).empty());
    const Bytes seven(7, 1);
    EXPECT_TRUE(findRawLayouts(seven.data(), seven.size(), "t.raw", 9).empty()) << "no row of 8 pixels";
    // Too short for two rows, or one byte over and over: whole rows first, the
    // most nearly square first, the leftover bytes a header, all alike.
    struct Case {
        std::size_t length;
        std::uint8_t byte;
        const char* first;
        const char* reason;
    };
    for (const Case& c : {Case{15, 1, "gray8:15x1+0/15", "too short to compare rows"},
                          Case{100, 0, "gray8:10x10+0/10", "nothing tells the layouts apart"},
                          Case{1024, 0x80, "gray8:32x32+0/32", "nothing tells the layouts apart"},
                          Case{1021, 0xff, "gray8:1021x1+0/1021", "nothing tells the layouts apart"}}) {
        const Bytes flat(c.length, c.byte);
        const std::vector<RawCandidate> found = findRawLayouts(flat.data(), flat.size(), "flat.raw", 9);
        ASSERT_EQ(found.size(), c.length == 15 ? 8u : 9u) << c.length << " (15 bytes: one row of 8 to 15 gray levels)";
        EXPECT_EQ(rawLayoutText(found[0].layout), c.first) << c.length;
        EXPECT_EQ(found[0].reason, c.reason) << c.length;
        double sum = 0;
        for (const RawCandidate& f : found) {
            EXPECT_EQ(rawLayoutProblem(f.layout, flat.size()), "") << c.length << ": " << rawLayoutText(f.layout);
            EXPECT_EQ(f.score, found[0].score) << c.length;
            sum += f.score;
        }
        EXPECT_LE(sum, 1.0);
    }
    const Bytes flat(5000, 0);
    for (const RawCandidate& c : findRawLayouts(flat.data(), flat.size(), "", 9))
        EXPECT_EQ(rawLayoutProblem(c.layout, flat.size()), "") << rawLayoutText(c.layout);
    for (std::size_t length : {16u, 17u, 100u, 4099u, 65537u}) {
        Bytes noise(length);
        std::mt19937 random(static_cast<unsigned>(length));
        for (auto& b : noise) b = static_cast<std::uint8_t>(random());
        for (const RawCandidate& c : findRawLayouts(noise.data(), noise.size(), "", 9))
            EXPECT_EQ(rawLayoutProblem(c.layout, noise.size()), "") << length << ": " << rawLayoutText(c.layout);
    }
}

// The first place two lists of figures differ, or -1.
std::ptrdiff_t firstDifference(const std::vector<double>& fast, const std::vector<double>& plain) {
    if (fast.size() != plain.size()) return 0;
    const auto at = std::mismatch(fast.begin(), fast.end(), plain.begin());
    return at.first == fast.end() ? -1 : at.first - fast.begin();
}

bool sameCodeLength(const RawCodeLength& fast, const RawCodeLength& plain) {
    return fast.bitsPerByte == plain.bitsPerByte && fast.bytes == plain.bytes && fast.laneBits == plain.laneBits &&
           fast.laneSameAsLeft == plain.laneSameAsLeft;
}

// The width scans' vector sums and each format's code length against the
// plain loops: the very same doubles for every stride and for every reading
// the finder tries, over both samples. The dumps cover every format, rows
// that start inside a sample block, padding, headers, a hinted width, files
// so short that the blocks run together (sums of odd lengths) and noise.
TEST(RawFinderShortcuts, EveryFigureOfEveryReadingIsThePlainLoopsOwn) {
    struct Case {
        FindCase dump;
        const char* fileName;
    };
    const Case cases[] = {
        {{"gray8_padded_header", RawFormat::Gray8, 203, 141, 54, 4}, "dump.raw"},
        {{"gray16le_header", RawFormat::Gray16le, 160, 100, 512, 1}, "dump.raw"},
        {{"gray16be_padded", RawFormat::Gray16be, 250, 90, 0, 4}, "dump.raw"},
        {{"rgb565be_bgr_header", RawFormat::Rgb565beBgr, 120, 200, 54, 1}, "dump.raw"},
        {{"rgb565le_padded_by_a_pixel", RawFormat::Rgb565le, 333, 120, 0, 4}, "dump.raw"},
        {{"rgb565be_short", RawFormat::Rgb565be, 97, 61, 0, 1}, "dump.raw"},
        {{"rgb555le_padded_to_16", RawFormat::Rgb555le, 180, 110, 54, 16}, "dump.raw"},
        {{"rgb24", RawFormat::Rgb24, 203, 141, 0, 1}, "dump.raw"},
        {{"bgr24_padded_named", RawFormat::Bgr24, 99, 77, 54, 4}, "cam_w99_h77_bgr24.bin"},
        {{"rgba32_long_header", RawFormat::Rgba32, 300, 80, 4096, 1}, "dump.raw"},
        {{"bgra32_short", RawFormat::Bgra32, 64, 64, 0, 1}, "dump.raw"},
        {{"argb32_padded_to_16", RawFormat::Argb32, 150, 100, 54, 16}, "dump.raw"},
    };
    std::vector<std::pair<std::string, Bytes>> dumps;
    for (const Case& c : cases)
        dumps.push_back({std::string(c.dump.desc) + " as " + c.fileName,
                         makeDump(c.dump.format, c.dump.width, c.dump.height, c.dump.header, c.dump.pad).bytes});
    Bytes noise(40000);
    std::mt19937 random(7);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    dumps.push_back({"noise", noise});
    for (std::size_t i = 0; i < dumps.size(); ++i) {
        const auto& [desc, bytes] = dumps[i];
        const std::string fileName = i < std::size(cases) ? cases[i].fileName : "dump.raw";
        const RawFinderFigures fast = rawFinderFigures(bytes.data(), bytes.size(), fileName);
        const RawFinderFigures plain = rawFinderFiguresReference(bytes.data(), bytes.size(), fileName);
        ASSERT_FALSE(plain.vertical.empty()) << desc;
        EXPECT_EQ(firstDifference(fast.vertical, plain.vertical), -1) << desc;
        for (std::size_t bpp = 1; bpp <= 4; ++bpp) {
            EXPECT_EQ(firstDifference(fast.gradient[bpp], plain.gradient[bpp]), -1) << desc << ", gradient at " << bpp;
            EXPECT_EQ(firstDifference(fast.laneVertical[bpp], plain.laneVertical[bpp]), -1) << desc << ", lanes at " << bpp;
        }
        ASSERT_EQ(fast.readings.size(), plain.readings.size()) << desc;
        EXPECT_GT(plain.readings.size(), 50u) << desc;
        std::size_t differing = 0;
        for (std::size_t k = 0; k < plain.readings.size(); ++k) {
            const RawReadingFigures &f = fast.readings[k], &p = plain.readings[k];
            const bool same = f.format == p.format && f.width == p.width && f.stride == p.stride && f.phase == p.phase &&
                              sameCodeLength(f.quick, p.quick) && sameCodeLength(f.full, p.full);
            if (!same && differing++ == 0)
                ADD_FAILURE() << desc << ": " << rawFormatName(p.format) << " width " << p.width << " stride " << p.stride
                              << " phase " << p.phase << " costs " << f.full.bitsPerByte << " bits a byte, the plain loops "
                              << p.full.bitsPerByte;
        }
        EXPECT_EQ(differing, 0u) << desc << " of " << plain.readings.size() << " readings";
    }
}

// The scans, the code lengths and the evidence are split across threads: the
// count this run has (core.threads_N gives 1, 2, 3 and 7; a plain run every
// processor) must rank the very same candidates, scores and reasons as one thread.
TEST(RawFinderThreads, EveryThreadCountGivesTheCandidatesOfOne) {
    struct RestoredThreadCount {
        int count = threadCount();
        ~RestoredThreadCount() { setThreadCount(count); }
    } const before;
    struct Case {
        FindCase dump;
        const char* fileName;
    };
    const Case cases[] = {
        {{"gray8_odd_padded_header", RawFormat::Gray8, 97, 61, 54, 4}, "dump.raw"},
        {{"gray16le_header_of_rows", RawFormat::Gray16le, 160, 100, 512, 1}, "dump.raw"},
        {{"rgb565le_padded_by_a_pixel", RawFormat::Rgb565le, 333, 120, 0, 4}, "dump.raw"},
        {{"rgb24", RawFormat::Rgb24, 203, 141, 0, 1}, "dump.raw"},
        {{"bgr24_padded_named", RawFormat::Bgr24, 99, 77, 54, 4}, "cam_w99_h77_bgr24.bin"},
        {{"argb32_padded_header", RawFormat::Argb32, 150, 100, 54, 16}, "dump.raw"},
        {{"rgba32_wide", RawFormat::Rgba32, 1100, 40, 4096, 1}, "dump.raw"},
    };
    for (const Case& c : cases) {
        const Dump d = makeDump(c.dump.format, c.dump.width, c.dump.height, c.dump.header, c.dump.pad);
        setThreadCount(1);
        const std::vector<RawCandidate> one = findRawLayouts(d.bytes.data(), d.bytes.size(), c.fileName, 40);
        ASSERT_FALSE(one.empty()) << c.dump.desc;
        EXPECT_EQ(rawLayoutText(one[0].layout), rawLayoutText(d.layout)) << c.dump.desc;
        for (const int threads : {before.count}) {
            setThreadCount(threads);
            const std::vector<RawCandidate> many = findRawLayouts(d.bytes.data(), d.bytes.size(), c.fileName, 40);
            ASSERT_EQ(many.size(), one.size()) << c.dump.desc << " at " << threads;
            for (std::size_t i = 0; i < one.size(); ++i) {
                const std::string at = std::string(c.dump.desc) + " at " + std::to_string(threads) + ", candidate " + std::to_string(i);
                EXPECT_EQ(rawLayoutText(many[i].layout), rawLayoutText(one[i].layout)) << at;
                EXPECT_EQ(many[i].score, one[i].score) << at;
                EXPECT_EQ(many[i].bitsPerByte, one[i].bitsPerByte) << at;
                EXPECT_EQ(many[i].nameHint, one[i].nameHint) << at;
                EXPECT_EQ(many[i].reason, one[i].reason) << at;
            }
        }
    }
}

struct HintCase {
    const char* name;
    std::optional<std::int64_t> width, height;
    std::vector<RawFormat> formats;
};

TEST(RawNameHints, SizesAndFormatTokens) {
    using F = RawFormat;
    const std::vector<HintCase> cases = {
        {"dump.raw", std::nullopt, std::nullopt, {}},
        {"shot_640x480.raw", 640, 480, {}},
        {"SHOT-640X480.RAW", 640, 480, {}},
        {"cam_w320_h200_rgb565le.bin", 320, 200, {F::Rgb565le}},
        {"/photos/640x480/frame.raw", std::nullopt, std::nullopt, {}},
        {"frame_gray.y8", std::nullopt, std::nullopt, {F::Gray8}},
        {"lcd_rgb565.bin", std::nullopt, std::nullopt, {F::Rgb565le, F::Rgb565be}},
        {"panel_rgb565be-bgr_10x10.raw", 10, 10, {F::Rgb565beBgr}},
        {"tex.bgra", std::nullopt, std::nullopt, {F::Bgra32}},
        {"a_0x480_1x1.raw", 1, 1, {}},
        {"a_9999999x2.raw", std::nullopt, std::nullopt, {}},
    };
    for (const HintCase& c : cases) {
        const RawNameHints h = rawNameHints(c.name);
        EXPECT_EQ(h.width, c.width) << c.name;
        EXPECT_EQ(h.height, c.height) << c.name;
        EXPECT_EQ(h.formats, c.formats) << c.name;
    }
}


// ---- the failure kinds of real dumps, each with its remedy -----------------

// 16-bit grey widened from 8 bits repeats each byte (v * 257, as ImageMagick
// writes -depth 16): read as one-byte grey at twice the width, every pair of
// columns is alike, and that reading codes as short.
TEST(RawFinder, DoubledBytesAreSixteenBitGreyNotTwiceTheWidth) {
    for (const auto& [format, header] : {std::pair{RawFormat::Gray16le, 0}, std::pair{RawFormat::Gray16be, 54}}) {
        const Bitmap scene = test::scenePicture(203, 141, 2);
        const Bytes bytes = encodeRawLayout(scene, format, header, 406); // gray in both bytes
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        const RawLayout& first = found[0].layout;
        EXPECT_TRUE((first.format == RawFormat::Gray16le || first.format == RawFormat::Gray16be) && first.width == 203 &&
                    first.offset == header)
            << rawCandidateLine(found[0]);
    }
}

// 24-bit pixels in 32-bit slots keep a spare byte that is not opaque alpha
// (X11's and Xvfb's depth-24 screens keep 0 there): the x formats, not alpha.
TEST(RawFinder, ASteadyByteThatIsNotOpaqueIsASpareOne) {
    for (const RawFormat format : {RawFormat::Bgrx32, RawFormat::Xrgb32}) {
        const Bytes bytes = encodeRawLayout(test::scenePicture(160, 100, 4), format, 0, 640);
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 2);
        ASSERT_FALSE(found.empty());
        const RawFormat first = found[0].layout.format;
        const bool spareLast = first == RawFormat::Bgrx32 || first == RawFormat::Rgbx32;
        const bool spareFirst = first == RawFormat::Xrgb32 || first == RawFormat::Xbgr32;
        EXPECT_TRUE(format == RawFormat::Bgrx32 ? spareLast : spareFirst) << rawCandidateLine(found[0]);
        EXPECT_EQ(found[0].layout.width, 160) << rawCandidateLine(found[0]);
        EXPECT_NE(found[0].reason.find("spare byte constant"), std::string::npos) << found[0].reason;
    }
    // Opaque alpha stays alpha.
    const Bytes opaque = encodeRawLayout(test::scenePicture(160, 100, 4), RawFormat::Rgba32, 0, 640);
    const std::vector<RawCandidate> found = findRawLayouts(opaque.data(), opaque.size(), "dump.raw", 1);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(found[0].layout.format == RawFormat::Rgba32 || found[0].layout.format == RawFormat::Bgra32) << rawCandidateLine(found[0]);
}

// Rows rounded up to 64 or 128 bytes, padded with more zeros than a pixel
// holds: the width is where the bytes stop changing down the rows, also when
// the file's last row lacks its padding.
TEST(RawFinder, PaddingThatHoldsStillEndsTheRowWhateverItsBytes) {
    struct Case {
        RawFormat format;
        int width, height, align;
        bool lastPaddingCut;
    };
    for (const Case& c : {Case{RawFormat::Rgb24, 97, 61, 128, false}, Case{RawFormat::Rgb565le, 150, 100, 64, true},
                          Case{RawFormat::Gray8, 321, 203, 64, false}}) {
        const std::int64_t bpp = rawBytesPerPixel(c.format), row = c.width * bpp;
        const std::int64_t stride = (row + c.align - 1) / c.align * c.align;
        Bytes bytes = encodeRawLayout(test::scenePicture(c.width, c.height, 6), c.format, 0, stride);
        if (c.lastPaddingCut) bytes.resize(bytes.size() - static_cast<std::size_t>(stride - row));
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        const RawLayout truth{c.format, c.width, c.height, 0, stride};
        EXPECT_EQ(rawLayoutText(found[0].layout), rawLayoutText(truth)) << rawCandidateLine(found[0]);
    }
}

// Zero padding of 16 bytes or more, short of the stride's alignment, at the
// rows' end or, when the file's last row lacks it, at their start: the width
// it leaves is the picture's, not the whole stride's.
TEST(RawFinder, LongZeroPaddingLeavesThePicturesWidth) {
    struct Case {
        RawFormat format;
        int width, height, align;
        bool lastPaddingCut;
    };
    for (const Case& c : {Case{RawFormat::Rgba32, 200, 120, 128, false}, Case{RawFormat::Rgba32, 200, 120, 128, true},
                          Case{RawFormat::Rgb565le, 171, 90, 64, true}, Case{RawFormat::Gray8, 230, 150, 128, false},
                          Case{RawFormat::Rgb24, 250, 100, 64, true}, Case{RawFormat::Bgrx32, 150, 140, 128, false}}) {
        const std::int64_t bpp = rawBytesPerPixel(c.format), row = c.width * bpp;
        const std::int64_t stride = (row + c.align - 1) / c.align * c.align;
        ASSERT_GE(stride - row, 16);
        Bytes bytes = encodeRawLayout(test::scenePicture(c.width, c.height, 9), c.format, 0, stride);
        if (c.lastPaddingCut) bytes.resize(bytes.size() - static_cast<std::size_t>(stride - row));
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        const RawLayout& f = found[0].layout;
        EXPECT_EQ(f.width, c.width) << rawCandidateLine(found[0]);
        EXPECT_EQ(f.stride, stride) << rawCandidateLine(found[0]);
        EXPECT_EQ(f.offset, 0) << rawCandidateLine(found[0]);
        EXPECT_EQ(rawBytesPerPixel(f.format), bpp) << rawCandidateLine(found[0]);
    }
}

// Rows of one colour above a picture (the margin of a page above a rule)
// and black rows after a header's fields that run up to the first row are
// the picture's own, not more header.
TEST(RawFinder, PlainAndBlackTopRowsAreNoHeader) {
    struct Case {
        RawFormat format;
        Colour top;
        int plainRows;
        std::int64_t header;
    };
    for (const Case& c : {Case{RawFormat::Rgb24, kWhite, 9, 54}, Case{RawFormat::Rgb565le, rgb(250, 250, 250), 6, 122},
                          Case{RawFormat::Rgbx32, kBlack, 7, 18}, Case{RawFormat::Rgb24, kBlack, 5, 14}}) {
        const int width = 96, height = 80;
        Bitmap picture = test::scenePicture(width, height, 11);
        for (int y = 0; y < c.plainRows; ++y)
            for (int x = 0; x < width; ++x) picture.setPixel(x, y, c.top);
        if (c.top == kBlack)
            for (int y = height - c.plainRows; y < height; ++y)
                for (int x = 0; x < width; ++x) picture.setPixel(x, y, c.top);
        else
            for (int x = 4; x < width - 4; ++x) picture.setPixel(x, c.plainRows, kBlack); // a rule under the margin
        const std::int64_t stride = width * rawBytesPerPixel(c.format);
        Bytes bytes = encodeRawLayout(picture, c.format, c.header, stride);
        std::mt19937 random(23);
        for (std::int64_t i = 0; i < c.header; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random() | 1);
        const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 1);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].layout.offset, c.header) << rawCandidateLine(found[0]);
        EXPECT_EQ(found[0].layout.width, width) << rawCandidateLine(found[0]);
    }
}

// Where nothing in the bytes tells red from blue (a wheel of hues that runs
// both ways alike), both orders come first and second with scores near each
// other, and say so.
TEST(RawFinder, RedAndBlueOrderUncertainGivesBothReadingsNearEqualScores) {
    const Bytes bytes = encodeRawLayout(hueWheel(200, 200, true), RawFormat::Rgb24, 0, 600);
    const std::vector<RawCandidate> found = findRawLayouts(bytes.data(), bytes.size(), "dump.raw", 2);
    ASSERT_EQ(found.size(), 2u);
    const std::set<RawFormat> orders = {found[0].layout.format, found[1].layout.format};
    EXPECT_EQ(orders, (std::set<RawFormat>{RawFormat::Rgb24, RawFormat::Bgr24})) << rawCandidateLine(found[0]) << "\n" << rawCandidateLine(found[1]);
    EXPECT_EQ(found[0].layout.width, 200);
    EXPECT_EQ(found[1].layout.width, 200);
    EXPECT_LT(found[0].score, 1.5 * found[1].score);
    for (const RawCandidate& c : found) EXPECT_NE(c.reason.find("red/blue order uncertain"), std::string::npos) << c.reason;
}

// Files that are pictures already list their own header's layout first.
Bytes withHeader(Bytes header, const Bytes& pixels) {
    header.insert(header.end(), pixels.begin(), pixels.end());
    return header;
}
void putLittle(Bytes& b, std::size_t at, std::uint32_t v, int n) {
    for (int k = 0; k < n; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}
void putBig(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}

TEST(RawFinder, FilesThatArePicturesAlreadyComeFirstByTheirHeaders) {
    const Bitmap scene = test::scenePicture(101, 67, 8);
    const auto text = [](const char* s) { return Bytes(s, s + std::strlen(s)); };
    // BMP, 40-byte header, 24 bits, bottom-up (positive height).
    Bytes bmp(54, 0);
    bmp[0] = 'B', bmp[1] = 'M';
    putLittle(bmp, 10, 54, 4), putLittle(bmp, 14, 40, 4), putLittle(bmp, 18, 101, 4), putLittle(bmp, 22, 67, 4);
    putLittle(bmp, 26, 1, 2), putLittle(bmp, 28, 24, 2);
    // TGA, uncompressed true colour, bottom-left origin, with a footer.
    Bytes tga(18, 0);
    tga[2] = 2, tga[16] = 24;
    putLittle(tga, 12, 101, 2), putLittle(tga, 14, 67, 2);
    Bytes footer(8, 0);
    const char* signature = "TRUEVISION-XFILE.";
    footer.insert(footer.end(), signature, signature + 18); // with its closing zero
    // XWD as Xvfb writes its framebuffer: header in its own (little-endian) order, depth 24 in 32-bit pixels.
    Bytes xwd(100 + 8, 0);
    const auto field = [&](std::size_t k, std::uint32_t v) { putLittle(xwd, 4 * k, v, 4); };
    field(0, 108), field(1, 7), field(2, 2), field(3, 24), field(4, 101), field(5, 67), field(7, 0), field(11, 32), field(12, 404);
    field(14, 0xFF0000), field(15, 0xFF00), field(16, 0xFF);
    Bytes xwdBig = xwd;
    for (std::size_t k = 0; k < 25; ++k) putBig(xwdBig, 4 * k, static_cast<std::uint32_t>(xwd[4 * k] | xwd[4 * k + 1] << 8 | xwd[4 * k + 2] << 16 | xwd[4 * k + 3] << 24));
    putBig(xwdBig, 28, 1); // MSB first: the pixels' spare byte leads
    struct Case {
        const char* desc;
        Bytes file;
        const char* layout;
        const char* reason;
    };
    Bytes bottomUp = encodeRawLayout(scene, RawFormat::Bgr24, 0, 304);
    Bytes flipped(bottomUp.size());
    for (int y = 0; y < 67; ++y)
        std::copy_n(bottomUp.begin() + y * 304, 304, flipped.begin() + (66 - y) * 304);
    Bytes tgaRows = encodeRawLayout(scene, RawFormat::Bgr24, 0, 303), tgaFlipped(tgaRows.size());
    for (int y = 0; y < 67; ++y) std::copy_n(tgaRows.begin() + y * 303, 303, tgaFlipped.begin() + (66 - y) * 303);
    Bytes tgaFile = withHeader(tga, tgaFlipped);
    tgaFile.insert(tgaFile.end(), footer.begin(), footer.end());
    const std::vector<Case> cases = {
        {"BMP", withHeader(bmp, flipped), "bgr24:101x67+54/304,bottom-up", "BMP header, rows bottom-up"},
        {"TGA with footer", tgaFile, "bgr24:101x67+18/303,bottom-up", "TGA header and footer, rows bottom-up"},
        {"PPM", withHeader(text("P6\n# made by hand\n101 67\n255\n"), encodeRawLayout(scene, RawFormat::Rgb24, 0, 303)),
         "rgb24:101x67+29/303", "PPM header"},
        {"PGM 16 bits", withHeader(text("P5 101 67 65535\n"), encodeRawLayout(scene, RawFormat::Gray16be, 0, 202)),
         "gray16be:101x67+16/202", "PGM header"},
        {"PAM", withHeader(text("P7\nWIDTH 101\nHEIGHT 67\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"),
                           encodeRawLayout(scene, RawFormat::Rgba32, 0, 404)),
         "rgba32:101x67+68/404", "PAM header"},
        {"XWD of Xvfb", withHeader(xwd, encodeRawLayout(scene, RawFormat::Bgrx32, 0, 404)), "bgrx32:101x67+108/404",
         "XWD header, depth 24"},
        {"XWD of xwd", withHeader(xwdBig, encodeRawLayout(scene, RawFormat::Xrgb32, 0, 404)), "xrgb32:101x67+108/404",
         "XWD header, depth 24"},
    };
    for (const Case& c : cases) {
        const std::vector<RawCandidate> found = findRawLayouts(c.file.data(), c.file.size(), "picture.bin", 3);
        ASSERT_FALSE(found.empty()) << c.desc;
        EXPECT_EQ(rawLayoutText(found[0].layout), c.layout) << c.desc;
        EXPECT_EQ(found[0].reason, c.reason) << c.desc;
        EXPECT_GT(found[0].score, 0.9) << c.desc;
        EXPECT_EQ(decodeRawLayout(c.file.data(), c.file.size(), found[0].layout, c.desc), c.desc[0] == 'P' && c.desc[1] == 'G'
                                                                                                ? decodeRawLayout(c.file.data(), c.file.size(), found[0].layout, "")
                                                                                                : scene)
            << c.desc;
        double total = 0;
        for (const RawCandidate& f : found) total += f.score;
        EXPECT_LE(total, 1.0 + 1e-9) << c.desc;
    }
    // A TGA-like start whose pixels do not end where the file does, nor at a footer, is no TGA.
    Bytes notTga = withHeader(tga, tgaFlipped);
    notTga.push_back(0);
    const std::vector<RawCandidate> found = findRawLayouts(notTga.data(), notTga.size(), "picture.bin", 1);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].reason.find("TGA"), std::string::npos) << rawCandidateLine(found[0]);
}

// Every BMP header version the files carry, top-down and bottom-up, with the
// bit fields of 16- and 32-bit pixels: the header's layout, read upright.
TEST(RawFinder, EveryBmpHeaderVersionGivesItsLayout) {
    const Bitmap scene = test::scenePicture(61, 37, 10);
    struct Case {
        int headerSize, bits;
        bool topDown;
        std::vector<std::uint32_t> masks;
        RawFormat format;
        const char* layout;
    };
    const std::vector<Case> cases = {
        {12, 24, false, {}, RawFormat::Bgr24, "bgr24:61x37+26/184,bottom-up"},
        {40, 24, true, {}, RawFormat::Bgr24, "bgr24:61x37+54/184"},
        {52, 16, false, {0xF800, 0x7E0, 0x1F}, RawFormat::Rgb565le, "rgb565le:61x37+66/124,bottom-up"},
        {56, 32, false, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, RawFormat::Bgra32, "bgra32:61x37+70/244,bottom-up"},
        {108, 16, true, {0x7C00, 0x3E0, 0x1F, 0}, RawFormat::Rgb555le, "rgb555le:61x37+122/124"},
        {124, 32, false, {0xFF, 0xFF00, 0xFF0000, 0}, RawFormat::Rgbx32, "rgbx32:61x37+138/244,bottom-up"},
        {40, 32, false, {0xFF0000, 0xFF00, 0xFF}, RawFormat::Bgrx32, "bgrx32:61x37+66/244,bottom-up"},
    };
    for (const Case& c : cases) {
        test::BmpLayout bmp;
        bmp.headerSize = c.headerSize, bmp.width = 61, bmp.height = 37, bmp.topDown = c.topDown, bmp.bits = c.bits;
        bmp.compression = c.masks.empty() ? 0 : 3;
        bmp.masks = c.masks;
        const std::int64_t row = 61 * rawBytesPerPixel(c.format);
        const Bytes packed = encodeRawLayout(scene, c.format, 0, row);
        for (int y = 0; y < 37; ++y) bmp.rows.emplace_back(packed.begin() + y * row, packed.begin() + (y + 1) * row);
        const Bytes file = test::buildBmp(bmp);
        const std::vector<RawCandidate> found = findRawLayouts(file.data(), file.size(), "picture.bmp", 2);
        ASSERT_FALSE(found.empty()) << c.layout;
        EXPECT_EQ(rawLayoutText(found[0].layout), c.layout);
        EXPECT_EQ(found[0].reason.substr(0, 10), "BMP header") << found[0].reason;
        // The rows as written, top-down: 16-bit pixels keep only their top bits of the scene.
        const Bitmap written = decodeRawLayout(packed.data(), packed.size(), RawLayout{c.format, 61, 37, 0, row}, "");
        EXPECT_TRUE(decodeRawLayout(file.data(), file.size(), found[0].layout, "") == written) << c.layout;
    }
}

TEST(RawCandidateText, LineAndJson) {
    RawCandidate c;
    c.layout = RawLayout{RawFormat::Rgb565le, 640, 480, 0, 1280};
    c.score = 0.974;
    c.bitsPerByte = 3.5;
    c.nameHint = true;
    c.reason = "name hint, rows continue";
    EXPECT_EQ(rawCandidateLine(c), "640x480 rgb565le offset 0 stride 1280 score 0.97 (name hint, rows continue)");
    EXPECT_EQ(rawCandidateJson(c),
              "{\"width\":640,\"height\":480,\"format\":\"rgb565le\",\"offset\":0,\"stride\":1280,"
              "\"layout\":\"rgb565le:640x480+0/1280\",\"score\":0.9740,\"bits_per_byte\":3.5000,\"name_hint\":true,"
              "\"reason\":\"name hint, rows continue\"}");
}

class RawFinderViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        dump = makeDump(RawFormat::Rgb24, 203, 141, 0, 1);
        test::writeFile(path, dump.bytes);
        view = openRawFinderView(path);
    }
    void TearDown() override { std::remove(path.c_str()); }

    // CTest runs each test in a process of its own, side by side: one file each.
    const std::string path = ::testing::TempDir() + "rawfinder_view_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
    Dump dump;
    RawFinderView view;
};

TEST_F(RawFinderViewTest, OpensWithTheBestCandidateChosen) {
    ASSERT_EQ(view.candidates.size(), static_cast<std::size_t>(kRawFinderCandidates));
    EXPECT_EQ(view.chosen, dump.layout);
    EXPECT_EQ(view.problem, "");
    EXPECT_TRUE(chosenRawPicture(view) == test::scenePicture(203, 141, 1));
}

// A dump taller than a picture can be: listed with its whole height, the
// picture shown its first 65,536 rows.
TEST(RawFinderTallDumps, AreListedAndShowTheirFirstRows) {
    // Two scenes one under the other: no picture may be that tall.
    Dump d = makeDump(RawFormat::Gray8, 24, 35000, 0, 1, 5);
    const Dump below = makeDump(RawFormat::Gray8, 24, 35000, 0, 1, 6);
    d.bytes.insert(d.bytes.end(), below.bytes.begin(), below.bytes.end());
    const std::string path = ::testing::TempDir() + "tall_" + std::to_string(::getpid()) + ".raw";
    test::writeFile(path, d.bytes);
    RawFinderView view = openRawFinderView(path, kRawFinderCandidates);
    std::remove(path.c_str());
    // So tall a picture is unlikely, so the reading may not come first; it is listed.
    const auto tall = std::find_if(view.candidates.begin(), view.candidates.end(), [](const RawCandidate& c) {
        return rawLayoutText(c.layout) == "gray8:24x70000+0/24";
    });
    ASSERT_NE(tall, view.candidates.end());
    EXPECT_NE(tall->reason.find("the picture shown stops at 65536 rows"), std::string::npos) << tall->reason;
    chooseCandidate(view, static_cast<std::size_t>(tall - view.candidates.begin()));
    EXPECT_EQ(view.chosen, (RawLayout{RawFormat::Gray8, 24, 65536, 0, 24}));
    EXPECT_EQ(view.problem, "");
    const Bitmap shown = chosenRawPicture(view);
    ASSERT_EQ(shown.height(), 65536);
    EXPECT_TRUE(shown == decodeRawLayout(d.bytes.data(), d.bytes.size(), view.chosen, path));
    // A wide one stops where the pixels in all reach their limit.
    EXPECT_EQ(rawLayoutShown({RawFormat::Rgb24, 8192, 40000, 0, 24576}).height, 32768);
}

TEST_F(RawFinderViewTest, EditedFieldsTakeTheHeightFromTheLength) {
    struct Edit {
        const char *width, *offset, *stride;
        RawLayout layout;
        const char* problem; // part of it; empty when the layout reads
    };
    const std::int64_t length = static_cast<std::int64_t>(dump.bytes.size());
    const std::vector<Edit> edits = {
        {"203", "0", "609", {RawFormat::Rgb24, 203, 141, 0, 609}, ""},
        {"100", "9", "300", {RawFormat::Rgb24, 100, (length - 9 - 300) / 300 + 1, 9, 300}, ""},
        {"203", "0", "600", {RawFormat::Rgb24, 203, (length - 609) / 600 + 1, 0, 600}, "shorter than a row"},
        {"0", "0", "609", {RawFormat::Rgb24, 0, 0, 0, 609}, "at least 1x1"},
        {"203", "90000", "609", {RawFormat::Rgb24, 203, 0, 90000, 609}, "at least 1x1"},
        {"2x", "0", "609", {RawFormat::Rgb24, 203, 141, 0, 609}, "whole numbers"},
        {"", "0", "609", {RawFormat::Rgb24, 203, 141, 0, 609}, "whole numbers"},
    };
    for (const Edit& e : edits) {
        chooseCandidate(view, 0);
        editLayout(view, RawFormat::Rgb24, e.width, e.offset, e.stride);
        EXPECT_EQ(rawLayoutText(view.chosen), rawLayoutText(e.layout)) << e.width << " " << e.offset << " " << e.stride;
        if (std::string(e.problem).empty()) {
            EXPECT_EQ(view.problem, "");
        } else {
            EXPECT_NE(view.problem.find(e.problem), std::string::npos) << view.problem;
            EXPECT_EQ(rawLayoutPreview(view, view.chosen, 64).empty(), !rawLayoutProblem(view.chosen, dump.bytes.size()).empty());
        }
    }
}

TEST_F(RawFinderViewTest, APreviewReadsThePixelsItShows) {
    const Bitmap whole = chosenRawPicture(view);
    const Bitmap small = rawLayoutPreview(view, view.chosen, 50);
    ASSERT_EQ(small.width(), 50);
    ASSERT_EQ(small.height(), 141 * 50 / 203);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) EXPECT_EQ(small.pixel(x, y), whole.pixel(x * 203 / 50, y * 141 / small.height()));
    EXPECT_TRUE(rawLayoutPreview(view, view.chosen, 1000) == whole);
}

TEST_F(RawFinderViewTest, UseShowsTheChosenPictureOrChangesNothing) {
    MainWindowState state = startState();
    Picture shown;
    UndoLevel undo;
    editLayout(view, RawFormat::Rgb24, "203", "0", "10");
    EXPECT_THROW(useChosenRawLayout(view, state, undo, shown), Error);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(state, startState());
    // A picture kept for Undo is dropped, as Refresh drops it.
    showCommandResult(state, undo, shown, Picture(test::scenePicture(20, 10, 2)));
    ASSERT_TRUE(state.undoEnabled);
    chooseCandidate(view, 0);
    useChosenRawLayout(view, state, undo, shown);
    ASSERT_NE(shown.shownBitmap(), nullptr);
    EXPECT_TRUE(*shown.shownBitmap() == test::scenePicture(203, 141, 1));
    EXPECT_TRUE(state.editMenusEnabled);
    EXPECT_FALSE(state.undoEnabled);
    EXPECT_TRUE(undo.before.isEmpty());
    EXPECT_EQ(state.statusText, path);
}

// A BMP file's bottom-up rows show upright in the preview and in "Use", and
// stay bottom-up while the fields are edited.
TEST(RawFinderViewOpen, BottomUpRowsShowUprightAndStayWhileFieldsAreEdited) {
    const Bitmap scene = test::scenePicture(64, 40, 9);
    Bytes file(54, 0);
    file[0] = 'B', file[1] = 'M';
    putLittle(file, 10, 54, 4), putLittle(file, 14, 40, 4), putLittle(file, 18, 64, 4), putLittle(file, 22, 40, 4);
    putLittle(file, 26, 1, 2), putLittle(file, 28, 24, 2);
    const Bytes rows = encodeRawLayout(scene, RawFormat::Bgr24, 0, 192);
    for (int y = 39; y >= 0; --y) file.insert(file.end(), rows.begin() + y * 192, rows.begin() + (y + 1) * 192);
    const std::string path = ::testing::TempDir() + "rawfinder_bottom_up_" + std::to_string(::getpid()) + ".bmp";
    test::writeFile(path, file);
    RawFinderView view = openRawFinderView(path);
    std::remove(path.c_str());
    EXPECT_EQ(rawLayoutText(view.chosen), "bgr24:64x40+54/192,bottom-up");
    EXPECT_EQ(rawCandidateCaption(view.candidates[0]), "64x40+54\nbgr24 bottom-up 0.99");
    EXPECT_TRUE(chosenRawPicture(view) == scene);
    EXPECT_TRUE(rawLayoutPreview(view, view.chosen, 1000) == scene);
    editLayout(view, RawFormat::Bgr24, "64", "54", "192");
    EXPECT_TRUE(view.chosen.bottomUp);
    EXPECT_TRUE(chosenRawPicture(view) == scene);
}

TEST(RawFinderViewOpen, AnUnreadableFileThrowsAndAnEmptyOneHasNoCandidates) {
    EXPECT_THROW(openRawFinderView(::testing::TempDir() + "no-such-dump.raw"), Error);
    const std::string empty = ::testing::TempDir() + "rawfinder_empty_" + std::to_string(::getpid()) + ".raw";
    test::writeFile(empty, {});
    const RawFinderView view = openRawFinderView(empty);
    EXPECT_TRUE(view.candidates.empty());
    EXPECT_EQ(view.problem, "no layout of 8 to 4096 pixels a row fits its 0 bytes");
    EXPECT_THROW(chosenRawPicture(view), Error);
    std::remove(empty.c_str());
}

} // namespace
} // namespace quorvel
