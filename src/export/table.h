// The text tables of C initialisers: one hex entry per pixel, or one binary
// literal per eight pixels, from the gray levels row by row.
#pragma once

#include "imaging/histogram.h"
#include "imaging/bitmap.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvel {

// Receives a table's text piece by piece, in reading order; each piece is
// about kTableChunkBytes long (the last one shorter), so a table of any size
// takes little memory beyond the picture's gray levels.
using TableSink = std::function<void(std::string_view)>;
inline constexpr std::size_t kTableChunkBytes = std::size_t{1} << 20;

// The tables below, handed to `sink` in pieces.
void writeHexTable(GrayLevelBuffers& working, const Bitmap& picture, const TableSink& sink);
void writeBinTable(GrayLevelBuffers& working, const Bitmap& picture, const TableSink& sink);

// "0x%X, " of each pixel's GrayOf level, rows top-down, no line break.
// Fills GrayGrid from the picture on the way.
std::string hexTable(GrayLevelBuffers& working, const Bitmap& picture);

// "0b", then one digit per pixel (1 for a level of 128 or more), and ", "
// after every eighth pixel in reading order, across row ends; a last entry
// of fewer than eight digits has no ", ". Fills GrayGrid on the way.
std::string binTable(GrayLevelBuffers& working, const Bitmap& picture);

inline constexpr const char* kHexExportCaption = "Export to hex table";
inline constexpr const char* kHexExportText =
    "Table is created for picture temporary converted to grayscale.\nPicture will be not changed.\n"
    "Note that current formula for RGB to gray conversion may be incorrect - \n"
    "in case of discolor try convert image to grayscale before using application.";
inline constexpr const char* kBinExportCaption = "Export to bin B/W table 1byte/8pix";
inline constexpr const char* kBinExportText =
    "Table is created for picture temporary converted to grayscale.\nPicture will be not changed.\n"
    "Note that current formula for RGB to gray conversion may be incorrect - \n"
    "in case of discolor try convert image to grayscale before using application.\nBW treshold = 128/256.";

} // namespace quorvel
