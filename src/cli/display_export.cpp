/*
 * Writes a picture, or several frames, as the bytes of a display layout in a C header, C source,
 * XBM or binary file. The options are first split from the argument list as optional texts and
 * flags; bad values and combinations are then refused with UsageError before a picture is read.
 * Each picture is read, fitted to the panel, laid out and, when asked, checked by one shared step,
 * and writing comes last, so a failed check returns kFailure with nothing written. A laid-out
 * export still reads from the DisplaySource it was made from, so the callers own that source and
 * keep it alive until the file is written.
 */
#include "cli/display_export.h"

#include "cli/command.h"
#include "common/error.h"
#include "export/display_files.h"
#include "export/export_target.h"
#include "export/panel.h"
#include "files/extension.h"
#include "files/picture.h"
#include "files/save.h"
#include "export/layouts.h"

#include <charconv>
#include <sys/stat.h>
#include <iostream>

namespace quorvel::cli {

// Builds one rule per display option, each writing through a pointer into d, and lets
// parseOptionTable apply them. On return args holds what the table left over, in its place, for
// the caller to parse further. Values are stored as plain text here; their meaning is checked
// later, when the layout is known.
DisplayOptions takeDisplayOptions(std::vector<std::string>& args) {
    DisplayOptions d;
    std::vector<OptionRule> rules;
    // The first element spells out std::pair so that the list's type can be deduced; the braced
    // ones after it convert to that type. Every field in this list must therefore have the same
    // optional text type, and every field in the next list must be a bool.
    for (const auto& valued : {std::pair{"--threshold", &d.threshold}, {"--dither", &d.dither}, {"--name", &d.name},
                               {"--panel", &d.panel}, {"--fit", &d.fit}, {"--background", &d.background},
                               {"--align", &d.align}, {"--rotate", &d.rotate}, {"--flip", &d.flip},
                               {"--output", &d.output}, {"--compress", &d.compress}})
        rules.push_back({valued.first, true, [value = valued.second](const std::string& v) { *value = v; }});
    // These rules take no value, so the text handed to the setter is ignored and the flag just
    // becomes true.
    for (const auto& flag : {std::pair{"--invert", &d.invert}, {"--progmem", &d.progmem}, {"--ram", &d.ram},
                             {"--verbose", &d.verbose}, {"--lvgl", &d.lvgl}, {"--swap-bytes", &d.swapBytes},
                             {"--check", &d.check}, {"--mask", &d.mask}, {"--resample", &d.resample}})
        rules.push_back({flag.first, false, [set = flag.second](const std::string&) { *set = true; }});
    // The rules point into d, so they must run while d is still this local object; they are not
    // used after the return.
    args = parseOptionTable(args, rules, {OtherArguments::LeftInPlace});
    return d;
}

namespace {

// Gives the fixed gray level, or no value for otsu, which asks for a threshold worked out from the
// picture. The whole text must be a number: 128 gives 128, while 256 is out of range, 12x stops
// before its end and an empty text fails to parse.
std::optional<int> parseThreshold(const std::string& text) {
    if (text == "otsu") return std::nullopt;
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
        throw UsageError("--threshold takes a gray level 0 to 255 or otsu, not '" + text + "'");
    return value;
}

// `withAlpha`: the picture keeps its alpha, so its margins may be transparent.
PanelOptions panelOptionsOf(const DisplayOptions& d, bool withAlpha) {
    // Starts from the defaults of PanelOptions and changes only what an option names, so no option
    // at all leaves the picture as it is read.
    PanelOptions panel;
    if (d.panel) {
        std::tie(panel.width, panel.height) = pixelSizeOption(*d.panel, "--panel");
    } else if (d.fit || d.background || d.align || d.resample) {
        // These four have no meaning without a panel size. Rotate and flip are not in the test,
        // since they change the picture on its own and work without --panel.
        throw UsageError("--fit, --background, --align and --resample fit the picture to a panel: give its size with --panel WxH");
    }
    panel.resample = d.resample;
    if (d.fit) {
        const std::optional<PanelFit> fit = panelFitNamed(*d.fit);
        if (!fit) throw UsageError("--fit takes contain, cover or stretch, not '" + *d.fit + "'");
        panel.fit = *fit;
    }
    // The word transparent is handled before the colour names because it is no colour: it sets a
    // flag of its own and leaves panel.background at its default.
    if (d.background && *d.background == "transparent") {
        if (!withAlpha)
            throw UsageError("--background transparent is for the layouts that keep alpha (argb8888, rgb565a8, a8, "
                             "i2, i4, i8, rgb565 --mask)");
        panel.transparentBackground = true;
    } else if (d.background) {
        const std::optional<Colour> colour = panelColourNamed(*d.background);
        if (!colour)
            throw UsageError("--background takes #RRGGBB, black, white or transparent, not '" + *d.background + "'");
        panel.background = *colour;
    }
    if (d.align) {
        const std::optional<PanelAlign> align = panelAlignNamed(*d.align);
        if (!align) throw UsageError("--align takes center or top-left, not '" + *d.align + "'");
        panel.align = *align;
    }
    if (d.rotate) {
        // Comparing with the exact texts first means std::stoi below cannot throw or accept a
        // trailing letter. A turn of 0 is accepted too and stands for no turn.
        if (*d.rotate != "90" && *d.rotate != "180" && *d.rotate != "270" && *d.rotate != "0")
            throw UsageError("--rotate takes 90, 180 or 270 (degrees clockwise), not '" + *d.rotate + "'");
        panel.turn = std::stoi(*d.rotate);
    }
    if (d.flip) {
        if (*d.flip != "h" && *d.flip != "v" && *d.flip != "hv")
            throw UsageError("--flip takes h (left to right), v (top to bottom) or hv, not '" + *d.flip + "'");
        // The text is h, v or hv by now, so looking for each letter is enough: hv sets both flags,
        // h only the first. The order vh was refused above.
        panel.flipAcross = d.flip->find('h') != std::string::npos;
        panel.flipUpDown = d.flip->find('v') != std::string::npos;
    }
    return panel;
}

} // namespace

namespace {

// Declared ahead because runDisplayFrames, which comes before the definition, needs it.
DisplayExportOptions layoutOptionsOf(DisplayLayout layout, const std::string& layoutName, const DisplayOptions& d);

// One frame: read, made for the panel, laid out, and checked when asked.
std::optional<DisplayExport> frameOf(const std::string& in, const Options& o, const DisplayOptions& d,
                                     const DisplayExportOptions& options, const PanelOptions& panel, WorkingState& working,
                                     DisplaySource& source) {
    // A mask is built from the alpha, so --mask keeps the alpha although its layout, rgb565, holds
    // none itself.
    const bool alphaKept = keepsAlpha(options.layout) || options.mask;
    // A background given lays a PNG's alpha over it, not over white.
    if (alphaKept || (d.background && fileKindOf(in) == FileKind::Png)) {
        // A PNG keeps its alpha; any other picture is opaque.
        PixelsWithAlpha pixels;
        // Only a PNG goes through the loader that keeps alpha; anything else is read as usual and
        // fills in the colours alone. A PNG reaches the plain branch below when neither the
        // layout, the mask nor a background asks for its alpha.
        if (fileKindOf(in) == FileKind::Png) {
            try {
                pixels = reportingFailures(in, "reading it", [&] { return loadPngWithAlpha(in); });
            } catch (const Error& e) {
                // The error is thrown again with the file's name, so that with many frames the
                // message tells which input failed.
                throw namingFile(in, e);
            }
        } else pixels.colours = workingBitmap(readPicture(working, in, o));
        // The result goes into the caller's source rather than a local, because the export
        // returned below reads its levels after this function has ended.
        source = reportingFailures(in, "taking its display colours", [&] {
            // Fitting comes before the alpha is laid over the background, so the margins and the
            // see-through pixels end up in the same background colour. With alpha kept, nothing is
            // laid over and the fitted alpha goes straight into the source.
            const PixelsWithAlpha fitted = panel.changesPicture() ? pictureForPanel(pixels, panel) : pixels;
            return alphaKept ? displaySourceWithAlpha(fitted) : displaySourceOf(laidOver(fitted, panel.background));
        });
    } else {
        const Picture picture = readPicture(working, in, o);
        source = reportingFailures(in, "taking its display colours", [&] {
            // With no turn, flip or fit to do, the shown pixels go to the source directly and the
            // panel step is skipped.
            if (!panel.changesPicture()) return displaySourceOf(shownPixels(picture));
            return displaySourceOf(pictureForPanel(shownPixels(picture), panel));
        });
    }
    DisplayExport made = reportingFailures(in, "laying it out for the display", [&] { return exportForDisplay(source, options); });
    // The verdict goes to standard output whether it is good or bad. Differing bytes give an empty
    // result, which both callers turn into kFailure before they write.
    if (d.check) {
        const DisplayCheck check = reportingFailures(in, "checking its bytes", [&] { return checkDisplayExport(made); });
        std::cout << checkText(check) << '\n';
        if (!check.identical) return std::nullopt;
    }
    return made;
}

// export LAYOUT IN... --output OUT: the frames in one header, or each in a
// header of its own in the folder OUT.
int runDisplayFrames(const Options& o, const DisplayOptions& d) {
    // The first positional argument is the layout and all the rest are inputs, so the caller must
    // have made sure that at least the layout is there.
    const std::string& layoutName = o.positional[0];
    const std::optional<DisplayLayout> layout = displayLayoutNamed(layoutName);
    if (!layout) throw UsageError("export writes hex, bin or a display layout, not '" + layoutName + "'");
    const std::string& out = *d.output;
    const std::vector<std::string> inputs(o.positional.begin() + 1, o.positional.end());
    if (inputs.empty()) throw UsageError("export --output takes one or more pictures after the layout");
    struct stat status {};
    // A trailing slash means a folder without asking the file system; otherwise OUT must already
    // exist as a directory. So icons/ is a folder in any case, and icons only when stat finds a
    // directory of that name.
    const bool folder = out.ends_with('/') || (::stat(out.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
    if (!folder && displayFileKindOf(out) != DisplayFileKind::Header)
        throw UsageError("frames are written as one C header (.h) or into a folder, not " + out);
    // From here to the options, what belongs to single-picture output is refused: a frame run
    // writes headers of plain arrays, with no LVGL descriptor, palette, compression or mask.
    if (d.lvgl || d.compress) throw UsageError("--lvgl writes one picture a file: give each its own export");
    if (d.progmem && d.ram) throw UsageError("--progmem and --ram exclude each other: the table is in one place");
    if (d.mask) throw UsageError("--mask writes one picture a file: give each its own export");
    if (indexBits(*layout)) throw UsageError(layoutName + " is LVGL's, written one picture a file with --lvgl");
    const DisplayExportOptions options = layoutOptionsOf(*layout, layoutName, d);
    // The alpha question depends on the layout alone here, as --mask has been refused above.
    const PanelOptions panel = panelOptionsOf(d, keepsAlpha(*layout));
    // Every input is compared with OUT before the first one is read, so a refusal comes before any
    // work is done.
    for (const std::string& in : inputs) refusePictureAsExportOutput(out, in);

    const TableStorage storage = d.ram ? TableStorage::Ram : d.progmem ? TableStorage::Progmem : TableStorage::Default;
    // A given name is made a C identifier. Without one, a single header is named after OUT, while
    // a folder takes the name of the first input for all its frames.
    const std::string name = d.name ? cIdentifier(*d.name) : identifierOfPath(folder ? inputs.front() : out);
    // Each frame's source outlives its export: the export reads its levels.
    std::vector<DisplaySource> sources(inputs.size());
    // This list may grow and move its exports about, but sources already has its full size, so the
    // sources they read from stay where they are.
    std::vector<DisplayExport> frames;
    std::vector<std::string> names;
    WorkingState working;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        std::optional<DisplayExport> made = frameOf(inputs[k], o, d, options, panel, working, sources[k]);
        // Writing starts only after this loop, so one frame that fails its check stops the run
        // with no header written, not even for the frames before it.
        if (!made) return kFailure;
        frames.push_back(std::move(*made));
        names.emplace_back(fileNameOf(inputs[k]));
    }
    // With OUT icons, the name walk and two inputs, this writes icons/walk_0.h and icons/walk_1.h.
    // The number goes into the array's name as well as the path, so that all the headers can be
    // included together, and it keeps two inputs of the same file name apart.
    if (folder) {
        for (std::size_t k = 0; k < frames.size(); ++k) {
            const std::string path = (out.ends_with('/') ? out : out + "/") + name + "_" + std::to_string(k) + ".h";
            const DisplayFileOptions fileOptions{name + "_" + std::to_string(k), names[k], storage, false};
            try {
                // The headers are written one after another: an error at walk_1.h ends the run
                // with walk_0.h already in place.
                reportingFailures(path, "writing it", [&] { writeDisplayFile(path, DisplayFileKind::Header, frames[k], fileOptions); });
            } catch (const Error& e) {
                throw namingFile(path, e);
            }
        }
        return kSuccess;
    }
    // The picture name is left empty because this header holds many; their names are passed to
    // displayFramesText as a list in the order of the frames.
    const DisplayFileOptions fileOptions{name, "", storage, false};
    if (d.verbose)
        std::cerr << "array " << name << " of " << frames.size() << " frames " << name << "_0 ..., "
                  << macroPrefix(name) << "_WIDTH, " << macroPrefix(name) << "_HEIGHT, " << macroPrefix(name) << "_FRAME_COUNT\n";
    try {
        // The text is made in full before the file is touched. The span only views its characters
        // as bytes, so text has to live until writeFileReplacing returns.
        reportingFailures(out, "writing it", [&] {
            const std::string text = displayFramesText(frames, fileOptions, names);
            writeFileReplacing(out, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        });
    } catch (const Error& e) {
        throw namingFile(out, e);
    }
    return kSuccess;
}

// Refuses the options the layout cannot use and fills in the rest. It knows nothing of the output
// file; rules that depend on the kind of file are kept by the callers.
DisplayExportOptions layoutOptionsOf(DisplayLayout layout, const std::string& layoutName, const DisplayOptions& d) {
    const DisplayLayoutInfo& info = layoutInfo(layout);
    DisplayExportOptions options;
    options.layout = layout;
    if (!info.oneBit && (d.threshold || d.dither || d.invert))
        throw UsageError("--threshold, --dither and --invert are for the 1-bit layouts, not " + layoutName);
    // Leaving out --threshold and giving otsu are different cases: the first keeps the default of
    // DisplayExportOptions, the second replaces it with no value.
    if (d.threshold) options.threshold = parseThreshold(*d.threshold);
    if (d.dither) {
        const std::optional<Dither> dither = ditherNamed(*d.dither);
        if (!dither) throw UsageError("--dither takes none, floyd-steinberg, atkinson or bayer4, not '" + *d.dither + "'");
        options.dither = *dither;
    }
    options.invert = d.invert;
    if (d.swapBytes && layout != DisplayLayout::Rgb565) throw UsageError("--swap-bytes is for rgb565");
    options.swapBytes = d.swapBytes;
    if (d.mask && layout != DisplayLayout::Rgb565)
        throw UsageError("--mask is for rgb565, drawn by drawRGBBitmap with the mask; argb8888, rgb565a8 and a8 hold the alpha itself");
    if (d.mask && d.swapBytes) throw UsageError("--mask is for drawRGBBitmap, which takes the values unswapped");
    options.mask = d.mask;
    return options;
}

} // namespace

// Without --output the arguments are layout, input and output, and the caller must have checked
// that all three are there. The frames run has its own shape of arguments, so it branches off
// before the second and third are read.
int runDisplayExport(const Options& o, const DisplayOptions& d) {
    if (d.output) return runDisplayFrames(o, d);
    const std::string& layoutName = o.positional[0];
    const std::optional<DisplayLayout> layout = displayLayoutNamed(layoutName);
    if (!layout) throw UsageError("export writes hex, bin or a display layout, not '" + layoutName + "'");
    const std::string& in = o.positional[1];
    const std::string& out = o.positional[2];
    const DisplayFileKind kind = displayFileKindOf(out);

    const DisplayExportOptions options = layoutOptionsOf(*layout, layoutName, d);
    // True for the two kinds that hold C text; storage, masks and array names make sense only
    // there.
    const bool code = kind == DisplayFileKind::Header || kind == DisplayFileKind::Source;
    if ((d.progmem || d.ram) && !code) throw UsageError("--progmem and --ram are for a C header or source output, not " + out);
    if (d.lvgl && !code && kind != DisplayFileKind::Binary)
        throw UsageError("--lvgl is for a C header or source, or a .bin file image, not " + out);
    if (d.progmem && d.ram) throw UsageError("--progmem and --ram exclude each other: the table is in one place");
    // The byte swap is passed along because the layout alone does not decide the LVGL format:
    // rgb565 is looked up together with its byte order.
    if (d.lvgl && !lvglColourFormat(*layout, d.swapBytes))
        throw UsageError("--lvgl takes gray8, mono-msb, rgb565, argb8888, rgb565a8, a8, i2, i4 or i8: LVGL has no format for " + layoutName);
    if (indexBits(*layout) && !d.lvgl)
        throw UsageError(layoutName + " is LVGL's indexed format: give --lvgl, which writes its palette before the indices");
    // Since rle is the only value that passes, the code below needs to ask only whether --compress
    // was given.
    if (d.compress && *d.compress != "rle") throw UsageError("--compress takes rle, LVGL's run-length compression, not '" + *d.compress + "'");
    if (d.compress && !d.lvgl) throw UsageError("--compress rle is LVGL's: give --lvgl with it");
    if (d.mask && !code) throw UsageError("--mask writes the mask beside the colours in a C header or source, not in " + out);
    if (d.mask && d.lvgl) throw UsageError("--mask is for Adafruit GFX: with --lvgl, rgb565a8 holds the colours and their alpha");
    if (kind == DisplayFileKind::Xbm && *layout != DisplayLayout::MonoLsb)
        throw UsageError("an XBM file holds the mono-lsb layout, not " + layoutName);

    // Unlike in the frames run, a mask counts as keeping alpha, so transparent margins are allowed
    // with rgb565 --mask.
    const PanelOptions panel = panelOptionsOf(d, keepsAlpha(*layout) || d.mask);
    refusePictureAsExportOutput(out, in);
    // A C source is written with a header beside it, so the header's path must not fall on the
    // input or a picture either.
    if (kind == DisplayFileKind::Source) refusePictureAsExportOutput(headerPathOf(out), in);

    WorkingState working;
    // Declared before the frame and kept to the end of the function, since the export reads from
    // it while being checked and written.
    DisplaySource source;
    const std::optional<DisplayExport> frame = frameOf(in, o, d, options, panel, working, source);
    if (!frame) return kFailure;
    const DisplayExport& made = *frame;
    const TableStorage storage = d.ram ? TableStorage::Ram : d.progmem ? TableStorage::Progmem : TableStorage::Default;
    const DisplayFileOptions fileOptions{d.name ? cIdentifier(*d.name) : identifierOfPath(out), std::string(fileNameOf(in)),
                                         storage, d.lvgl, d.compress.has_value()};
    // The check in frameOf covered the plain bytes only. The compressed data is checked here on
    // its own, and a difference again returns before anything is written.
    if (d.check && fileOptions.rle) {
        const DisplayCheck check = reportingFailures(in, "checking its compressed bytes", [&] {
            return checkLvglCompressed(made, lvglCompressedData(made));
        });
        std::cout << checkText(check) << '\n';
        if (!check.identical) return kFailure;
    }
    // This is a note, not an error: the file is still written, under the shortened names. It goes
    // to standard error, which keeps standard output for the check's verdict.
    if (kind == DisplayFileKind::Xbm && xbmName(fileOptions.name) != fileOptions.name)
        std::cerr << "quorvel-cli: note: " << out << ": the XBM names are shortened to their first " << kXbmNameMaximum
                  << " characters, as XBM readers take no longer\n";
    // Names are printed as the file will define them, so an XBM shows its shortened name. A binary
    // output defines none and prints nothing.
    if (d.verbose) {
        if (kind == DisplayFileKind::Xbm) {
            const std::string name = xbmName(fileOptions.name);
            std::cerr << "names " << name << "_bits, " << name << "_width, " << name << "_height\n";
        } else if (code && d.lvgl) {
            std::cerr << "descriptor " << fileOptions.name << ", array " << fileOptions.name << "_map, "
                      << macroPrefix(fileOptions.name) << "_WIDTH, " << macroPrefix(fileOptions.name) << "_HEIGHT\n";
        } else if (code) std::cerr << definedNamesText(fileOptions.name) << '\n';
        if (code && d.mask) std::cerr << "mask " << fileOptions.name << "_mask\n";
    }
    try {
        reportingFailures(out, "writing it", [&] { writeDisplayFile(out, kind, made, fileOptions); });
    } catch (const Error& e) {
        throw namingFile(out, e);
    }
    return kSuccess;
}

// Lists the layouts from kDisplayLayouts, so a layout added to that table shows up here by itself;
// the option texts below it are fixed and have to be kept in step by hand. The text opens with a
// line break and ends without one, ready to follow other help.
std::string displayExportHelp() {
    std::string text = "\nexport LAYOUT IN OUT writes IN as the bytes a display library draws. Layouts and what\n"
                       "takes them as they are:\n";
    for (const DisplayLayoutInfo& info : kDisplayLayouts) {
        std::string name = info.name;
        // Pads the name to a column of 12, so rgb565 gets six spaces. The same call would cut a
        // longer name, so a layout name has to stay below 12 characters to keep a gap before its
        // description.
        name.resize(12, ' ');
        text += "  " + name + info.fits + "\n";
    }
    text += "OUT by its extension: .h a C header (the default for any other name), .c a C source\n"
            "with a header of the same name declaring it, .xbm an XBM picture (mono-lsb), .bin the\n"
            "bytes alone. A picture's name (.bmp, .jpg, .raw, .png ...) or IN itself is refused.\n"
            "  --threshold N|otsu  1-bit layouts: lit from gray level N (0-255, 128 by default) or\n"
            "                      Otsu's threshold of the picture's histogram\n"
            "  --dither KIND       none, floyd-steinberg, atkinson or bayer4 (1-bit layouts)\n"
            "  --invert            swap lit and dark\n"
            "  --name ID           the array's name (default: OUT's name), made a C identifier\n"
            "  --progmem           the array in program memory (PROGMEM) wherever the board has it;\n"
            "                      without it the array is in program memory on AVR only, where\n"
            "                      the named calls read it\n"
            "  --ram               the array in RAM, not const, to be changed at run time\n"
            "  --verbose           print the names the file defines on standard error\n"
            "  --rotate 90|180|270 turn the picture clockwise first, for a panel mounted sideways\n"
            "  --flip h|v|hv       then mirror it left to right (h) or top to bottom (v)\n"
            "  --panel WxH         then fit it to a panel of W x H pixels: shrunk by area averaging,\n"
            "                      grown by the nearest pixel\n"
            "  --fit KIND          contain (whole, with margins; the default), cover (filled, cut)\n"
            "                      or stretch\n"
            "  --background C      the margins' colour: #RRGGBB, black or white (the default), or\n"
            "                      transparent for the layouts that keep alpha\n"
            "  --align A           center (the default) or top-left\n"
            "  --output OUT        every argument after LAYOUT is a frame: OUT.h holds them all, with\n"
            "                      NAME_FRAME_COUNT and NAME[i] pointing at each; a folder gets a header each\n"
            "  --lvgl              an LVGL v9 lv_image_dsc_t (gray8 L8, mono-msb I1, rgb565 RGB565,\n"
            "                      argb8888, rgb565a8, a8, i2, i4 and i8 their own formats; the\n"
            "                      indexed ones need it, for their palette: gray levels for an opaque\n"
            "                      gray picture, else chosen and dithered by libimagequant);\n"
            "                      with a .bin output, LVGL's file image with its 12-byte header\n"
            "  --compress rle      with --lvgl: the data in LVGL's RLE, flagged compressed (LVGL needs\n"
            "                      LV_USE_RLE and LV_BIN_DECODER_RAM_LOAD); --check decompresses it\n"
            "  --swap-bytes        rgb565 with each value's two bytes exchanged\n"
            "  --mask              rgb565 with NAME_mask beside it, 1 bit a pixel set where the PNG's\n"
            "                      alpha is 128 or more, for drawRGBBitmap(x, y, NAME, NAME_mask, w, h)\n"
            "  --check             decode the bytes by the layout's drawing rule and compare with the\n"
            "                      picture meant: prints the verdict; exit 1 and nothing written if they differ";
    return text;
}

} // namespace quorvel::cli
