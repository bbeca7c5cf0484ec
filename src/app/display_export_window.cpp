#include "app/display_export_window.h"

#include "common/error.h"
#include "export/export_target.h"
#include "imaging/bitmap.h"

#include <algorithm>

namespace quorvel {

void displayExportOpened(DisplayExportSettings& settings, const std::string& picturePath, const DisplaySource& source) {
    settings.name = picturePath.empty() ? "" : identifierOfPath(picturePath);
    if (settings.automatic) automaticClicked(settings, source);
}

void layoutChosen(DisplayExportSettings& settings, DisplayLayout layout) {
    settings.layout = layout;
    if (layout != DisplayLayout::Rgb565) settings.swapBytes = false;
    if (!lvglColourFormat(layout, false)) settings.lvgl = false;
}

void thresholdChosen(DisplayExportSettings& settings, int threshold) {
    settings.threshold = std::clamp(threshold, 0, kThresholdMaximum);
    settings.automatic = false;
}

void automaticClicked(DisplayExportSettings& settings, const DisplaySource& source) {
    settings.threshold = std::min(otsuThreshold(source.histogram), kThresholdMaximum);
    settings.automatic = true;
}

void ditherChosen(DisplayExportSettings& settings, Dither dither) { settings.dither = dither; }
void invertToggled(DisplayExportSettings& settings, bool on) { settings.invert = on; }
void swapBytesToggled(DisplayExportSettings& settings, bool on) {
    settings.swapBytes = on && settings.layout == DisplayLayout::Rgb565;
}
void progmemToggled(DisplayExportSettings& settings, bool on) {
    settings.progmem = on;
    if (on) settings.ram = false;
}
void ramToggled(DisplayExportSettings& settings, bool on) {
    settings.ram = on;
    if (on) settings.progmem = false;
}
TableStorage storageOf(const DisplayExportSettings& settings) {
    return settings.ram ? TableStorage::Ram : settings.progmem ? TableStorage::Progmem : TableStorage::Default;
}
void lvglToggled(DisplayExportSettings& settings, bool on) {
    settings.lvgl = on && lvglColourFormat(settings.layout, false).has_value();
}
void nameEdited(DisplayExportSettings& settings, const std::string& text) { settings.name = text; }
void panelChosen(DisplayExportSettings& settings, PanelOptions panel) {
    if (panel.turn != 90 && panel.turn != 180 && panel.turn != 270) panel.turn = 0;
    panel.width = std::max(panel.width, 0);
    panel.height = std::max(panel.height, 0);
    settings.panel = panel;
}

DisplayExportControls controlsFor(DisplayLayout layout) {
    return {layoutInfo(layout).oneBit, layout == DisplayLayout::Rgb565, lvglColourFormat(layout, false).has_value()};
}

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
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::uint32_t opaque(int r, int g, int b) {
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

// A gray level as the panel lights it: as it is on a white one, between the
// dark and the lit colour on the others.
std::uint32_t levelShown(int v, PanelColour shownAs) {
    if (shownAs == PanelColour::White) return opaque(v, v, v);
    const std::uint32_t lit = panelLitColour(shownAs);
    const auto channel = [&](int shift) {
        const int dark = static_cast<int>((kPreviewDark >> shift) & 0xFF), bright = static_cast<int>((lit >> shift) & 0xFF);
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
            out[i] = opaque(expand5(c >> 11), expand6((c >> 5) & 63), expand5(c & 31));
        }
        return out;
    }
    }
    return {};
}

PreviewPlane previewPlane(const DisplayExport& made, const DrawnPicture& drawn, PanelColour shownAs) {
    PreviewPlane plane;
    const auto width = static_cast<std::size_t>(made.width);
    switch (made.layout) {
    case DisplayLayout::MonoMsb:
    case DisplayLayout::MonoLsb:
    case DisplayLayout::MonoPages:
        plane.data = drawn.lit.lit.data();
        plane.bytesPerLine = width;
        plane.colourTable = {kPreviewDark, panelLitColour(shownAs)};
        break;
    case DisplayLayout::Gray4:
    case DisplayLayout::Gray2:
    case DisplayLayout::Gray8:
        plane.data = drawn.gray.data();
        plane.bytesPerLine = width;
        for (int v = 0; v < 256; ++v) plane.colourTable.push_back(levelShown(v, shownAs));
        break;
    case DisplayLayout::Rgb565:
        plane.format = PreviewPlane::Format::Rgb565;
        plane.data = reinterpret_cast<const std::uint8_t*>(drawn.colours.data());
        plane.bytesPerLine = 2 * width;
        break;
    }
    return plane;
}

namespace {

// The settings keep Otsu's threshold as the number worked out when it was
// asked for; the export is told it was automatic, for the header's comment.
DisplayExport exportOf(const DisplayExportSettings& settings, const DisplaySource& source) {
    DisplayExport made = exportForDisplay(source, exportOptionsOf(settings));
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
    view.drawn = std::move(drawn);
    return view;
}

std::string exportName(const DisplayExportSettings& settings, const std::string& path) {
    return settings.name.empty() ? identifierOfPath(path) : cIdentifier(settings.name);
}

std::string definedNamesShown(const DisplayExportSettings& settings) {
    if (settings.name.empty()) return "Names from the saved file's name";
    return "Defines " + definedNamesText(cIdentifier(settings.name));
}

std::string saveDisplayExport(const DisplayExportSettings& settings, const DisplaySource& source,
                              const std::string& path, const std::string& picturePath) {
    const DisplayFileKind kind = displayFileKindOf(path);
    if (kind == DisplayFileKind::Xbm && settings.layout != DisplayLayout::MonoLsb)
        throw Error("Cannot write " + path + ": an XBM file holds the mono-lsb layout");
    refusePictureAsExportOutput(path, picturePath);
    if (kind == DisplayFileKind::Source) refusePictureAsExportOutput(headerPathOf(path), picturePath);
    const DisplayExport made = exportOf(settings, source);
    const DisplayFileOptions options{exportName(settings, path), std::string(fileNameOf(picturePath)),
                                     storageOf(settings), settings.lvgl && kind != DisplayFileKind::Xbm};
    try {
        writeDisplayFile(path, kind, made, options);
    } catch (const Error& e) {
        if (std::string(e.what()).find(path) != std::string::npos) throw;
        throw Error("Cannot write " + path + ": " + e.what(), e.reason());
    }
    if (kind == DisplayFileKind::Xbm && xbmName(options.name) != options.name)
        return "The XBM names are shortened to their first " + std::to_string(kXbmNameMaximum) +
               " characters, as XBM readers take no longer.";
    return "";
}

} // namespace quorvel
