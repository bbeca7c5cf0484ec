// A picture made ready for a panel before it is laid out: turned and mirrored
// for a panel mounted sideways, and fitted to the panel's size.
#pragma once

#include "common/colour.h"
#include "imaging/alpha.h"
#include "imaging/bitmap.h"

#include <optional>
#include <string_view>

namespace quorvel {

enum class PanelFit { Contain, Cover, Stretch };
enum class PanelAlign { Center, TopLeft };

struct PanelOptions {
    int turn = 0;             // 0, 90, 180 or 270 degrees clockwise
    bool flipAcross = false;  // mirrored left to right (after the turn)
    bool flipUpDown = false;  // mirrored top to bottom (after the turn)
    int width = 0, height = 0; // the panel; 0: the picture's own size
    PanelFit fit = PanelFit::Contain;
    Colour background = rgb(255, 255, 255); // the margins of contain
    bool transparentBackground = false;     // margins of alpha 0 instead, where the picture keeps its alpha
    PanelAlign align = PanelAlign::Center;
    bool resample = false; // a growing side blends the two nearest pixels instead of taking the nearest

    bool changesPicture() const { return turn != 0 || flipAcross || flipUpDown || (width > 0 && height > 0); }
};

// The picture turned, then mirrored, then fitted to width x height when a
// panel size is given: contain scales it to fit whole inside and fills the
// margins with the background, cover scales it to fill the panel and cuts what
// is outside, stretch scales each side to the panel's; the scaled picture is
// centred or at the top left. Each side shrinks by area averaging (every
// source pixel weighs by the part of it an output pixel covers, rounded to
// the nearest level) and grows by the nearest pixel, so pixel art stays
// sharp, or with resample by linear interpolation between the two nearest.
// A 24-bit bitmap; the picture itself when nothing changes it.
Bitmap pictureForPanel(const Bitmap& picture, const PanelOptions& options);

// The same for a picture that keeps its alpha: the alpha turns, mirrors and
// scales with the colours, a colour weighing by its alpha in the average (so
// a transparent neighbour darkens nothing), and the margins are the
// background, opaque, or transparent with transparentBackground.
PixelsWithAlpha pictureForPanel(const PixelsWithAlpha& picture, const PanelOptions& options);

// The colours laid over `background` by their alpha, each channel rounded to
// the nearest level.
Bitmap laidOver(const PixelsWithAlpha& picture, Colour background);

// The picture scaled to width x height as above, each side on its own.
Bitmap scaledForPanel(const Bitmap& picture, int width, int height);

std::optional<PanelFit> panelFitNamed(std::string_view name);   // contain, cover, stretch
std::optional<PanelAlign> panelAlignNamed(std::string_view name); // center, top-left
// "#RRGGBB", "RRGGBB", "black" or "white".
std::optional<Colour> panelColourNamed(std::string_view text);

} // namespace quorvel
