/*
 * Checks the headerless raw pixel format at one, two and three bytes per pixel, from single pixels
 * up to files on disk. Single-pixel tables fix the byte order and rounding, and the later tests
 * build on them: bytes go through RawImportBuffers into the grid and out as a bitmap, or straight
 * through decodeRaw, and both roads must agree. The row-wise encoder, the decoder and the block
 * writer are then held against pixel-by-pixel reference functions. The last group loads real files
 * into one fixed-size buffer and pins what stays in it afterwards. Random data comes from fixed
 * seeds, so a failure repeats on the next run.
 */
#include "files/raw.h"

#include "common/error.h"
#include "files/save.h"
#include "support/bmp_builder.h"
#include "support/random_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// One encoded pixel and the colour it must decode to. A Colour keeps red in its lowest byte, so
// the bytes 10 20 30 in red, green, blue order become 0x00302010.
struct ReadCase {
    // Doubles as the test's name, so it must be unique in its table and hold only letters, digits
    // and underscores, or GoogleTest rejects it.
    const char* desc;
    int bytesPerPixel;
    Bytes bytes;
    Colour colour;
};
// GoogleTest finds this by argument lookup and prints the description in place of a dump of the
// struct's memory.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.desc; }

class RawRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RawRead, BytesGiveTheColour) {
    EXPECT_EQ(decodeRawPixel(GetParam().bytes.data(), GetParam().bytesPerPixel), GetParam().colour);
}

// The 16-bit pixel is one big-endian word with blue in the top five bits, green in the middle six
// and red in the low five. 12 34 is 00010 010001 10100: blue 2, green 17 and red 20, shifted up to
// 16, 68 and 160. The low bits stay zero, so FF FF gives 248, 252, 248 and not white.
INSTANTIATE_TEST_SUITE_P(
    Pixels, RawRead,
    ::testing::Values(ReadCase{"gray_0x80", 1, {0x80}, 0x00808080u},
                      ReadCase{"w16_F8_1F_red_and_blue_248", 2, {0xF8, 0x1F}, 0x00F800F8u},
                      ReadCase{"w16_07_E0_green_252", 2, {0x07, 0xE0}, 0x0000FC00u},
                      ReadCase{"w16_12_34_red_160_green_68_blue_16", 2, {0x12, 0x34}, 0x001044A0u},
                      ReadCase{"w16_00_1F_red_248", 2, {0x00, 0x1F}, 0x000000F8u},
                      ReadCase{"w16_FF_FF_low_bits_zero", 2, {0xFF, 0xFF}, rgb(248, 252, 248)},
                      ReadCase{"rgb_10_20_30", 3, {0x10, 0x20, 0x30}, 0x00302010u}),
    [](const auto& info) { return std::string(info.param.desc); });

struct WriteCase {
    const char* desc;
    Colour colour;
    int bytesPerPixel;
    Bytes bytes;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.desc; }

class RawWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(RawWrite, ColourGivesTheBytes) {
    // The buffer has exactly the pixel's size, so the comparison covers every byte the encoder may
    // write.
    Bytes out(static_cast<std::size_t>(GetParam().bytesPerPixel));
    encodeRawPixel(GetParam().colour, GetParam().bytesPerPixel, out.data());
    EXPECT_EQ(out, GetParam().bytes);
}

// Encoding cuts low bits off without rounding: 0x00302010 at 16 bits has blue 0x30 >> 3 = 6, green
// 0x20 >> 2 = 8 and red 0x10 >> 3 = 2, which pack to 0x3102. Eight bits take the unweighted mean,
// also cut: (255 + 128 + 0) / 3 = 127, or 0x7F.
INSTANTIATE_TEST_SUITE_P(
    Pixels, RawWrite,
    ::testing::Values(WriteCase{"F800F8_at_16", 0x00F800F8u, 2, {0xF8, 0x1F}},
                      WriteCase{"302010_at_16", 0x00302010u, 2, {0x31, 0x02}},
                      WriteCase{"302010_at_24", 0x00302010u, 3, {0x10, 0x20, 0x30}},
                      WriteCase{"white_at_16", kWhite, 2, {0xFF, 0xFF}}, WriteCase{"white_at_8", kWhite, 1, {0xFF}},
                      WriteCase{"orange_at_24", rgb(255, 128, 0), 3, {0xFF, 0x80, 0x00}},
                      WriteCase{"orange_at_16", rgb(255, 128, 0), 2, {0x04, 0x1F}},
                      WriteCase{"orange_at_8_plain_mean_383_over_3", rgb(255, 128, 0), 1, {0x7F}}),
    [](const auto& info) { return std::string(info.param.desc); });

