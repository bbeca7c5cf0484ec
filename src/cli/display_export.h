// quorvel-cli export LAYOUT: a picture as the bytes a display library draws.
#pragma once

#include "cli/options.h"

#include <string>
#include <vector>

namespace quorvel::cli {

// The options only the display layouts take, taken out of the arguments.
struct DisplayOptions {
    std::optional<std::string> threshold; // --threshold N|otsu
    std::optional<std::string> dither;    // --dither KIND
    std::optional<std::string> name;      // --name ID
    std::optional<std::string> panel, fit, background, align, rotate, flip; // the panel's picture
    std::optional<std::string> output; // --output OUT: every argument after the layout a frame
    std::optional<std::string> compress; // --compress rle: LVGL's RLE
    bool invert = false, progmem = false, ram = false, lvgl = false, swapBytes = false, check = false, verbose = false;
    bool mask = false; // --mask: rgb565 with Adafruit GFX's mask of the alpha
    bool resample = false; // --resample: a growing side blends the two nearest pixels
    bool any() const {
        return threshold || dither || name || invert || progmem || ram || lvgl || swapBytes || check || verbose || mask || panel ||
               fit || background || align || rotate || flip || output || compress;
    }
};

// Removes the display options (up to "--") from `args` into the result.
DisplayOptions takeDisplayOptions(std::vector<std::string>& args);

// Runs "export LAYOUT IN OUT" once the picture options are parsed; the
// layout is o.positional[0]. Returns the exit status.
int runDisplayExport(const Options& o, const DisplayOptions& d);

// The lines of --help that list the layouts and the call each fits.
std::string displayExportHelp();

} // namespace quorvel::cli
