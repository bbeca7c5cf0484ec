/*
 * Checks that hexTable and binTable turn a picture's gray levels into source-style number tables,
 * and that exportTable writes the same text to a file. Small pictures with hand-picked levels are
 * compared with literal strings, while large ones are compared with slow reference builders that
 * format one entry at a time. GrayLevelBuffers is scratch state handed to each export; several
 * tests reuse one instance on purpose, so anything left from an earlier picture would show in a
 * later table. The file tests work in a temporary directory of their own and remove it at the end.
 */
#include "export/table.h"

#include "app/commands.h"
#include "imaging/gray.h"
#include "imaging/histogram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "common/error.h"
#include "files/save.h"
#include "support/random_picture.h"

#include <cstdio>

namespace quorvel {
namespace {

// Levels are read row by row, so pixel (x, y) takes levels[y * w + x]; the vector must hold at
// least w * h values, as the index is not checked.
Bitmap grays(int w, int h, std::vector<int> levels) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, grayColour(levels[static_cast<std::size_t>(y * w + x)]));
    return b;
}

// Hex digits are upper case and not padded: 5 gives "0x5, " with 5 characters and 200 gives "0xC8,
// " with 6. Two short and four long entries make the 34 characters expected.
TEST(HexTable, EntriesRowByRowWithNoLineBreak) {
    GrayLevelBuffers working;
    const std::string text = hexTable(working, grays(3, 2, {0, 5, 200, 128, 255, 16}));
    EXPECT_EQ(text, "0x0, 0x5, 0xC8, 0x80, 0xFF, 0x10, ");
    EXPECT_EQ(text.size(), 34u);
    // The export also leaves the levels in GrayGrid: the third value of the list is at (2, 0) and
    // the fifth, 255, at (1, 1).
    EXPECT_EQ(working.GrayGrid[gridIndex(2, 0)], 200);
    EXPECT_EQ(working.GrayGrid[gridIndex(1, 1)], 255);
    // One entry from buffers that just held six pixels shows that the table follows the new
    // picture's size.
    EXPECT_EQ(hexTable(working, grays(1, 1, {9})), "0x9, ");
    EXPECT_EQ(hexTable(working, Bitmap()), "");
}

TEST(HexTable, UsesTheGrayLevelOfColours) {
    GrayLevelBuffers working;
    Bitmap b(2, 1);
    b.setPixel(0, 0, rgb(1, 218, 28));
    b.setPixel(1, 0, rgb(255, 0, 0));
    EXPECT_EQ(hexTable(working, b), "0x84, 0x4D, "); // 132 and 77
}

// The levels of 16- and 32-bit pictures come from their channels as read:
// rgb(100, 200, 50) is (99, 198, 49) in 5-5-5, (99, 199, 49) in 5-6-5 and
// itself in 32 bits, levels 152, 153 and 154.
TEST(HexTable, SixteenAndThirtyTwoBitPicturesByTheirChannels) {
    struct Case {
        PixelFormat format;
        const char* text;
    };
    const Case cases[] = {
        {PixelFormat::Rgb555, "0x98, 0x4D, 0x1D, 0xFF, "},
        {PixelFormat::Rgb565, "0x99, 0x4D, 0x1D, 0xFF, "},
        {PixelFormat::Rgb32, "0x9A, 0x4D, 0x1D, 0xFF, "},
    };
    for (const Case& c : cases) {
        Bitmap b(2, 2, c.format);
        b.setPixel(0, 0, rgb(100, 200, 50));
        b.setPixel(1, 0, rgb(255, 0, 0));
        b.setPixel(0, 1, rgb(0, 0, 255));
        b.setPixel(1, 1, kWhite);
        GrayLevelBuffers working;
        // The bit count in the message tells which format failed, since the loop runs the same
        // four pixels for each one.
        EXPECT_EQ(hexTable(working, b), c.text) << bitsPerPixel(c.format) << " bits";
    }
}

TEST(BinTable, EntriesRunOnAcrossRowsAndTheLastIsShort) {
    GrayLevelBuffers working;
    // Levels of 128 and above give 1, so 0, 200, 127, 128, 255, 10, 130, 140 give 01011011. That
    // entry takes three pixels from the second row, and the last two, 90 and 250, make the short
    // entry 01.
    const std::string text = binTable(working, grays(5, 2, {0, 200, 127, 128, 255, 10, 130, 140, 90, 250}));
    EXPECT_EQ(text, "0b01011011, 0b01");
    EXPECT_EQ(text.size(), 16u);
}

TEST(BinTable, EightPixelsMakeOneFullEntryAndOnePixelABareOne) {
    GrayLevelBuffers working;
    // The separator comes with the eighth bit, so a full last entry ends in ", " while a partial
    // one ends bare.
    EXPECT_EQ(binTable(working, grays(4, 2, {255, 0, 0, 0, 0, 0, 0, 128})), "0b10000001, ");
    EXPECT_EQ(binTable(working, grays(1, 1, {127})), "0b0");
    EXPECT_EQ(binTable(working, grays(1, 1, {128})), "0b1");
    EXPECT_EQ(binTable(working, Bitmap()), "");
    // The counter starts again at 7 for each export.
    EXPECT_EQ(binTable(working, grays(1, 1, {200})), "0b1");
}

