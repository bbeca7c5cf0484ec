// The files a display layout is written as: a C header that compiles where it
// is pasted, an XBM picture, or the bytes alone.
#pragma once

#include "export/layouts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class DisplayFileKind { Header, Xbm, Binary };

// By the name's extension, in any case: .xbm, .bin, and a header for any other.
DisplayFileKind displayFileKindOf(std::string_view path);

// The file's name: what follows the last '/' of `path`.
std::string_view fileNameOf(std::string_view path);

// `text` made a C identifier: every character other than a letter, digit or
// '_' becomes '_', a leading digit is prefixed with "image_", a C or C++
// keyword gets a trailing '_', and nothing at all gives "image".
std::string cIdentifier(std::string_view text);
// The identifier of a file's name without its folder and last extension.
std::string identifierOfPath(std::string_view path);

struct DisplayFileOptions {
    std::string name;        // a C identifier (cIdentifier)
    std::string pictureName; // the picture's file name, for the comment
    bool progmem = false;    // the array in AVR program memory
    bool lvgl = false;       // an LVGL v9 lv_image_dsc_t for the data
};

// LVGL's colour format for a layout (nothing where LVGL has none), and its
// stride: bits a pixel times the width, rounded up to whole bytes.
std::optional<std::string_view> lvglColourFormat(DisplayLayout layout, bool swapBytes);
std::size_t lvglStride(DisplayLayout layout, int width);

// The header: a comment naming the picture, its size, the layout and the
// drawing call; #pragma once; <stdint.h>; NAME_WIDTH and NAME_HEIGHT; the
// array (uint8_t, or uint16_t values for rgb565), 16 values a line. With
// lvgl the array is NAME_map (an I1 one led by its two-colour palette) and
// NAME the descriptor. Throws Error when LVGL cannot take the picture.
std::string displayHeaderText(const DisplayExport& made, const DisplayFileOptions& options);
// An XBM picture of mono-lsb bytes: NAME_width, NAME_height, NAME_bits.
std::string xbmText(const DisplayExport& made, const std::string& name);

// What `kind` holds for the export, ready to write.
std::vector<std::uint8_t> displayFileBytes(const DisplayExport& made, DisplayFileKind kind,
                                           const DisplayFileOptions& options);

// Writes the file through the safe replace.
void writeDisplayFile(const std::string& path, const DisplayExport& made, const DisplayFileOptions& options);

} // namespace quorvel
