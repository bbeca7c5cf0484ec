/*
 * Checks the BMP decoder on files put together in memory. A BmpLayout describes header, table,
 * masks and rows, buildBmp turns it into bytes, and decodeBmp must give back the expected size,
 * format and pixels. Other tests overwrite header fields, cut the bytes short or damage them at
 * random, and accept no exception but Error. The last group writes the same bytes to a temporary
 * file and demands that loadBmpFile end exactly as decodeBmp does, in bitmap or in message.
 */
#include "files/bmp.h"

#include "common/error.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace quorvel {
namespace {

using test::BmpLayout;
using test::buildBmp;
using Bytes = std::vector<std::uint8_t>;

// Low byte first, as BMP stores its words: 0x7C00 becomes 00 7C. Bits above the sixteenth are
// dropped.
Bytes le16(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Single letters keep the expected pixel lists short enough to read as rows of a picture.
const Colour R = rgb(255, 0, 0), G = rgb(0, 255, 0), B = rgb(0, 0, 255), K = kBlack, W = kWhite;
const Colour Y = rgb(255, 255, 0);

struct BmpCase {
    const char* desc;
    BmpLayout layout;
    PixelFormat format;
    // Entries expected in the decoded colour table; 0 for formats that store colours directly.
    int tableSize;
    std::vector<Colour> expected; // rows top-down
};
void PrintTo(const BmpCase& c, std::ostream* os) { *os << c.desc; }

// Both TEST_P bodies on this fixture run for every variant: one decodes from memory, the other
// compares a file with its bytes. A new variant therefore gets both checks.
class BmpVariant : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpVariant, DecodesSizeFormatAndEveryPixel) {
    const BmpCase& c = GetParam();
    const Bitmap b = decodeBmp(buildBmp(c.layout));
    // The size checks must stop the test, because the pixel loop indexes the expected list by the
    // decoded size and a wrong one could run past its end.
    ASSERT_EQ(b.width(), c.layout.width);
    ASSERT_EQ(b.height(), c.layout.height);
    EXPECT_EQ(b.format(), c.format);
    EXPECT_EQ(static_cast<int>(b.colourTable().size()), c.tableSize);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            EXPECT_EQ(b.pixel(x, y), c.expected[static_cast<std::size_t>(y * b.width() + x)]) << x << "," << y;
}

// 3 x 2 pictures: top row red, green, blue; bottom row black, white, yellow.
const std::vector<Colour> kSix = {R, G, B, K, W, Y};
// Pixels are stored blue, green, red, so 0, 0, 255 is red. The nine bytes are the pixels alone,
// without row padding.
const Bytes kRgbTop = {0, 0, 255, 0, 255, 0, 255, 0, 0};
const Bytes kRgbBottom = {0, 0, 0, 255, 255, 255, 0, 255, 255};
// The same colours in the same order as the expected pixels, so the indices 0, 1, 2 over 3, 4, 5
// decode to exactly that picture.
const std::vector<Colour> kTable = {R, G, B, K, W, Y};

// Rows are passed top row first whichever way the file stores them: the bottom-up and top-down
// cases give the same rows and expect the same picture. The size is fixed at 3 x 2, so rows must
// fit three pixels.
BmpLayout layout(int header, int bits, std::vector<Bytes> rows, std::vector<Colour> table = {}, std::uint32_t compression = 0,
             std::vector<std::uint32_t> masks = {}, bool topDown = false) {
    BmpLayout s;
    s.headerSize = header;
    s.width = 3;
    s.height = 2;
    s.bits = bits;
    s.rows = std::move(rows);
    s.table = std::move(table);
    s.compression = compression;
    s.masks = std::move(masks);
    s.topDown = topDown;
    return s;
}

// A count of zero in the header stands for the full table of the bit depth, so a table of six
// colours has to state its length.
BmpLayout withColoursUsed(BmpLayout s, std::uint32_t used) {
    s.coloursUsed = used;
    return s;
}

// Compression 1 is RLE8 and 2 is RLE4, so a depth other than 8 is taken as RLE4. The colour count
// follows the table, which lets short tables work without withColoursUsed.
BmpLayout rle(int bits, Bytes data, std::vector<Colour> table, int width, int height) {
    BmpLayout s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.compression = bits == 8 ? 1 : 2;
    s.rle = std::move(data);
    s.table = std::move(table);
    s.coloursUsed = static_cast<std::uint32_t>(s.table.size());
    return s;
}

// A full 4-bit table: indices 0 to 5 are the picture's colours and the rest are black.
std::vector<Colour> sixteen() {
    std::vector<Colour> t(16, kBlack);
    for (std::size_t i = 0; i < kTable.size(); ++i) t[i] = kTable[i];
    return t;
}

// The filler colour does not occur in the expected picture, so an index wrongly read as 6 or more
// shows up as a wrong pixel.
std::vector<Colour> twoFiftySix() {
    std::vector<Colour> t(256, rgb(9, 9, 9));
    for (std::size_t i = 0; i < kTable.size(); ++i) t[i] = kTable[i];
    return t;
}

// 5-5-5 words: red 0x7C00, green 0x03E0, blue 0x001F; 5-6-5: 0xF800, 0x07E0, 0x001F.
const Bytes k555Top = concat({le16(0x7C00), le16(0x03E0), le16(0x001F)});
// 0x7FFF sets all fifteen colour bits for white; 0x7FE0 sets red and green only, which is yellow.
const Bytes k555Bottom = concat({le16(0), le16(0x7FFF), le16(0x7FE0)});
const Bytes k565Top = concat({le16(0xF800), le16(0x07E0), le16(0x001F)});
const Bytes k565Bottom = concat({le16(0), le16(0xFFFF), le16(0xFFE0)});
const Bytes k32Top = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
const Bytes k32Bottom = {0, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0};
// 4-4-4 words (red 0x0F00, green 0x00F0, blue 0x000F), read into 24 bits.
const Bytes k444Top = concat({le16(0x0F00), le16(0x00F0), le16(0x000F)});
// The expected white is 255 in each channel, so a 4-bit maximum of 15 has to be widened to the
// full range and not just shifted up to 240.
const Bytes k444Bottom = concat({le16(0), le16(0x0FFF), le16(0x0FF0)});
// 32 bits with red and blue swapped in their masks.
const Bytes k32SwappedTop = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0};
// Red comes first here, so 255, 255, 0, 0 is yellow; read in the usual order it would be cyan.
const Bytes k32SwappedBottom = {0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 0, 0};

