/*
 * Exercises JPEG decoding and encoding with files made in memory by the test fixture, some of them
 * then cut, patched or damaged. Decoding either returns a bitmap with a count of damage warnings
 * and the first warning's text, or throws an Error, which the helpers turn into a string so that
 * success and failure compare alike. Colour files come out as 24-bit pixels and gray ones as 8-bit
 * indices into a 236-level table. Other tests cover the limits on size, pixels per byte and scans,
 * and check that two ways of encoding give identical bytes.
 */
#include "files/jpeg.h"

#include "common/error.h"
#include "support/jpeg_fixture.h"

#include <gtest/gtest.h>

#include <jerror.h>
#include <jpeglib.h>

#include <random>
#include <set>

namespace quorvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The masks wrap the gradients at 256, so the colour of a pixel can be worked out by hand: (10,
// 20) gives 70, 100 and 90, the values the full-size test expects.
Bytes colourJpeg(int w, int h, bool progressive = false) {
    return test::encodeTestJpeg({w, h, false, progressive, 90, [](int x, int y) {
                                     return rgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255);
                                 }});
}

// A ramp from black at the left edge to white at the right. The width must be at least 2, since
// the level is divided by w - 1; a width of 256 gives each level once per row.
Bytes grayJpeg(int w, int h) {
    return test::encodeTestJpeg({w, h, true, false, 90, [w](int x, int) { return static_cast<std::uint32_t>(x * 255 / (w - 1)); }});
}

// Expected numbers are taken from libjpeg's own enumerators, so they follow the header the test is
// built with.
std::string jpegError(int code) { return "JPEG error #" + std::to_string(code); }

// Catches Error alone: an exception of another type escapes and fails the calling test, which the
// random damage and truncation tests rely on.
std::string failureOf(const Bytes& bytes) {
    try {
        decodeJpeg(bytes);
    } catch (const Error& e) {
        return e.what();
    }
    return "decoded";
}

// The message and, in parentheses, the reason.
std::string failureWithReason(const Bytes& bytes) {
    try {
        decodeJpeg(bytes);
    } catch (const Error& e) {
        return std::string(e.what()) + " (" + e.reason() + ")";
    }
    return "decoded";
}

TEST(Jpeg, ColourFileDecodesTo24BitsAtFullSize) {
    const DecodedJpeg d = decodeJpeg(colourJpeg(64, 48));
    EXPECT_EQ(d.bitmap.width(), 64);
    EXPECT_EQ(d.bitmap.height(), 48);
    EXPECT_EQ(d.bitmap.format(), PixelFormat::Rgb24);
    EXPECT_EQ(d.damageWarnings, 0);
    // Quality 90 stays close to what was encoded.
    const Colour c = d.bitmap.pixel(10, 20);
    EXPECT_NEAR(red(c), 70, 12);
    EXPECT_NEAR(green(c), 100, 12);
    EXPECT_NEAR(blue(c), 90, 12);
}

TEST(Jpeg, ProgressiveFileDecodesLikeABaselineOne) {
    const DecodedJpeg d = decodeJpeg(colourJpeg(40, 30, true));
    EXPECT_EQ(d.bitmap.width(), 40);
    EXPECT_EQ(d.bitmap.format(), PixelFormat::Rgb24);
}

TEST(Jpeg, GrayFileDecodesTo8BitsWithThe236LevelTable) {
    const DecodedJpeg d = decodeJpeg(grayJpeg(256, 16));
    ASSERT_EQ(d.bitmap.format(), PixelFormat::Indexed8);
    const auto& table = d.bitmap.colourTable();
    ASSERT_EQ(table.size(), 236u);
    for (int j = 0; j < 236; ++j) {
        // 117 is half of 235, rounded down, so j = 6 gives (1530 + 117) / 235 = 7 while j = 5
        // gives 1392 / 235 = 5; level 6 is skipped.
        const int level = (j * 255 + 117) / 235; // j * 255 / 235, rounded
        EXPECT_EQ(table[static_cast<std::size_t>(j)], grayColour(level)) << j;
    }
    std::set<Colour> seen;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) seen.insert(d.bitmap.pixel(x, y));
    EXPECT_LE(seen.size(), 236u);
    EXPECT_GT(seen.size(), 100u);
}

