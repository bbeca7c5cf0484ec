// The files a display layout is written as: a C header that compiles where it
// is pasted, an XBM picture, or the bytes alone.
#pragma once

#include "export/c_text.h"
#include "export/layouts.h"
#include "files/extension.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Source: NAME.c with the data and NAME.h declaring it beside it.
enum class DisplayFileKind { Header, Xbm, Binary, Source };

// By the name's extension, in any case: .xbm, .bin, .c, and a header for any other.
DisplayFileKind displayFileKindOf(std::string_view path);

// The header written beside a Source file: its name with the last extension
// made ".h".
std::string headerPathOf(const std::string& sourcePath);

// Where the table lives on the board. Default: in program memory on AVR,
// where Adafruit GFX's const overloads and u8g2's ...P calls read it, and
// ordinary memory elsewhere (with LVGL, which reads memory as it is,
// ordinary memory everywhere). Progmem: PROGMEM wherever the board defines
// it. Ram: a table that can be changed at run time.
enum class TableStorage { Default, Progmem, Ram };

struct DisplayFileOptions {
    std::string name;        // a C identifier (cIdentifier)
    std::string pictureName; // the picture's file name, for the comment (made safe there)
    TableStorage storage = TableStorage::Default;
    bool lvgl = false;       // an LVGL v9 lv_image_dsc_t for the data
    bool rle = false;        // with lvgl: the data in LVGL's RLE (lvglCompressedData)
};

// XBM readers take names of up to about a thousand characters: the name an
// XBM file is written with, and whether it had to be shortened.
inline constexpr std::size_t kXbmNameMaximum = 1000;
std::string xbmName(const std::string& name);

// LVGL's colour format for a layout (nothing where LVGL has none), and its
// stride: bits a pixel times the width, rounded up to whole bytes.
std::optional<std::string_view> lvglColourFormat(DisplayLayout layout, bool swapBytes);
std::size_t lvglStride(DisplayLayout layout, int width);

// An LVGL v9 file image (an output .bin with lvgl): the 12-byte image header
// (magic 0x19, colour format, flags 0, width, height, stride, reserved; each
// 16-bit field little-endian), then the data as the descriptor's map holds
// it, the I1 palette first. lv_image_set_src(image, "S:logo.bin") shows it.
// Throws Error when LVGL cannot take the picture.
// With `rle` the header's flags say compressed (LV_IMAGE_FLAGS_COMPRESSED)
// and the data is lvglCompressedData.
std::vector<std::uint8_t> lvglFileImage(const DisplayExport& made, bool rle = false);

// The data an LVGL image holds (the palette of an indexed format, then the
// pixels), and the same compressed as LVGL's binary decoder reads it: a
// 12-byte header (method 1, RLE, in the low 4 bits of the first 32-bit
// word; the compressed and the decompressed size; each little-endian), then
// the runs in blocks of a pixel's bytes (two for RGB565A8).
std::vector<std::uint8_t> lvglImageData(const DisplayExport& made);
// The palette before the indices: I1's dark and lit, the indexed layouts'
// colours; blue, green, red, alpha an entry. None for the other layouts.
std::vector<std::uint8_t> lvglPaletteBytes(const DisplayExport& made);
unsigned lvglRleBlockSize(DisplayLayout layout);
std::vector<std::uint8_t> lvglCompressedData(const DisplayExport& made);
// The compressed data read back as LVGL does (its header, then
// lv_rle_decompress's loop) and drawn by the layout's rule against the
// picture meant.
DisplayCheck checkLvglCompressed(const DisplayExport& made, std::span<const std::uint8_t> compressed);

// The header: a comment naming the picture, its size, the layout and the
// drawing calls that read the table where it is stored; #pragma once;
// <stdint.h>; NAME_WIDTH and NAME_HEIGHT (an #error where they are defined
// already); the array (uint8_t, or uint16_t values for rgb565), 16 values a
// line, static so that several files of a program can include it. With lvgl
// the array is NAME_map (an I1 one led by its two-colour palette) and NAME
// the descriptor, for LVGL 9.0 to 9.5 (9.3 for swapped bytes). Throws Error
// when LVGL cannot take the picture.
std::string displayHeaderText(const DisplayExport& made, const DisplayFileOptions& options);
// The pair a Source output writes: NAME.c defines the data once, the header
// declares it extern (with the sizes), so any number of files can use it.
std::string displaySourceText(const DisplayExport& made, const DisplayFileOptions& options,
                              const std::string& headerName);
std::string displayDeclarationsText(const DisplayExport& made, const DisplayFileOptions& options,
                                    const std::string& sourceName);
// Several frames of one size and layout in one header: NAME_WIDTH,
// NAME_HEIGHT, NAME_FRAME_COUNT, each frame's table NAME_0, NAME_1, ...
// stored as `options` says, and NAME, the table of pointers to them, for
// NAME[i] in the drawing call. `pictureNames` are the frames' files, for the
// comment. Throws Error for frames of different sizes or layouts, none, or lvgl.
std::string displayFramesText(const std::vector<DisplayExport>& frames, const DisplayFileOptions& options,
                              const std::vector<std::string>& pictureNames);

// An XBM picture of mono-lsb bytes: NAME_width, NAME_height, NAME_bits.
std::string xbmText(const DisplayExport& made, const std::string& name);

// Writes the file of `kind` (a Source output: the file and its header)
// through the safe replace; nothing is replaced unless every text was made.
// Without a kind, the path's own (displayFileKindOf).
void writeDisplayFile(const std::string& path, DisplayFileKind kind, const DisplayExport& made,
                      const DisplayFileOptions& options);
void writeDisplayFile(const std::string& path, const DisplayExport& made, const DisplayFileOptions& options);

} // namespace quorvel
