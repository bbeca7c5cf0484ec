#include "cli/display_export.h"

#include "cli/command.h"
#include "common/error.h"
#include "export/display_files.h"
#include "export/layouts.h"

#include <charconv>
#include <iostream>

namespace quorvel::cli {

DisplayOptions takeDisplayOptions(std::vector<std::string>& args) {
    DisplayOptions d;
    std::vector<std::string> rest;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") optionsEnded = true;
        if (optionsEnded) {
            rest.push_back(a);
            continue;
        }
        std::optional<std::string>* valued = a == "--threshold" ? &d.threshold
                                             : a == "--dither"  ? &d.dither
                                             : a == "--name"    ? &d.name
                                                                : nullptr;
        if (valued) {
            if (i + 1 == args.size()) throw UsageError(a + " needs a value");
            *valued = args[++i];
        } else if (a == "--invert") d.invert = true;
        else if (a == "--progmem") d.progmem = true;
        else if (a == "--lvgl") d.lvgl = true;
        else if (a == "--swap-bytes") d.swapBytes = true;
        else if (a == "--check") d.check = true;
        else rest.push_back(a);
    }
    args = std::move(rest);
    return d;
}

namespace {

std::optional<int> parseThreshold(const std::string& text) {
    if (text == "otsu") return std::nullopt;
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
        throw UsageError("--threshold takes a gray level 0 to 255 or otsu, not '" + text + "'");
    return value;
}

} // namespace

int runDisplayExport(const Options& o, const DisplayOptions& d) {
    const std::string& layoutName = o.positional[0];
    const std::optional<DisplayLayout> layout = displayLayoutNamed(layoutName);
    if (!layout) throw UsageError("export writes hex, bin or a display layout, not '" + layoutName + "'");
    const DisplayLayoutInfo& info = layoutInfo(*layout);
    const std::string& in = o.positional[1];
    const std::string& out = o.positional[2];
    const DisplayFileKind kind = displayFileKindOf(out);

    DisplayExportOptions options;
    options.layout = *layout;
    if (!info.oneBit && (d.threshold || d.dither || d.invert))
        throw UsageError("--threshold, --dither and --invert are for the 1-bit layouts, not " + layoutName);
    if (d.threshold) options.threshold = parseThreshold(*d.threshold);
    if (d.dither) {
        const std::optional<Dither> dither = ditherNamed(*d.dither);
        if (!dither) throw UsageError("--dither takes none, floyd-steinberg, atkinson or bayer4, not '" + *d.dither + "'");
        options.dither = *dither;
    }
    options.invert = d.invert;
    if (d.swapBytes && *layout != DisplayLayout::Rgb565) throw UsageError("--swap-bytes is for rgb565");
    options.swapBytes = d.swapBytes;
    if ((d.progmem || d.lvgl) && kind != DisplayFileKind::Header)
        throw UsageError("--progmem and --lvgl are for a C header output, not " + out);
    if (d.lvgl && !lvglColourFormat(*layout, d.swapBytes))
        throw UsageError("--lvgl takes gray8, mono-msb or rgb565: LVGL has no format for " + layoutName);
    if (kind == DisplayFileKind::Xbm && *layout != DisplayLayout::MonoLsb)
        throw UsageError("an XBM file holds the mono-lsb layout, not " + layoutName);

    WorkingState working;
    const Picture picture = readPicture(working, in, o);
    const DisplaySource source =
        reportingFailures(in, "taking its display colours", [&] { return displaySourceOf(working, shownPixels(picture)); });
    const DisplayExport made = reportingFailures(in, "laying it out for the display", [&] { return exportForDisplay(source, options); });
    if (d.check) {
        const DisplayCheck check = reportingFailures(in, "checking its bytes", [&] { return checkDisplayExport(made); });
        std::cout << checkText(check) << '\n';
        if (!check.identical) return kFailure;
    }
    const DisplayFileOptions fileOptions{d.name ? cIdentifier(*d.name) : identifierOfPath(out), std::string(fileNameOf(in)), d.progmem,
                                         d.lvgl};
    try {
        reportingFailures(out, "writing it", [&] { writeDisplayFile(out, made, fileOptions); });
    } catch (const Error& e) {
        throw namingFile(out, e);
    }
    return kSuccess;
}

std::string displayExportHelp() {
    std::string text = "\nexport LAYOUT IN OUT writes IN as the bytes a display library draws. Layouts and what\n"
                       "takes them as they are:\n";
    for (const DisplayLayoutInfo& info : kDisplayLayouts) {
        std::string name = info.name;
        name.resize(12, ' ');
        text += "  " + name + info.fits + "\n";
    }
    text += "OUT by its extension: .h a C header (the default for any other name), .xbm an XBM picture\n"
            "(mono-lsb), .bin the bytes alone.\n"
            "  --threshold N|otsu  1-bit layouts: lit from gray level N (0-255, 128 by default) or\n"
            "                      Otsu's threshold of the picture's histogram\n"
            "  --dither KIND       none, floyd-steinberg, atkinson or bayer4 (1-bit layouts)\n"
            "  --invert            swap lit and dark\n"
            "  --name ID           the array's name (default: OUT's name), made a C identifier\n"
            "  --progmem           the array in AVR program memory (PROGMEM)\n"
            "  --lvgl              an LVGL v9 lv_image_dsc_t (gray8 L8, mono-msb I1, rgb565 RGB565)\n"
            "  --swap-bytes        rgb565 with each value's two bytes exchanged\n"
            "  --check             decode the bytes by the layout's drawing rule and compare with the\n"
            "                      picture meant: prints the verdict; exit 1 and nothing written if they differ";
    return text;
}

} // namespace quorvel::cli