TEST(Jpeg, GrayDitheringMixesTheNeighboursOfALevelTheTableLacks) {
    // 6 is no table level (j = 5 gives 5, j = 6 gives 7): Floyd-Steinberg mixes 5 and 7.
    const Bytes bytes = test::encodeTestJpeg({32, 32, true, false, 100, [](int, int) { return 6u; }});
    const DecodedJpeg d = decodeJpeg(bytes);
    std::set<Colour> seen;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) seen.insert(d.bitmap.pixel(x, y));
    EXPECT_EQ(seen, (std::set<Colour>{grayColour(5), grayColour(7)}));
}

TEST(Jpeg, FileEndingEarlyDecodesWithTheRestGray) {
    const Bytes whole = colourJpeg(64, 64);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3));
    const DecodedJpeg d = decodeJpeg(cut);
    EXPECT_GE(d.damageWarnings, 1);
    EXPECT_EQ(d.firstDamage, "Premature end of JPEG file");
    EXPECT_EQ(d.bitmap.width(), 64);
    // The last block was never read; its coefficients stay zero, which is mid-gray.
    EXPECT_EQ(d.bitmap.pixel(63, 63), grayColour(128));
}

TEST(Jpeg, DamagedFilesFailWithLibjpegsMessageNumber) {
    EXPECT_EQ(failureOf({}), jpegError(JERR_INPUT_EMPTY));
    EXPECT_EQ(failureOf({'B', 'M', 0, 0, 0, 0}), jpegError(JERR_NO_SOI));
    Bytes headerOnly = colourJpeg(16, 16);
    headerOnly.resize(100); // inside the tables: the header never completes
    EXPECT_EQ(failureOf(headerOnly).rfind("JPEG error #", 0), 0u);
}

// A colour JPEG whose frame header (SOF0) claims width x height.
Bytes claiming(int width, int height) {
    // The source must be baseline: a progressive file has another frame marker, which the search
    // below would miss, leaving the size unchanged.
    Bytes bytes = colourJpeg(16, 16);
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // After the two marker bytes come two of segment length and one of precision, so the
            // height starts at offset 5 and the width at 7, high byte first: 60000 is stored as
            // 0xEA 0x60. Both values must fit in 16 bits.
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
            break;
        }
    }
    return bytes;
}

TEST(Jpeg, DimensionsPastTheLimitSayHowLargeBeforeTakingMemory) {
    // Each side is below 65536, so it is the total of 3,600,000,000 pixels that breaks the limit.
    EXPECT_EQ(failureOf(claiming(60000, 60000)),
              "The picture would be 60000 x 60000 pixels; the limit is 65536 pixels a side and 268435456 pixels in all");
}

TEST(Jpeg, DimensionsTheFileCannotDescribeAreRefused) {
    // Within the limit, but far more pixels than a file of this length can code.
    EXPECT_EQ(failureOf(claiming(16000, 16000)), jpegError(JERR_IMAGE_TOO_BIG));
}

// libjpeg's own text for its failure is the reason; refusals of ours say why.
TEST(Jpeg, FailuresCarryLibjpegsTextAsTheirReason) {
    // The last two fields ask for arithmetic coding and for CMYK; CMYK must fail, as libjpeg has
    // no conversion from it to RGB.
    const Bytes cmyk = test::encodeTestJpeg({16, 16, false, false, 90, [](int, int) { return 0x10203040u; }, false, true});
    struct Case {
        const char* desc;
        Bytes bytes;
        std::string outcome;
    };
    const Case cases[] = {
        {"empty", {}, jpegError(JERR_INPUT_EMPTY) + " (Empty input file)"},
        {"a BMP signature", {'B', 'M', 0, 0, 0, 0}, jpegError(JERR_NO_SOI) + " (Not a JPEG file: starts with 0x42 0x4d)"},
        {"CMYK", cmyk, jpegError(JERR_CONVERSION_NOTIMPL) + " (Unsupported color conversion request)"},
        {"16000 x 16000 in a small file", claiming(16000, 16000),
         jpegError(JERR_IMAGE_TOO_BIG) + " (a file of " + std::to_string(claiming(16000, 16000).size()) +
             " bytes cannot code 16000 x 16000 pixels)"},
        {"1001 scans", test::buildEmptyScanJpeg(8, 8, 1001, 0),
         jpegError(JERR_BAD_PROGRESSION) + " (the file has more than 1000 scans)"},
    };
    for (const Case& c : cases) EXPECT_EQ(failureWithReason(c.bytes), c.outcome) << c.desc;
}