// A raw picture read, shown and written again at the same width gives the same bytes.
TEST(RawFormat, RoundTripKeepsEveryByteAtEveryWidth) {
    // The standard fixes the output of mt19937 for a given seed, so the same bytes are tested on
    // every platform.
    std::mt19937 random(5);
    for (int b = 1; b <= 3; ++b) {
        const int w = 37, h = 23;
        RawImportBuffers working;
        PictureSettings settings;
        Bytes file(static_cast<std::size_t>(w * h * b));
        for (auto& byte : file) byte = static_cast<std::uint8_t>(random());
        // The grid decoder reads the working buffer and takes size and depth from the settings, so
        // the buffer and all three settings must be filled before the call.
        std::copy(file.begin(), file.end(), working.RawBuffer.begin());
        settings.Width = w;
        settings.Height = h;
        settings.RawInBytesPerPixel = b;
        DecodeRawToGrid(working, settings);
        const Bitmap shown = colorGridBitmap(working, settings);
        // This holds at 16 bits although decoding leaves low bits zero, because encoding drops
        // just those bits again. At 8 bits the mean of three equal channels is the gray value
        // itself.
        EXPECT_EQ(encodeRaw(shown, b), file) << b * 8 << " bits";
        // The plain decode the CLI uses gives the very bitmap the grid's road gives.
        const Bitmap direct = decodeRaw(file, b, w, h);
        EXPECT_EQ(direct.format(), shown.format());
        // Encoding at three bytes keeps all eight bits of each channel, so equal bytes here mean
        // equal pixels.
        EXPECT_EQ(encodeRaw(direct, 3), encodeRaw(shown, 3)) << b * 8 << " bits";
    }
}