// The run-length data can be followed by hand. In the first RLE8 case, 2 3 is two pixels of index
// 3 and 1 5 one of index 5, which fills the bottom row; 0 0 ends it, and 0 3 announces three
// literal indices, 0 1 2, padded to an even length. In the delta case, 0 2 1 1 moves one right and
// one up, so the single pixel of index 4 lands in the middle of the top row. In RLE4, 3 0x34 gives
// indices 3, 4, 3.
INSTANTIATE_TEST_SUITE_P(
    Variants, BmpVariant,
    ::testing::Values(
        BmpCase{"rgb24_bottom_up", layout(40, 24, {kRgbTop, kRgbBottom}), PixelFormat::Rgb24, 0, kSix},
        BmpCase{"rgb24_top_down", layout(40, 24, {kRgbTop, kRgbBottom}, {}, 0, {}, true), PixelFormat::Rgb24, 0, kSix},
        BmpCase{"rgb24_os2_header", layout(12, 24, {kRgbTop, kRgbBottom}), PixelFormat::Rgb24, 0, kSix},
        BmpCase{"rgb24_v4_header", layout(108, 24, {kRgbTop, kRgbBottom}), PixelFormat::Rgb24, 0, kSix},
        BmpCase{"rgb24_v5_header", layout(124, 24, {kRgbTop, kRgbBottom}), PixelFormat::Rgb24, 0, kSix},
        BmpCase{"indexed8_full_table", layout(40, 8, {{0, 1, 2}, {3, 4, 5}}, twoFiftySix()), PixelFormat::Indexed8, 256, kSix},
        BmpCase{"indexed8_short_table", withColoursUsed(layout(40, 8, {{0, 1, 2}, {3, 4, 5}}, kTable), 6),
                PixelFormat::Indexed8, 6, kSix},
        BmpCase{"indexed8_os2_table", layout(12, 8, {{0, 1, 2}, {3, 4, 5}}, twoFiftySix()), PixelFormat::Indexed8, 256, kSix},
        BmpCase{"indexed4", layout(40, 4, {{0x01, 0x20}, {0x34, 0x50}}, sixteen()), PixelFormat::Indexed4, 16, kSix},
        BmpCase{"indexed4_short_table", withColoursUsed(layout(40, 4, {{0x01, 0x20}, {0x34, 0x50}}, kTable), 6),
                PixelFormat::Indexed4, 6, kSix},
        BmpCase{"indexed1", layout(40, 1, {{0xA0}, {0x40}}, {K, W}), PixelFormat::Indexed1, 2, {W, K, W, K, W, K}},
        BmpCase{"indexed1_os2", layout(12, 1, {{0xA0}, {0x40}}, {K, W}), PixelFormat::Indexed1, 2, {W, K, W, K, W, K}},
        BmpCase{"rgb555_plain", layout(40, 16, {k555Top, k555Bottom}), PixelFormat::Rgb555, 0, kSix},
        BmpCase{"rgb555_fields", layout(40, 16, {k555Top, k555Bottom}, {}, 3, {0x7C00, 0x03E0, 0x001F}), PixelFormat::Rgb555,
                0, kSix},
        BmpCase{"rgb565_fields_after_header", layout(40, 16, {k565Top, k565Bottom}, {}, 3, {0xF800, 0x07E0, 0x001F}),
                PixelFormat::Rgb565, 0, kSix},
        BmpCase{"rgb565_fields_in_52_header", layout(52, 16, {k565Top, k565Bottom}, {}, 3, {0xF800, 0x07E0, 0x001F}),
                PixelFormat::Rgb565, 0, kSix},
        BmpCase{"rgb565_fields_in_56_header", layout(56, 16, {k565Top, k565Bottom}, {}, 3, {0xF800, 0x07E0, 0x001F, 0}),
                PixelFormat::Rgb565, 0, kSix},
        BmpCase{"rgb444_fields_become_24_bit", layout(40, 16, {k444Top, k444Bottom}, {}, 3, {0x0F00, 0x00F0, 0x000F}),
                PixelFormat::Rgb24, 0, kSix},
        BmpCase{"rgb32_plain", layout(40, 32, {k32Top, k32Bottom}), PixelFormat::Rgb32, 0, kSix},
        BmpCase{"rgb32_fields_in_v4_header",
                layout(108, 32, {k32Top, k32Bottom}, {}, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
                PixelFormat::Rgb32, 0, kSix},
        BmpCase{"rgb32_swapped_fields_decoded",
                layout(124, 32, {k32SwappedTop, k32SwappedBottom}, {}, 3, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}),
                PixelFormat::Rgb32, 0, kSix},
        // RLE8: bottom row first. A run, then absolute data, end of line, end of bitmap.
        BmpCase{"rle8_runs_and_absolute", rle(8, {2, 3, 1, 5, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1}, kTable, 3, 2),
                PixelFormat::Indexed8, 6, {R, G, B, K, K, Y}},
        // A delta moves past pixels, which keep index 0.
        BmpCase{"rle8_delta_leaves_index_0", rle(8, {0, 2, 1, 1, 1, 4, 0, 1}, kTable, 3, 2), PixelFormat::Indexed8, 6,
                {R, W, R, R, R, R}},
        BmpCase{"rle8_without_end_code", rle(8, {3, 1, 0, 0, 3, 2}, kTable, 3, 2), PixelFormat::Indexed8, 6,
                {B, B, B, G, G, G}},
        BmpCase{"rle8_run_past_the_row_is_cut", rle(8, {9, 4, 0, 1}, kTable, 3, 2), PixelFormat::Indexed8, 6,
                {R, R, R, W, W, W}},
        // RLE4: a run alternates the two nibbles; absolute data packs two per byte.
        BmpCase{"rle4_runs_and_absolute", rle(4, {3, 0x34, 0, 0, 0, 3, 0x01, 0x20, 0, 1}, sixteen(), 3, 2),
                PixelFormat::Indexed4, 16, {R, G, B, K, W, K}}),
    [](const auto& info) { return std::string(info.param.desc); });