// Scans with nothing coded in them make libjpeg go through every block again
// and again: the scans may decode only as many blocks as the file's length
// allows, so a file claiming a large picture is refused after a few scans.
TEST(Jpeg, ScansDecodeNoMoreBlocksThanTheFileCanCode) {
    const std::string refused = jpegError(JERR_BAD_PROGRESSION) +
                                " (its scans would decode more blocks than a file of its length can code)";
    struct Case {
        int side, scans;
        std::string outcome;
    };
    const Case cases[] = {
        {4096, 1000, refused}, // 262,144 blocks a scan in 16 KiB
        {4096, 3, "decoded"},  // two passes are free
        {64, 900, "decoded"},  // 64 blocks a scan: within what 16 KiB allows
    };
    // The fourth argument grows with the area: 16448 for side 4096 and 68 for side 64. The outcome
    // is compared over the length of the expected text.
    for (const Case& c : cases)
        EXPECT_EQ(failureWithReason(test::buildEmptyScanJpeg(c.side, c.side, c.scans, static_cast<std::size_t>(c.side) * static_cast<std::size_t>(c.side) / 1024 + 64))
                      .substr(0, c.outcome.size()),
                  c.outcome)
            << c.side << " with " << c.scans << " scans";
}

// Arithmetic coding codes a flat picture in a few hundred bytes; such files
// are real and open, while Huffman-coded ones that dense are still refused.
TEST(Jpeg, DenseArithmeticFilesOpen) {
    struct Case {
        int width, height;
        bool gray, progressive;
    };
    const Case cases[] = {{1000, 1000, false, false}, {4000, 3000, true, false}, {1000, 1000, false, true}};
    for (const Case& c : cases) {
        const Bytes bytes = test::encodeTestJpeg({c.width, c.height, c.gray, c.progressive, 90,
                                                  [](int, int) { return 0x00FFFFFFu; }, true});
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(bytes.size()));
        if (!c.progressive) {
            // Proves that the case is dense enough to matter: the file must hold more pixels per
            // byte than the limit, or opening it would show nothing. The progressive case is left
            // out of this check.
            EXPECT_GT(std::uint64_t{1} * c.width * c.height, bytes.size() * kMaxJpegPixelsPerByte);
        }
        const DecodedJpeg d = decodeJpeg(bytes);
        EXPECT_EQ(d.bitmap.width(), c.width);
        EXPECT_EQ(d.bitmap.height(), c.height);
        EXPECT_EQ(d.damageWarnings, 0);
        EXPECT_EQ(d.bitmap.pixel(c.width - 1, c.height - 1), c.gray ? grayColour(255) : kWhite);
    }
}

