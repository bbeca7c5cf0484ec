/*
 * Turns each thing the user does in the display export window into a change of one
 * DisplayExportSettings, and works out from it what is shown and what is saved. The functions that
 * change the settings keep them consistent with the layout, so exportOptionsOf copies them
 * unchecked. The view and both ways of saving make their bytes with exportForDisplay. The view
 * decodes those bytes once, for the self-check and for the preview that previewPixels and
 * previewPlane build. Saving refuses a picture's path before it exports, and gives write errors a
 * message that names the file.
 */
#include "app/display_export_window.h"

#include "common/error.h"
#include "export/export_target.h"
#include "files/save.h"
#include "imaging/bitmap.h"

#include <algorithm>

namespace quorvel {

// Without a path the name becomes empty, which makes exportName use the saved file's name. An
// automatic threshold is worked out again because the settings hold it as a plain number that
// belongs to the previous picture.
void displayExportOpened(DisplayExportSettings& settings, const std::string& picturePath, const DisplaySource& source) {
    settings.name = picturePath.empty() ? "" : identifierOfPath(picturePath);
    if (settings.automatic) automaticClicked(settings, source);
}

void layoutChosen(DisplayExportSettings& settings, DisplayLayout layout) {
    // The shown picture has no alpha to keep: the window offers no layout made of it.
    if (keepsAlpha(layout)) return;
    // The layout is stored first, then the options it cannot have are cleared. They are not
    // remembered: going from Rgb565 with swapped bytes to Gray4 and back leaves swapBytes off.
    settings.layout = layout;
    if (layout != DisplayLayout::Rgb565) settings.swapBytes = false;
    if (!lvglColourFormat(layout, false)) settings.lvgl = false;
}

void thresholdChosen(DisplayExportSettings& settings, int threshold) {
    // 300 is kept as 255 and -5 as 0. Clearing `automatic` below keeps the user's number when
    // another picture is opened.
    settings.threshold = std::clamp(threshold, 0, kThresholdMaximum);
    settings.automatic = false;
}

void automaticClicked(DisplayExportSettings& settings, const DisplaySource& source) {
    // The cap keeps the stored number within the slider's range: a result of 256 would be kept as
    // 255.
    settings.threshold = std::min(otsuThreshold(source.histogram), kThresholdMaximum);
    settings.automatic = true;
}

void ditherChosen(DisplayExportSettings& settings, Dither dither) { settings.dither = dither; }
void invertToggled(DisplayExportSettings& settings, bool on) { settings.invert = on; }
// Turning it on under another layout is stored as off, the same rule layoutChosen keeps when the
// layout changes later.
void swapBytesToggled(DisplayExportSettings& settings, bool on) {
    settings.swapBytes = on && settings.layout == DisplayLayout::Rgb565;
}
void progmemToggled(DisplayExportSettings& settings, bool on) {
    // Turning this off does not turn RAM on; with both off, storageOf gives Default.
    settings.progmem = on;
    if (on) settings.ram = false;
}
void ramToggled(DisplayExportSettings& settings, bool on) {
    settings.ram = on;
    if (on) settings.progmem = false;
}
// The two flags exclude each other when set through their toggles. If both were set directly, RAM
// would win.
TableStorage storageOf(const DisplayExportSettings& settings) {
    return settings.ram ? TableStorage::Ram : settings.progmem ? TableStorage::Progmem : TableStorage::Default;
}
void lvglToggled(DisplayExportSettings& settings, bool on) {
    settings.lvgl = on && lvglColourFormat(settings.layout, false).has_value();
}
void nameEdited(DisplayExportSettings& settings, const std::string& text) { settings.name = text; }
// `panel` is a copy, so it can be corrected before it is stored. Turns are matched exactly: 45,
// -90 and 360 all become 0, and a negative side becomes 0, which counts as no size.
void panelChosen(DisplayExportSettings& settings, PanelOptions panel) {
    if (panel.turn != 90 && panel.turn != 180 && panel.turn != 270) panel.turn = 0;
    panel.width = std::max(panel.width, 0);
    panel.height = std::max(panel.height, 0);
    settings.panel = panel;
}

DisplayExportControls controlsFor(DisplayLayout layout) {
    // The values fill DisplayExportControls by position, so they must follow its field order;
    // three bools in the wrong order would still compile.
    return {layoutInfo(layout).oneBit, layout == DisplayLayout::Rgb565, lvglColourFormat(layout, false).has_value()};
}

// The threshold is passed as a number even when it is automatic; exportOf and
// saveDisplayExportFrames each deal with that flag themselves. Name, storage and LVGL travel in
// DisplayFileOptions instead.
DisplayExportOptions exportOptionsOf(const DisplayExportSettings& settings) {
    DisplayExportOptions options;
    options.layout = settings.layout;
    options.threshold = settings.threshold;
    options.dither = settings.dither;
    options.invert = settings.invert;
    options.swapBytes = settings.swapBytes;
    return options;
}

namespace {

std::string groupedDigits(std::size_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three. For 1024 that is at i = 1 with three left, giving "1,024"; i > 0 keeps "512" from
        // starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Each part must be 0 to 255, as a larger one would spill into the channel above it.
std::uint32_t opaque(int r, int g, int b) {
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

// A gray level as the panel lights it: as it is on a white one, between the
// dark and the lit colour on the others.
std::uint32_t levelShown(int v, PanelColour shownAs) {
    // White skips the blend, so level 0 is pure black here and not kPreviewDark.
    if (shownAs == PanelColour::White) return opaque(v, v, v);
    const std::uint32_t lit = panelLitColour(shownAs);
    const auto channel = [&](int shift) {
        const int dark = static_cast<int>((kPreviewDark >> shift) & 0xFF), bright = static_cast<int>((lit >> shift) & 0xFF);
        // Adding 127 rounds to the nearest step. For blue's red channel, dark 12 and bright 60,
        // level 128 gives (48 * 128 + 127) / 255 = 24, so 36; levels 0 and 255 give exactly 12 and
        // 60.
        return dark + ((bright - dark) * v + 127) / 255;
    };
    return opaque(channel(16), channel(8), channel(0));
}

} // namespace

std::uint32_t panelLitColour(PanelColour colour) {
    switch (colour) {
    case PanelColour::White: break;
    case PanelColour::Blue: return 0xFF3CB4FF;
    case PanelColour::Yellow: return 0xFFFFD83C;
    case PanelColour::Green: return 0xFF50F07A;
    }
    return kPreviewLit;
}

std::vector<std::uint32_t> previewPixels(const DisplayExport& made, const DrawnPicture& drawn, PanelColour shownAs) {
    switch (made.layout) {
    case DisplayLayout::MonoMsb:
    case DisplayLayout::MonoLsb:
    case DisplayLayout::MonoPages: {
        std::vector<std::uint32_t> out(drawn.lit.lit.size());
        // Any value but 0 counts as lit. The size comes from the decoded data, so the loop stays
        // inside it.
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = drawn.lit.lit[i] ? panelLitColour(shownAs) : kPreviewDark;
        return out;
    }
    case DisplayLayout::Gray4:
    case DisplayLayout::Gray2:
    case DisplayLayout::Gray8: {
        std::vector<std::uint32_t> out(drawn.gray.size());
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = levelShown(drawn.gray[i], shownAs);
        return out;
    }
    case DisplayLayout::Rgb565: {
        std::vector<std::uint32_t> out(drawn.colours.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::uint16_t c = drawn.colours[i];
            // Red is the top five bits, green the middle six and blue the low five: 0xF81F splits
            // into 31, 0 and 31.
            out[i] = opaque(expand5(c >> 11), expand6((c >> 5) & 63), expand5(c & 31));
        }
        return out;
    }
    case DisplayLayout::Argb8888:
    case DisplayLayout::Rgb565A8:
    case DisplayLayout::A8:
    case DisplayLayout::I2:
    case DisplayLayout::I4:
    // These layouts have no preview, so the result is empty.
    case DisplayLayout::I8: break;
    }
    return {};
}

// The plane owns only its colour table. `drawn` must outlive it, with its vectors left unchanged.
PreviewPlane previewPlane(const DisplayExport& made, const DrawnPicture& drawn, PanelColour shownAs) {
    PreviewPlane plane;
    const auto width = static_cast<std::size_t>(made.width);
    switch (made.layout) {
    case DisplayLayout::MonoMsb:
    case DisplayLayout::MonoLsb:
    case DisplayLayout::MonoPages:
        plane.data = drawn.lit.lit.data();
        plane.bytesPerLine = width;
        // The decoded bytes serve as indexes, 0 for dark and 1 for lit, so the order matters and a
        // byte above 1 would have no entry.
        plane.colourTable = {kPreviewDark, panelLitColour(shownAs)};
        break;
    case DisplayLayout::Gray4:
    case DisplayLayout::Gray2:
    case DisplayLayout::Gray8:
        plane.data = drawn.gray.data();
        plane.bytesPerLine = width;
        // All 256 levels get an entry, so every gray byte has a colour, the same one previewPixels
        // gives it.
        for (int v = 0; v < 256; ++v) plane.colourTable.push_back(levelShown(v, shownAs));
        break;
    case DisplayLayout::Rgb565:
        plane.format = PreviewPlane::Format::Rgb565;
        // The 16-bit values are seen as bytes in the machine's own order, two to a pixel and
        // without padding between rows.
        plane.data = reinterpret_cast<const std::uint8_t*>(drawn.colours.data());
        plane.bytesPerLine = 2 * width;
        break;
    case DisplayLayout::Argb8888:
    case DisplayLayout::Rgb565A8:
    case DisplayLayout::A8:
    case DisplayLayout::I2:
    case DisplayLayout::I4:
    // `data` stays null for these layouts, so a caller must test it before drawing.
    case DisplayLayout::I8: break;
    }
    return plane;
}

namespace {

// The settings keep Otsu's threshold as the number worked out when it was
// asked for; the export is told it was automatic, for the header's comment.
DisplayExport exportOf(const DisplayExportSettings& settings, const DisplaySource& source) {
    DisplayExport made = exportForDisplay(source, exportOptionsOf(settings));
    // Set after the export is made, so it does not affect the bytes.
    made.automatic = settings.automatic;
    return made;
}

} // namespace

DisplayExportView displayExportView(const DisplayExportSettings& settings, const DisplaySource& source) {
    DisplayExportView view;
    view.made = exportOf(settings, source);
    // One decoding by the drawing rule serves the self-check and the preview.
    DrawnPicture drawn = drawnPicture(view.made, view.made.packed.bytes);
    view.check = checkDrawn(view.made, drawn, view.made.packed.bytes.size());
    view.byteCountText = groupedDigits(view.made.packed.bytes.size()) + " bytes";
    view.verdictText = checkText(view.check);
    view.thresholdText = std::to_string(settings.threshold) + (settings.automatic ? " (Otsu)" : "");
    const DisplayExportControls controls = controlsFor(settings.layout);
    view.thresholdEnabled = controls.thresholdEnabled;
    view.swapBytesEnabled = controls.swapBytesEnabled;
    view.lvglEnabled = controls.lvglEnabled;
    // Moved last, because checkDrawn reads it above.
    view.drawn = std::move(drawn);
    return view;
}

std::string exportName(const DisplayExportSettings& settings, const std::string& path) {
    return settings.name.empty() ? identifierOfPath(path) : cIdentifier(settings.name);
}

std::string definedNamesShown(const DisplayExportSettings& settings) {
    if (settings.name.empty()) return "Names from the saved file's name";
    // Uses the same cIdentifier as exportName, so the names shown follow the name the export is
    // given.
    return "Defines " + definedNamesText(cIdentifier(settings.name));
}

std::string saveDisplayExport(const DisplayExportSettings& settings, const DisplaySource& source,
                              const std::string& path, const std::string& picturePath) {
    const DisplayFileKind kind = displayFileKindOf(path);
    if (kind == DisplayFileKind::Xbm && settings.layout != DisplayLayout::MonoLsb)
        throw Error("Cannot write " + path + ": an XBM file holds the mono-lsb layout");
    refusePictureAsExportOutput(path, picturePath);
    // A source file goes with a header at a path derived from its own, so that path must not be a
    // picture's either.
    if (kind == DisplayFileKind::Source) refusePictureAsExportOutput(headerPathOf(path), picturePath);
    const DisplayExport made = exportOf(settings, source);
    const DisplayFileOptions options{exportName(settings, path), std::string(fileNameOf(picturePath)),
                                     storageOf(settings), settings.lvgl && kind != DisplayFileKind::Xbm};
    try {
        writeDisplayFile(path, kind, made, options);
    } catch (const Error& e) {
        // A message that already names the path passes unchanged, so it is not prefixed twice;
        // otherwise the reason is carried over.
        if (std::string(e.what()).find(path) != std::string::npos) throw;
        throw Error("Cannot write " + path + ": " + e.what(), e.reason());
    }
    // The file is already written at this point; the note only reports the shorter name.
    if (kind == DisplayFileKind::Xbm && xbmName(options.name) != options.name)
        return "The XBM names are shortened to their first " + std::to_string(kXbmNameMaximum) +
               " characters, as XBM readers take no longer.";
    return "";
}

void frameAdded(DisplayExportFrames& frames, const std::string& path) {
    // Loading comes before the list is touched, so a failed load leaves the frames as they were.
    Picture picture = loadPictureByExtension(path);
    frames.added.push_back({path, std::move(picture)});
}

void frameRemoved(DisplayExportFrames& frames, int row) {
    // Row 1 is added[0], so with two added frames rows 1 and 2 are taken. Testing row < 1 first
    // keeps a negative row out of the cast.
    if (row < 1 || static_cast<std::size_t>(row) > frames.added.size()) return;
    frames.added.erase(frames.added.begin() + (row - 1));
}

std::vector<std::string> frameListLines(const DisplayExportFrames& frames, const std::string& picturePath) {
    std::vector<std::string> lines{"1. " + std::string(picturePath.empty() ? "the shown picture" : fileNameOf(picturePath)) +
                                   " (shown)"};
    for (std::size_t k = 0; k < frames.added.size(); ++k)
        lines.push_back(std::to_string(k + 2) + ". " + std::string(fileNameOf(frames.added[k].path)));
    return lines;
}

void saveDisplayExportFrames(const DisplayExportSettings& settings, const DisplaySource& shown,
                             const DisplayExportFrames& frames, const std::string& path, const std::string& picturePath) {
    if (displayFileKindOf(path) != DisplayFileKind::Header)
        throw Error("Cannot write " + path + ": the frames are written as one C header (.h)");
    refusePictureAsExportOutput(path, picturePath);
    // The output may not replace any added frame's picture either.
    for (const DisplayExportFrame& frame : frames.added) refusePictureAsExportOutput(path, frame.path);
    DisplayExportOptions options = exportOptionsOf(settings);
    // The stored number is the shown picture's, so it is dropped to let each export find its own.
    if (settings.automatic) options.threshold = std::nullopt;
    // Each frame's source outlives its export, which reads its levels.
    std::vector<DisplaySource> sources;
    // With room for all of them, push_back does not relocate a source that an earlier export was
    // made from.
    sources.reserve(frames.added.size());
    std::vector<DisplayExport> made{exportForDisplay(shown, options)};
    // `names` and `made` run in parallel, the shown picture at index 0, so both must grow
    // together.
    std::vector<std::string> names{std::string(fileNameOf(picturePath))};
    for (const DisplayExportFrame& frame : frames.added) {
        const Bitmap& pixels = shownPixels(frame.picture);
        // Only added pictures are fitted here; `shown` is exported as passed, so it must already
        // be fitted for the sizes to agree.
        sources.push_back(displaySourceOf(settings.panel.changesPicture() ? pictureForPanel(pixels, settings.panel) : pixels));
        made.push_back(exportForDisplay(sources.back(), options));
        names.emplace_back(fileNameOf(frame.path));
    }
    const DisplayFileOptions fileOptions{exportName(settings, path), "", storageOf(settings), settings.lvgl};
    try {
        // The whole text is built before the file is touched, so an error here leaves an existing
        // file alone.
        const std::string text = displayFramesText(made, fileOptions, names);
        writeFileReplacing(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const Error& e) {
        if (std::string(e.what()).find(path) != std::string::npos) throw;
        throw Error("Cannot write " + path + ": " + e.what(), e.reason());
    }
}

} // namespace quorvel