struct TooLargeCase {
    const char* desc;
    // Overwrites header fields in the finished bytes of a valid 3 x 2 file; the data behind them
    // stays as it was.
    std::function<void(Bytes&)> claim;
    const char* size;
};
void PrintTo(const TooLargeCase& c, std::ostream* os) { *os << c.desc; }

class BmpTooLarge : public ::testing::TestWithParam<TooLargeCase> {};

// The whole message is compared, so a change to either limit or to the wording has to be made here
// too.
TEST_P(BmpTooLarge, SaysHowLargeAndWhatTheLimitIs) {
    Bytes bytes = buildBmp(layout(40, 8, {{0, 1, 2}, {3, 4, 5}}, twoFiftySix()));
    GetParam().claim(bytes);
    try {
        decodeBmp(bytes);
        FAIL() << "decoded it";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), std::string("The picture would be ") + GetParam().size +
                                             " pixels; the limit is 65536 pixels a side and 268435456 pixels in all");
    }
}

// Width is at byte 18 and height at byte 22. In the first case both sides are under 65536, but
// 3,600,000,000 pixels exceed the total. The last height is the most negative 32-bit value, whose
// magnitude does not fit in a signed 32-bit integer, yet it must be reported as 2147483648. A side
// left alone keeps its 3 or 2.
INSTANTIATE_TEST_SUITE_P(
    Headers, BmpTooLarge,
    ::testing::Values(
        TooLargeCase{"area_60000_square", [](Bytes& b) { test::putU32(b, 18, 60000); test::putU32(b, 22, 60000); },
                     "60000 x 60000"},
        TooLargeCase{"width_past_the_side", [](Bytes& b) { test::putU32(b, 18, 0x7FFFFFFF); }, "2147483647 x 2"},
        TooLargeCase{"height_most_negative", [](Bytes& b) { test::putU32(b, 22, 0x80000000u); }, "3 x 2147483648"}),
    [](const auto& info) { return std::string(info.param.desc); });