TEST(RawFormat, EncodeWritesRowsTopDownWithNothingElse) {
    Bitmap b(2, 2);
    b.setPixel(0, 0, rgb(1, 2, 3));
    b.setPixel(1, 0, rgb(4, 5, 6));
    b.setPixel(0, 1, rgb(7, 8, 9));
    b.setPixel(1, 1, rgb(10, 11, 12));
    // The bytes count up from 1 to 12, so a swapped channel, a bottom-up row order or row padding
    // would each show as a break in the sequence.
    EXPECT_EQ(encodeRaw(b, 3), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(encodeRaw(Bitmap(400, 300), 2).size(), 240'000u);
    EXPECT_TRUE(encodeRaw(Bitmap(), 3).empty());
}

TEST(RawFormat, DecodeFillsTheGridByColumnsFromRowsOfTheFile) {
    RawImportBuffers working;
    PictureSettings settings;
    settings.Width = 400;
    settings.Height = 300;
    settings.RawInBytesPerPixel = 1;
    // 251 does not divide the width of 400, so a pixel differs from the one directly below it and
    // a wrong row or stride is noticed.
    for (std::size_t i = 0; i < 120'000; ++i) working.RawBuffer[i] = static_cast<std::uint8_t>(i % 251);
    DecodeRawToGrid(working, settings);
    // Column 2 of row 5 lies at file byte 5 * 400 + 2 = 2002, whose value is 2002 % 251 = 245.
    EXPECT_EQ(working.ColorGrid[gridIndex(2, 5)], grayColour((5 * 400 + 2) % 251));
    const Bitmap shown = colorGridBitmap(working, settings);
    EXPECT_EQ(shown.width(), 400);
    EXPECT_EQ(shown.height(), 300);
    EXPECT_EQ(shown.pixel(399, 299), grayColour(119'999 % 251));
    // A depth of 4 is not one of the raw depths: the decode must leave the grid as it was. The
    // marker 1234 in the first cell shows whether it was written.
    settings.RawInBytesPerPixel = 4;
    working.ColorGrid[0] = 1234;
    DecodeRawToGrid(working, settings);
    EXPECT_EQ(working.ColorGrid[0], 1234u);
}

// The row-wise raw encoder and decoder against the pixel-by-pixel reference,
// on every pixel: widths on both sides of each 16-byte step and every tail,
// the 32-bit pictures' fourth bytes set (a raw file has no place for them).
const int kShortcutWidths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 21, 31, 32, 33, 64, 65, 301};
const PixelFormat kEveryFormat[] = {PixelFormat::Indexed1, PixelFormat::Indexed4, PixelFormat::Indexed8, PixelFormat::Rgb555,
                                    PixelFormat::Rgb565,   PixelFormat::Rgb24,    PixelFormat::Rgb32};

// Builds a picture nine rows high whose content depends on the arguments alone. For formats with a
// colour table the random picture is replaced by one with a known table and random indices.
Bitmap shortcutPicture(int width, PixelFormat format, unsigned seed) {
    Bitmap b = test::randomPicture(width, 9, format, seed);
    if (hasColourTable(format)) {
        // Random indices into a table of distinct colours.
        std::vector<Colour> table;
        // 37 is odd, so i * 37 & 255 takes 256 different values for i from 0 to 255 and no two
        // table entries share a red. An index mixed up with another therefore always changes the
        // colour.
        for (int i = 0; i < tableCapacity(format); ++i) table.push_back(rgb(i * 37 & 255, i * 91 & 255, i * 13 & 255));
        b = Bitmap(width, 9, format, table);
        std::mt19937 random(seed);
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < width; ++x) b.setIndexAt(x, y, static_cast<int>(random() % table.size()));
    }
    // The fourth byte varies with the position, so an encoder that let it leak into the output
    // would differ from the reference.
    if (format == PixelFormat::Rgb32)
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < width; ++x) b.row(y)[4 * x + 3] = static_cast<std::uint8_t>(x * 7 + y + 1);
    return b;
}

TEST(RawShortcuts, EncodeGivesTheReferenceBytesForEveryFormatAndWidth) {
    for (const PixelFormat format : kEveryFormat)
        for (const int width : kShortcutWidths) {
            // The seed mixes width and format, and the one picture serves all three depths.
            const Bitmap picture = shortcutPicture(width, format, static_cast<unsigned>(width) * 7u + static_cast<unsigned>(format));
            for (int b = 1; b <= 3; ++b)
                ASSERT_EQ(encodeRaw(picture, b), encodeRawReference(picture, b))
                    << "format " << static_cast<int>(format) << ", width " << width << ", " << b * 8 << " bits";
        }
}

// A block holds whole rows, as many as fit the requested size but at least one. The blocks must
// come in order and leave no gap when joined.
TEST(RawShortcuts, BlocksOfAnySizeJoinToTheWholeFile) {
    const Bitmap picture = shortcutPicture(65, PixelFormat::Rgb24, 3);
    for (int b = 1; b <= 3; ++b) {
        const Bytes whole = encodeRawReference(picture, b);
        const std::size_t rowBytes = 65u * static_cast<std::size_t>(b);
        for (const std::size_t blockBytes : {std::size_t{1}, rowBytes, 2 * rowBytes + 1, 4 * rowBytes, kRawBlockBytes}) {
            Bytes joined;
            std::vector<std::size_t> sizes;
            writeRawBlocks(picture, b, [&](std::span<const std::uint8_t> block) {
                joined.insert(joined.end(), block.begin(), block.end());
                sizes.push_back(block.size());
            }, blockBytes);
            ASSERT_EQ(joined, whole) << b * 8 << " bits in blocks of " << blockBytes;
            // For nine rows, a request of one byte still gives one row per block and nine blocks.
            // 2 * rowBytes + 1 gives two rows per block, so (9 + 1) / 2 = 5 blocks with a single
            // row in the last. The upper bound of 9 covers blocks larger than the picture.
            const std::size_t rows = std::clamp<std::size_t>(blockBytes / rowBytes, 1, 9);
            EXPECT_EQ(sizes.front(), rows * rowBytes);
            EXPECT_EQ(sizes.size(), (9 + rows - 1) / rows);
        }
    }
    // The callback itself fails the test, so passing means it was not called at all.
    writeRawBlocks(Bitmap(), 3, [](std::span<const std::uint8_t>) { FAIL() << "an empty picture has no block"; });
}

TEST(RawShortcuts, DecodeGivesTheReferenceBitmapAtEveryWidth) {
    std::mt19937 random(11);
    for (int b = 1; b <= 3; ++b)
        for (const int width : kShortcutWidths) {
            Bytes file(static_cast<std::size_t>(width * 9 * b));
            for (auto& byte : file) byte = static_cast<std::uint8_t>(random());
            ASSERT_EQ(decodeRaw(file, b, width, 9), decodeRawReference(file, b, width, 9)) << b * 8 << " bits, width " << width;
        }
}

// The save streams its blocks into the file: a picture of more than one block
// gives the reference bytes, nothing more.
TEST(RawShortcuts, SavedFileHoldsTheReferenceBytes) {
    const Bitmap picture = test::randomPicture(2400, 1300, PixelFormat::Rgb24, 5);
    // Guards the premise of the test: at three bytes per pixel the picture takes 9,360,000 bytes,
    // and should the block size grow past that, the save would no longer need a second block.
    ASSERT_GT(std::size_t{2400} * 1300 * 3, kRawBlockBytes);
    const std::string path = (fs::temp_directory_path() / ("quorvel-raw-save-" + std::to_string(::getpid()) + ".raw")).string();
    for (int b = 1; b <= 3; ++b) {
        // The save gets its own copy, since the original is still needed for the reference bytes
        // and the next depth.
        saveRawFile(path, Picture(Bitmap(picture)), b);
        std::ifstream in(path, std::ios::binary);
        const Bytes saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Compared as a plain truth value, so a failure reports the depth and not the contents of
        // a file of megabytes.
        EXPECT_TRUE(saved == encodeRawReference(picture, b)) << b * 8 << " bits";
    }
    fs::remove(path);
}

// Gives each test a scratch directory named after the process, so parallel runs do not share
// files. GoogleTest builds a new fixture per test, so the working buffers carry over between loads
// within a test but not between tests.
class RawFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-raw-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Deleting the entries needs write and search rights on the directory itself, so these are
        // added before the removal.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    std::string write(const std::string& name, std::size_t size, std::uint8_t value) {
        const std::string p = (dir_ / name).string();
        test::writeFile(p, Bytes(size, value));
        return p;
    }
    fs::path dir_;
    RawImportBuffers working;
};