TEST(Tables, PictureLargerThanTheGridExportsEveryPixelsOwnLevel) {
    GrayLevelBuffers working;
    const int w = 1301, h = 1001;
    Bitmap b(w, h);
    // Adding 3 * y shifts the ramp from row to row, so a level taken from a neighbouring row or
    // column is noticed.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, grayColour((x + 3 * y) & 255));
    const std::string text = hexTable(working, b);
    // Count the entries and check the last one and one past row 1000 of column 0.
    EXPECT_EQ(static_cast<std::int64_t>(std::count(text.begin(), text.end(), ',')), std::int64_t{w} * h);
    // 4300 & 255 is 204, so the table must end in "0xCC, ".
    const int last = (1300 + 3 * 1000) & 255;
    char expected[16];
    std::snprintf(expected, sizeof expected, "0x%X, ", last);
    EXPECT_EQ(text.substr(text.size() - std::strlen(expected)), expected);
    // A picture this large is looked up with grayGridIndex, which also takes the buffers, where
    // the small pictures use gridIndex.
    EXPECT_EQ(working.GrayGrid[grayGridIndex(working, 0, 1000)], 3000 & 255);
}

// The text made entry by entry, as the tables are defined.
std::string hexTableReference(const Bitmap& b) {
    std::string text;
    // The longest entry, "0xFF, ", needs 7 bytes with its terminating null.
    char entry[8];
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            std::snprintf(entry, sizeof entry, "0x%X, ", static_cast<unsigned>(GrayOf(b.pixel(x, y))));
            text += entry;
        }
    return text;
}

std::string binTableReference(const Bitmap& b) {
    std::string text;
    // Counts the bits of an entry from 7 down to 0 and is not reset at a row's end, so entries run
    // on into the next row.
    int bit = 7;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            if (bit == 7) text += "0b";
            text += GrayOf(b.pixel(x, y)) >= 128 ? '1' : '0';
            if (bit == 0) text += ", ";
            bit = bit > 0 ? bit - 1 : 7;
        }
    return text;
}

// A table of several chunks reaches the file in pieces no larger than a
// chunk and a row, and the file holds the same bytes as the whole text.
TEST(Tables, LargeTablesAreWrittenInChunksWithTheSameBytes) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("quorvel-chunks-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Bitmap picture = test::randomPicture(1501, 1203, PixelFormat::Rgb24, 11); // larger than the grid, odd pixel count
    struct Case {
        TableKind kind;
        void (*write)(GrayLevelBuffers&, const Bitmap&, const TableSink&);
        std::string (*reference)(const Bitmap&);
        // Characters in the longest entry: 6 for "0xFF, " and 12 for eight binary digits with "0b"
        // and ", ".
        std::size_t largestEntry;
    };
    const Case cases[] = {{TableKind::Hex, writeHexTable, hexTableReference, 6},
                          {TableKind::Bin, writeBinTable, binTableReference, 12}};
    for (const Case& c : cases) {
        GrayLevelBuffers working;
        const std::string want = c.reference(picture);
        // Text longer than two chunks is what makes the later demand for at least three pieces
        // fair.
        ASSERT_GT(want.size(), 2 * kTableChunkBytes);
        std::string joined;
        std::size_t pieces = 0, largest = 0;
        c.write(working, picture, [&](std::string_view chunk) {
            ++pieces;
            largest = std::max(largest, chunk.size());
            joined += chunk;
        });
        EXPECT_EQ(joined, want);
        EXPECT_GE(pieces, 3u);
        EXPECT_LE(largest, kTableChunkBytes + picture.width() * c.largestEntry);
        // The binary table is shorter than the hex one written here before it, so the old file's
        // tail would show if it were not cut off.
        const fs::path file = dir / "big.c";
        exportTable(working, Picture(picture), c.kind, file.string());
        std::ifstream in(file, std::ios::binary);
        // A plain comparison keeps a mismatch from printing megabytes of text.
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == want);
    }
    fs::remove_all(dir);
}

TEST(Tables, ExportWritesTheFileAndRefusesOneThatCannotBeCreated) {
    namespace fs = std::filesystem;
    GrayLevelBuffers working;
    const fs::path dir = fs::temp_directory_path() / ("quorvel-table-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Picture shown{grays(3, 2, {0, 5, 200, 128, 255, 16})};
    exportTable(working, shown, TableKind::Hex, (dir / "t.dat").string());
    std::ifstream in(dir / "t.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0x0, 0x5, 0xC8, 0x80, 0xFF, 0x10, ");
    // The directory "no" was not made, so the file cannot be created.
    EXPECT_THROW(exportTable(working, shown, TableKind::Bin, (dir / "no/t.c").string()), Error);
    // No picture: a file already there stays, and none is made.
    try {
        // Aimed at the file written above, so that reading it again shows whether the refusal came
        // before the file was opened for writing.
        exportTable(working, Picture(), TableKind::Bin, (dir / "t.dat").string());
        ADD_FAILURE() << "an export with no picture wrote";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), kNoPictureToSave);
    }
    std::ifstream again(dir / "t.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "0x0, 0x5, 0xC8, 0x80, 0xFF, 0x10, ");
    EXPECT_THROW(exportTable(working, Picture(), TableKind::Hex, (dir / "none.c").string()), Error);
    EXPECT_FALSE(fs::exists(dir / "none.c"));
    fs::remove_all(dir);
}

} // namespace
} // namespace quorvel