// What libjpeg made up after damage is counted, with the first warning's text.
TEST(Jpeg, DamagedDataIsCountedWithTheFirstWarning) {
    const Bytes whole = colourJpeg(64, 64);
    const auto cut = static_cast<std::ptrdiff_t>(whole.size() * 2 / 3);
    Bytes endsEarly(whole.begin(), whole.begin() + cut);
    Bytes endMarkerEarly = endsEarly;
    // With an end marker (EOI) in place libjpeg has none to make up, so it warns about the
    // entropy-coded data instead of the end of the file.
    endMarkerEarly.insert(endMarkerEarly.end(), {0xFF, 0xD9});
    const Bytes progressive = colourJpeg(64, 64, true);
    const Bytes progressiveEndsEarly(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(progressive.size() / 2));
    struct Case {
        const char* desc;
        Bytes bytes;
        const char* first;
    };
    const Case cases[] = {
        {"data stops without an end marker", endsEarly, "Premature end of JPEG file"},
        {"end marker inside the data", endMarkerEarly, "Corrupt JPEG data: premature end of data segment"},
        {"progressive, data stops halfway", progressiveEndsEarly, "Premature end of JPEG file"},
    };
    for (const Case& c : cases) {
        const DecodedJpeg d = decodeJpeg(c.bytes);
        EXPECT_GE(d.damageWarnings, 1) << c.desc;
        EXPECT_EQ(d.firstDamage, c.first) << c.desc;
        EXPECT_EQ(d.bitmap.width(), 64) << c.desc;
    }
    EXPECT_EQ(decodeJpeg(whole).damageWarnings, 0);
}

TEST(Jpeg, RandomDamageOnlyEverGivesTheJpegError) {
    // The standard fixes this generator's sequence, so seed 7 damages the same bytes on each run
    // and a failure can be repeated.
    std::mt19937 random(7);
    const Bytes whole = colourJpeg(24, 24);
    for (int round = 0; round < 500; ++round) {
        Bytes bytes = whole;
        // Since C++17 the right side is evaluated first, so the new value is drawn before the
        // position.
        for (int k = 0; k < 3; ++k) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        const std::string outcome = failureOf(bytes);
        if (outcome != "decoded") {
            EXPECT_EQ(outcome.rfind("JPEG error #", 0), 0u) << outcome;
        }
    }
}

TEST(Jpeg, EveryTruncationFailsCleanlyOrDecodes) {
    const Bytes whole = grayJpeg(24, 8);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string outcome = failureOf(cut);
        if (outcome != "decoded") {
            EXPECT_EQ(outcome.rfind("JPEG error #", 0), 0u) << length << ": " << outcome;
        }
    }
}

TEST(JpegSave, PicturesWiderOrTallerThanAJpegHoldsSayTheLimit) {
    struct Case {
        int width, height;
        PixelFormat format;
        std::string outcome;
    };
    // 65500 is libjpeg's own maximum for a side; the cases test it exactly, one past it, and at a
    // width that a bitmap allows but the file does not.
    const Case cases[] = {
        {65536, 2, PixelFormat::Rgb24, "The picture is 65536 x 2 pixels; a JPEG file holds at most 65500 pixels a side"},
        {3, 65501, PixelFormat::Indexed8, "The picture is 3 x 65501 pixels; a JPEG file holds at most 65500 pixels a side"},
        {65500, 2, PixelFormat::Rgb24, "saved"},
    };
    for (const Case& c : cases) {
        const Bitmap picture(c.width, c.height, c.format);
        std::string outcome = "saved";
        try {
            encodeJpeg(picture);
        } catch (const Error& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.outcome);
    }
}

TEST(JpegSave, ReadingTrueColourRowsDirectlyGivesTheSameFile) {
    // 17 x 9 and 1001 x 77 are not multiples of 8, so they end in partly filled blocks, while 640
    // x 480 fills its blocks exactly.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{17, 9}, std::pair{640, 480}, std::pair{1001, 77}}) {
        Bitmap b(w, h);
        unsigned seed = 99;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                // One pixel in five gets noise over a smooth gradient: at (0, 0) the sum is 0, so
                // it is noise, and at (1, 0) it is 7, which leaves 2 and gives gradient.
                b.setPixel(x, y, (x * 7 + y * 3) % 5 ? rgb((x * 2) & 255, (y * 3) & 255, (x + y) & 255) : (seed >> 8) & 0xFFFFFF);
            }
        EXPECT_EQ(encodeJpeg(b), encodeJpegThroughRgb(b)) << w << "x" << h;
    }
}

} // namespace
} // namespace quorvel