// A size of zero is not an error: it decodes to an empty bitmap.
TEST(Bmp, ZeroSizedPicturesAreEmptyBitmaps) {
    BmpLayout s = layout(40, 24, {});
    s.width = 0;
    s.height = 0;
    EXPECT_TRUE(decodeBmp(buildBmp(s)).empty());
}

struct DamageCase {
    const char* desc;
    std::function<void(Bytes&)> damage;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.desc; }

class BmpDamage : public ::testing::TestWithParam<DamageCase> {};

// The undamaged bytes are a valid file, so the failure comes from the one change a case makes.
// Whatever the damage, the message must be the same.
TEST_P(BmpDamage, FailsWithTheBitmapMessage) {
    Bytes bytes = buildBmp(layout(40, 8, {{0, 1, 2}, {3, 4, 5}}, twoFiftySix()));
    GetParam().damage(bytes);
    try {
        decodeBmp(bytes);
        FAIL() << "decoded a damaged file";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
}

// Offsets count from the start of the file: 10 is where the pixels start, 14 the header size, 18
// the width, 22 the height, 28 the bit count and 30 the compression. The cut table keeps 100
// bytes, or 25 of its 256 four-byte entries, and moves the pixel offset to the new end.
INSTANTIATE_TEST_SUITE_P(
    Damage, BmpDamage,
    ::testing::Values(
        DamageCase{"not_BM", [](Bytes& b) { b[0] = 'X'; }},
        DamageCase{"empty_file", [](Bytes& b) { b.clear(); }},
        DamageCase{"unknown_header_size", [](Bytes& b) { test::putU32(b, 14, 64); }},
        DamageCase{"header_past_the_end", [](Bytes& b) { test::putU32(b, 14, 0xFFFFFFF0u); }},
        DamageCase{"bit_count_2", [](Bytes& b) { test::putU16(b, 28, 2); }},
        DamageCase{"bit_count_0", [](Bytes& b) { test::putU16(b, 28, 0); }},
        DamageCase{"jpeg_compression", [](Bytes& b) { test::putU32(b, 30, 4); }},
        DamageCase{"rle8_top_down", [](Bytes& b) { test::putU32(b, 30, 1); test::putU32(b, 22, static_cast<std::uint32_t>(-2)); }},
        DamageCase{"rle4_on_8_bits", [](Bytes& b) { test::putU32(b, 30, 2); }},
        DamageCase{"negative_width", [](Bytes& b) { test::putU32(b, 18, static_cast<std::uint32_t>(-3)); }},
        // Within the size limit, but the file holds nothing like their rows.
        DamageCase{"claims_16384_square_in_24_bits", [](Bytes& b) {
            // 16384 x 16384 is exactly the 268435456 pixels allowed, so the size check lets it
            // through. The rows would need 805306368 bytes, and their absence is what must be
            // noticed.
            test::putU16(b, 28, 24); test::putU32(b, 18, 16384); test::putU32(b, 22, 16384); }},
        DamageCase{"claims_most_rows_allowed", [](Bytes& b) { test::putU32(b, 22, 65536); }},
        DamageCase{"pixels_offset_past_the_end", [](Bytes& b) { test::putU32(b, 10, 0xFFFFFFFFu); }},
        DamageCase{"pixels_offset_inside_header", [](Bytes& b) { test::putU32(b, 10, 20); }},
        DamageCase{"rows_missing", [](Bytes& b) { b.erase(b.end() - 5, b.end()); }},
        DamageCase{"more_rows_claimed", [](Bytes& b) { test::putU32(b, 22, 100); }},
        DamageCase{"table_cut_by_the_end", [](Bytes& b) { b.resize(54 + 100); test::putU32(b, 10, static_cast<std::uint32_t>(b.size())); }}),
    [](const auto& info) { return std::string(info.param.desc); });

TEST(BmpDamage, BitFieldsThatAreNotOneRunOfBits) {
    // 0xF00F has set bits at both ends with a gap between, so no single shift and width describes
    // the red channel.
    Bytes bytes = buildBmp(layout(40, 16, {k565Top, k565Bottom}, {}, 3, {0xF00F, 0x07E0, 0x001F}));
    EXPECT_THROW(decodeBmp(bytes), Error);
}

TEST(BmpDamage, TinyRunLengthFileClaimingAHugePictureIsRefused) {
    // 126 bytes cannot stand for 26372 x 8192 pixels, though an end code could "describe" them.
    BmpLayout huge = rle(4, {0, 1}, sixteen(), 26372, 8192);
    // 216,039,424 pixels are within the size limit, so the refusal has to come from comparing the
    // claimed size with the little data there is.
    EXPECT_THROW(decodeBmp(buildBmp(huge)), Error);
    // A sparse picture ended early by its end code stays readable within the limit.
    BmpLayout sparse = rle(8, {1, 4, 0, 1}, kTable, 1000, 1000);
    const Bitmap b = decodeBmp(buildBmp(sparse));
    // Row 999 is the bottom one, where run-length data starts. The run 1 4 sets one white pixel,
    // and those after it keep index 0, which is red.
    EXPECT_EQ(b.pixel(0, 999), kWhite);
    EXPECT_EQ(b.pixel(1, 999), rgb(255, 0, 0));
}

TEST(BmpDamage, RleAbsoluteRunPastTheEnd) {
    // The code 0 200 promises 200 literal indices, but only two bytes follow.
    EXPECT_THROW(decodeBmp(buildBmp(rle(8, {0, 200, 1, 2}, kTable, 3, 2))), Error);
}

TEST(BmpDamage, EveryTruncationOfEveryVariantFailsCleanlyOrDecodes) {
    // Cut each variant at every length: only the bitmap error may come out.
    const std::vector<BmpLayout> variants = {
        layout(40, 24, {kRgbTop, kRgbBottom}),      layout(12, 8, {{0, 1, 2}, {3, 4, 5}}, twoFiftySix()),
        layout(124, 32, {k32Top, k32Bottom}, {}, 3, {0xFF0000, 0xFF00, 0xFF, 0}),
        rle(8, {2, 3, 1, 5, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1}, kTable, 3, 2),
        rle(4, {3, 0x34, 0, 0, 0, 3, 0x01, 0x20, 0, 1}, sixteen(), 3, 2)};
    for (const BmpLayout& v : variants) {
        const Bytes whole = buildBmp(v);
        // Starts with an empty file and stops one byte short of the whole one. A cut that still
        // decodes is accepted, while an exception of another type fails the test.
        for (std::size_t length = 0; length < whole.size(); ++length) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            try {
                decodeBmp(cut);
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "Bitmap image is not valid");
            }
        }
    }
}

