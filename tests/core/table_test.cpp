/*
 * Checks the text tables made from a picture's gray levels: one hexadecimal entry per pixel, or
 * one binary entry per eight pixels. hexTable and binTable are compared as strings, and
 * exportTable is checked by the file it writes. Some tests also read GrayGrid, which the hex
 * export fills on the way.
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

namespace quorvel {
namespace {

// Takes the levels row by row, so the list needs at least w * h of them.
Bitmap grays(int w, int h, std::vector<int> levels) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, grayColour(levels[static_cast<std::size_t>(y * w + x)]));
    return b;
}

TEST(HexTable, EntriesRowByRowWithNoLineBreak) {
    WorkingState working;
    const std::string text = hexTable(working, grays(3, 2, {0, 5, 200, 128, 255, 16}));
    EXPECT_EQ(text, "0x0, 0x5, 0xC8, 0x80, 0xFF, 0x10, ");
    // Two entries of five characters and four of six, each with its trailing comma and space.
    // Small levels get no leading zero.
    EXPECT_EQ(text.size(), 34u);
    EXPECT_EQ(working.GrayGrid[gridIndex(2, 0)], 200);
    EXPECT_EQ(working.GrayGrid[gridIndex(1, 1)], 255);
    EXPECT_EQ(hexTable(working, grays(1, 1, {9})), "0x9, ");
    EXPECT_EQ(hexTable(working, Bitmap()), "");
}

TEST(HexTable, UsesTheGrayLevelOfColours) {
    WorkingState working;
    Bitmap b(2, 1);
    b.setPixel(0, 0, rgb(1, 218, 28));
    b.setPixel(1, 0, rgb(255, 0, 0));
    EXPECT_EQ(hexTable(working, b), "0x84, 0x4D, "); // 132 and 77
}

TEST(BinTable, EntriesRunOnAcrossRowsAndTheLastIsShort) {
    WorkingState working;
    const std::string text = binTable(working, grays(5, 2, {0, 200, 127, 128, 255, 10, 130, 140, 90, 250}));
    // Levels from 128 up give 1, and the first pixel is the leftmost digit. The first entry takes
    // all five pixels of row 0 and three of row 1. Only a full entry is followed by a comma.
    EXPECT_EQ(text, "0b01011011, 0b01");
    EXPECT_EQ(text.size(), 16u);
}

TEST(BinTable, EightPixelsMakeOneFullEntryAndOnePixelABareOne) {
    WorkingState working;
    EXPECT_EQ(binTable(working, grays(4, 2, {255, 0, 0, 0, 0, 0, 0, 128})), "0b10000001, ");
    EXPECT_EQ(binTable(working, grays(1, 1, {127})), "0b0");
    EXPECT_EQ(binTable(working, grays(1, 1, {128})), "0b1");
    EXPECT_EQ(binTable(working, Bitmap()), "");
    // The counter starts again at 7 for each export.
    EXPECT_EQ(binTable(working, grays(1, 1, {200})), "0b1");
}

TEST(Tables, PictureLargerThanTheGridExportsEveryPixelsOwnLevel) {
    WorkingState working;
    // One column and one row more than the 1300 x 1000 grid.
    const int w = 1301, h = 1001;
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, grayColour((x + 3 * y) & 255));
    const std::string text = hexTable(working, b);
    // Count the entries and check the last one and one past row 1000 of column 0.
    EXPECT_EQ(static_cast<std::int64_t>(std::count(text.begin(), text.end(), ',')), std::int64_t{w} * h);
    // 4300 & 255 is 204, so the text must end in "0xCC, ".
    const int last = (1300 + 3 * 1000) & 255;
    char expected[16];
    std::snprintf(expected, sizeof expected, "0x%X, ", last);
    EXPECT_EQ(text.substr(text.size() - std::strlen(expected)), expected);
    // The plain gridIndex formula would put this cell at 1000, the place of column 1, row 0, whose
    // level is 1; 184 is expected here.
    EXPECT_EQ(working.GrayGrid[grayGridIndex(working, 0, 1000)], 3000 & 255);
}

TEST(Tables, ExportWritesTheFileAndRefusesOneThatCannotBeCreated) {
    namespace fs = std::filesystem;
    WorkingState working;
    const fs::path dir = fs::temp_directory_path() / ("quorvel-table-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Picture shown{grays(3, 2, {0, 5, 200, 128, 255, 16})};
    exportTable(working, shown, TableKind::Hex, (dir / "t.dat").string());
    std::ifstream in(dir / "t.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0x0, 0x5, 0xC8, 0x80, 0xFF, 0x10, ");
    // The directory "no" does not exist, so the file cannot be created.
    EXPECT_THROW(exportTable(working, shown, TableKind::Bin, (dir / "no/t.c").string()), Error);
    exportTable(working, Picture(), TableKind::Bin, (dir / "empty.c").string());
    EXPECT_EQ(fs::file_size(dir / "empty.c"), 0u);
    fs::remove_all(dir);
}

} // namespace
} // namespace quorvel