// A load overwrites the front of the buffer as far as the file reaches and does not clear the
// rest. After 360,000 and then 120,000 bytes, index 119,999 is new, 120,000 to 359,999 are old,
// and 360,000 was not touched by either. RawFileSize alone tells where the current file ends.
TEST_F(RawFiles, ShorterFileKeepsTheLongerOnesStaleBytes) {
    LoadRawFile(working, write("long.raw", 360'000, 0xAA));
    LoadRawFile(working, write("short.raw", 120'000, 0x11));
    EXPECT_EQ(working.RawFileSize, 120'000);
    EXPECT_EQ(working.RawBuffer[119'999], 0x11);
    EXPECT_EQ(working.RawBuffer[120'000], 0xAA);
    EXPECT_EQ(working.RawBuffer[359'999], 0xAA);
    EXPECT_EQ(working.RawBuffer[360'000], 0x00);
}

TEST_F(RawFiles, ReadOnlyFileImports) {
    const std::string p = write("locked.raw", 1000, 7);
    // With the write right gone, the load passes only if it opens the file for reading alone.
    fs::permissions(p, fs::perms::owner_read, fs::perm_options::replace);
    LoadRawFile(working, p);
    EXPECT_EQ(working.RawFileSize, 1000);
}

// RawFileSize may exceed the buffer, so it is no count of valid buffer bytes: here it is ten
// larger than what was stored.
TEST_F(RawFiles, FileLongerThanTheBufferFillsItAndKeepsItsTrueLength) {
    LoadRawFile(working, write("huge.raw", kRawBufferBytes + 10, 0x33));
    EXPECT_EQ(working.RawFileSize, static_cast<std::int32_t>(kRawBufferBytes + 10));
    EXPECT_EQ(working.RawBuffer.size(), kRawBufferBytes);
    EXPECT_EQ(working.RawBuffer.back(), 0x33);
}

// Sparse files: their length costs no disk space.
TEST_F(RawFiles, FilesOfTwoGibibytesAndMoreKeepTheirTrueLength) {
    // The lengths are the largest signed 32-bit value, one more, and 5 GiB. The last also passes
    // 2^32: cut to 32 bits it would read as 1 GiB.
    const std::int64_t lengths[] = {2'147'483'647, 2'147'483'648, 5'368'709'120};
    for (const std::int64_t length : lengths) {
        const std::string p = write("sparse.raw", 4, 0x44);
        fs::resize_file(p, static_cast<std::uintmax_t>(length));
        LoadRawFile(working, p);
        EXPECT_EQ(working.RawFileSize, length);
        EXPECT_EQ(working.RawBuffer[3], 0x44);
        // The bytes added by the resize read as zero, so the buffer's end is zero while the four
        // written bytes stay at the front.
        EXPECT_EQ(working.RawBuffer.back(), 0x00);
    }
}

TEST_F(RawFiles, MissingFileCannotBeOpenedAndChangesNothing) {
    // 77 is a marker: the open must fail before the recorded length of an earlier load is
    // replaced.
    working.RawFileSize = 77;
    const std::string p = (dir_ / "missing.raw").string();
    try {
        LoadRawFile(working, p);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + p);
    }
    EXPECT_EQ(working.RawFileSize, 77);
}

TEST_F(RawFiles, EmptyFileHasLengthZero) {
    LoadRawFile(working, write("empty.raw", 0, 0));
    EXPECT_EQ(working.RawFileSize, 0);
}

} // namespace
} // namespace quorvel