TEST(BmpDamage, RandomByteDamageNeverEscapesTheError) {
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(2026);
    const Bytes whole = buildBmp(layout(40, 8, {{0, 1, 2}, {3, 4, 5}}, twoFiftySix()));
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = whole;
        // The first 70 bytes are the 54 of both headers and the first four table entries. Damage
        // there changes sizes, offsets and formats, where pixel bytes would only change colours.
        for (int k = 0; k < 4; ++k) bytes[random() % 70] = static_cast<std::uint8_t>(random());
        try {
            const Bitmap b = decodeBmp(bytes);
            // Damage may leave a readable file, but then its size must still respect the limit.
            // The product is taken in 64 bits so that it cannot overflow an int.
            EXPECT_LE(static_cast<std::int64_t>(b.width()) * b.height(), kMaxPicturePixels);
        } catch (const Error&) {
        }
    }
}

// loadBmpFile reads the rows of some formats straight from the file into the
// bitmap: from a file it must give exactly what decodeBmp gives of the bytes,
// the same bitmap (padding included) or the same error.
std::string outcomeOfFile(const Bytes& bytes, Bitmap* loaded) {
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file.
    const std::string path = (std::filesystem::temp_directory_path() / ("quorvel-bmp-" + std::to_string(::getpid()) + ".bmp")).string();
    test::writeFile(path, bytes);
    std::string outcome = "loaded";
    try {
        *loaded = loadBmpFile(path);
    } catch (const Error& e) {
        outcome = e.what();
    }
    // Reached after success and after an Error alike, so neither leaves the file behind.
    std::filesystem::remove(path);
    return outcome;
}

