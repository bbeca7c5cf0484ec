// The display export window as data: its settings, one function per thing
// the user does, and everything the window shows computed from them.
#pragma once

#include "export/display_files.h"
#include "export/layouts.h"
#include "export/panel.h"
#include "files/picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// The panel the preview is shown as: a white OLED (gray levels as they are),
// or one whose pixels light blue, yellow or green (gray levels in that colour).
enum class PanelColour { White, Blue, Yellow, Green };
std::uint32_t panelLitColour(PanelColour colour);

struct DisplayExportSettings {
    DisplayLayout layout = DisplayLayout::MonoMsb;
    int threshold = 128;    // 0 .. 255 on the slider
    bool automatic = false; // the threshold is Otsu's (until the slider moves)
    Dither dither = Dither::None;
    bool invert = false;
    bool swapBytes = false;
    bool progmem = false;   // PROGMEM wherever the board has it
    bool ram = false;       // a table that can be changed at run time (never with progmem)
    bool lvgl = false;
    std::string name;       // as typed; empty: the saved file's name
    PanelOptions panel;     // the picture turned, mirrored and fitted first
    PanelColour shownAs = PanelColour::White; // the preview's panel
};

inline constexpr int kThresholdMaximum = 255;

// Opening for a picture: the name is the picture file's, made an identifier,
// and an automatic threshold is Otsu's of the new picture; everything else
// stays as the user left it.
void displayExportOpened(DisplayExportSettings& settings, const std::string& picturePath, const DisplaySource& source);
void layoutChosen(DisplayExportSettings& settings, DisplayLayout layout);
// The slider or the number: clamped to 0 .. 255; the threshold is no longer automatic.
void thresholdChosen(DisplayExportSettings& settings, int threshold);
// "Automatic": Otsu's threshold of the picture's histogram.
void automaticClicked(DisplayExportSettings& settings, const DisplaySource& source);
void ditherChosen(DisplayExportSettings& settings, Dither dither);
void invertToggled(DisplayExportSettings& settings, bool on);
void swapBytesToggled(DisplayExportSettings& settings, bool on);
// PROGMEM and RAM exclude each other: turning one on turns the other off.
void progmemToggled(DisplayExportSettings& settings, bool on);
void ramToggled(DisplayExportSettings& settings, bool on);
TableStorage storageOf(const DisplayExportSettings& settings);
void lvglToggled(DisplayExportSettings& settings, bool on);
void nameEdited(DisplayExportSettings& settings, const std::string& text);
// The panel's controls: a turn other than 0, 90, 180 or 270 is taken as 0;
// while a side of the size is 0 the picture keeps its own size.
void panelChosen(DisplayExportSettings& settings, PanelOptions panel);

DisplayExportOptions exportOptionsOf(const DisplayExportSettings& settings);

// Colours of the preview, 0xAARRGGBB: what the display shows.
inline constexpr std::uint32_t kPreviewLit = 0xFFE6F0FF;
inline constexpr std::uint32_t kPreviewDark = 0xFF0C1018;

// The controls that mean something for a layout.
struct DisplayExportControls {
    bool thresholdEnabled = true; // the slider, number, Automatic, dithering and Invert
    bool swapBytesEnabled = false;
    bool lvglEnabled = true;
};
DisplayExportControls controlsFor(DisplayLayout layout);

// What the window shows for the settings.
struct DisplayExportView {
    DisplayExport made;
    DisplayCheck check;
    std::string byteCountText; // "1,024 bytes"
    std::string verdictText;   // checkText of the self-check
    std::string thresholdText; // "128", or "97 (Otsu)"
    // controlsFor the layout.
    bool thresholdEnabled = true;
    bool swapBytesEnabled = false;
    bool lvglEnabled = true;
    // The bytes as the layout's drawing rule draws them: what the preview shows.
    DrawnPicture drawn;
};

DisplayExportView displayExportView(const DisplayExportSettings& settings, const DisplaySource& source);

// The preview colours of what the layout's drawing rule made of the bytes:
// width * height of them, rows top-down (lit on a dark panel, gray levels,
// the 565 colours widened as expand5 and expand6 do).
std::vector<std::uint32_t> previewPixels(const DisplayExport& made, const DrawnPicture& drawn,
                                         PanelColour shownAs = PanelColour::White);

// The same colours without a copy, for a picture to show: the drawn bytes
// with a table of colours (1-bit: dark, lit; gray8: the 256 grays), or the
// drawn 565 values as they are. Points into `drawn`.
struct PreviewPlane {
    enum class Format { Indexed8, Rgb565 } format = Format::Indexed8;
    const std::uint8_t* data = nullptr;
    std::size_t bytesPerLine = 0;
    std::vector<std::uint32_t> colourTable;
};
PreviewPlane previewPlane(const DisplayExport& made, const DrawnPicture& drawn, PanelColour shownAs = PanelColour::White);

// The name the file is written with: the typed one made an identifier, or the file's.
std::string exportName(const DisplayExportSettings& settings, const std::string& path);

// What the window shows under the name: "array logo, LOGO_WIDTH, LOGO_HEIGHT",
// or that the saved file's name decides.
std::string definedNamesShown(const DisplayExportSettings& settings);

// "Save...": writes the settings' export of `source` to `path` (the kind by
// its extension) through the safe replace, refusing a picture's name or the
// picture's own file (`picturePath`, may be empty). Returns a note for the
// user when the names had to be changed ("" otherwise). Throws Error naming
// the file.
std::string saveDisplayExport(const DisplayExportSettings& settings, const DisplaySource& source,
                              const std::string& path, const std::string& picturePath);

// The frames of an animation: the shown picture first, then the pictures
// added after it, each saved as its own table of one header.
struct DisplayExportFrame {
    std::string path;
    Picture picture;
};
struct DisplayExportFrames {
    std::vector<DisplayExportFrame> added;
};

// "Add frame...": the picture at `path`, read as Open reads BMP, JPEG and
// PNG files, after the last frame. Throws Error naming the file.
void frameAdded(DisplayExportFrames& frames, const std::string& path);
// Removes the frame at `row` of the list (1 on: row 0 is the shown picture,
// which stays); another row changes nothing.
void frameRemoved(DisplayExportFrames& frames, int row);
// The list's lines: "1. logo.bmp (shown)", "2. walk2.png".
std::vector<std::string> frameListLines(const DisplayExportFrames& frames, const std::string& picturePath);

// "Save..." with frames added: the shown picture's export and each added
// frame's, made for the same panel and layout (an automatic threshold each
// frame's own Otsu), in one C header at `path`: NAME_FRAME_COUNT and NAME[i]
// (displayFramesText). Throws Error naming the file for another kind of
// output, frames of different sizes, or LVGL.
void saveDisplayExportFrames(const DisplayExportSettings& settings, const DisplaySource& shown,
                             const DisplayExportFrames& frames, const std::string& path, const std::string& picturePath);

} // namespace quorvel