void expectFileAsBytes(const Bytes& bytes, const std::string& what) {
    Bitmap fromBytes, fromFile;
    std::string bytesOutcome = "loaded";
    try {
        fromBytes = decodeBmp(bytes);
    } catch (const Error& e) {
        bytesOutcome = e.what();
    }
    // Outcomes are compared first. When both sides fail with the same message, neither bitmap was
    // assigned, so the comparison below holds for two empty ones. These assertions leave only this
    // helper, and a caller's loop goes on with its next file.
    ASSERT_EQ(outcomeOfFile(bytes, &fromFile), bytesOutcome) << what;
    ASSERT_EQ(fromFile, fromBytes) << what;
}

TEST_P(BmpVariant, FromAFileAsFromItsBytes) { expectFileAsBytes(buildBmp(GetParam().layout), GetParam().desc); }

TEST(BmpFile, RowsReadInPlaceKeepZeroPaddingAndEveryTruncationFailsAsInMemory) {
    // 301 pixels of 24 bits leave 1 byte of padding a row, of 16 bits 2; a
    // picture of more than 64 KiB puts its rows past the headers' first read.
    const auto picture = [](int width, int height, int bits, std::vector<std::uint32_t> masks, bool topDown) {
        // Builds a picture of any size whose bytes follow a formula. Passing masks switches to
        // compression 3, where the header carries the channel masks; an empty list leaves the
        // compression at its default.
        BmpLayout s;
        s.width = width;
        s.height = height;
        s.bits = bits;
        s.topDown = topDown;
        if (!masks.empty()) {
            s.compression = 3;
            s.masks = std::move(masks);
        }
        for (int y = 0; y < height; ++y) {
            Bytes row(static_cast<std::size_t>(width * bits / 8));
            // Multiplying by 7 gives any two of these rows different bytes, so swapped or shifted
            // rows cannot pass. The formula also fills the fourth byte of 32-bit pixels, as in the
            // first one, where byte 3 is 93.
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 31 + static_cast<std::size_t>(y) * 7);
            s.rows.push_back(row);
        }
        return buildBmp(s);
    };
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"24-bit bottom-up", picture(301, 90, 24, {}, false)},
        {"24-bit top-down", picture(301, 90, 24, {}, true)},
        {"16-bit 5-5-5", picture(301, 5, 16, {}, false)},
        {"16-bit 5-6-5 fields", picture(301, 5, 16, {0xF800, 0x07E0, 0x001F}, false)},
        {"16-bit other fields", picture(7, 3, 16, {0x000F, 0x00F0, 0x0F00}, false)},
        {"32-bit bottom-up, fourth bytes set", picture(301, 60, 32, {}, false)},
        {"32-bit top-down", picture(301, 60, 32, {}, true)},
        {"32-bit plain fields", picture(33, 4, 32, {0x00FF0000, 0x0000FF00, 0x000000FF}, false)},
        {"32-bit swapped fields", picture(33, 4, 32, {0x000000FF, 0x0000FF00, 0x00FF0000}, false)},
    };
    for (const auto& [what, bytes] : files) {
        expectFileAsBytes(bytes, what);
        // Padding bytes that are not zero in the file stay zero in the bitmap.
        Bytes dirty = bytes;
        // Three of the four offset bytes are enough for headers this small.
        const std::size_t pixelsAt = dirty[10] | (dirty[11] << 8) | (dirty[12] << 16);
        // Bytes of a row that hold pixels: 301 x 24 / 8 = 903, which the next line rounds up to a
        // stride of 904.
        const std::size_t rowBytes = (dirty[18] | (dirty[19] << 8)) * std::size_t{dirty[28]} / 8u;
        const std::size_t stride = (rowBytes + 3) / 4 * 4;
        // Touches only the bytes between a row's last pixel and the next multiple of four. Rows of
        // 32-bit pixels have none, so those files are compared unchanged a second time.
        for (std::size_t at = pixelsAt; at < dirty.size(); ++at)
            if ((at - pixelsAt) % stride >= rowBytes) dirty[at] = 0xA5;
        expectFileAsBytes(dirty, std::string(what) + ", padding set");
    }
    for (const int bits : {24, 32}) {
        const Bytes small = picture(5, 3, bits, {}, false);
        // A small picture keeps the number of files written low while the cuts still fall in the
        // headers, inside rows and between them.
        for (std::size_t length = 0; length < small.size(); ++length)
            expectFileAsBytes(Bytes(small.begin(), small.begin() + static_cast<std::ptrdiff_t>(length)),
                              std::to_string(bits) + " bits cut at " + std::to_string(length));
    }
}

} // namespace
} // namespace quorvel
