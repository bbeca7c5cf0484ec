// The rotation and zoom windows as data: the texts and colours of their
// boxes, the angle and factor steps, and Accept and Update on the shown
// picture, as TForm3 and TForm4 run them (quorvel-cli calls rotatePicture and
// zoomPicture itself).
#pragma once

#include "common/state.h"
#include "files/picture.h"
#include "transform/rotate.h"
#include "transform/zoom.h"

#include <string>

namespace quorvel {

inline constexpr Colour clYellow = 0x0000FFFFu;
inline constexpr Colour clWhite = 0x00FFFFFFu;
inline constexpr Colour clWindow = 0x80000005u; // the window-background system colour

// The angle box turns yellow when the result no longer matches the angle and
// white once "Accept" has shown one.
struct RotationWindowState {
    std::string angleText = "45";
    Colour angleBoxColour = clYellow;
};

enum class AngleStep { Up10, Down10, Up1, Down1 };

void rotationWindowOpened(RotationWindowState& window);
// Changes the angle only within 1..359, but writes the text and turns the
// box yellow in every case.
void stepAngle(PictureSettings& settings, RotationWindowState& window, AngleStep step);
// The turned shown picture; the box turns white. On an error the box keeps
// its colour.
Bitmap acceptRotation(const PictureSettings& settings, RotationWindowState& window, const Picture& shown,
                      RotationAlgorithm algorithm);

struct ZoomWindowState {
    std::string factorText = "1.0";
    Colour factorBoxColour = clWindow;
};

inline constexpr int kZoomStartPosition = 10;

void zoomWindowOpened(ZoomWindowState& window);
// The track bar reported `position` (0..20), changed or not: the factor in
// the form the box starts with, a whole factor with ".0" ("1.0", "10.0"),
// and yellow.
void zoomPositionReported(PictureSettings& settings, ZoomWindowState& window, int position);
// The interpolation changed: the result shown no longer matches, so yellow.
void zoomInterpolationChosen(ZoomWindowState& window);
// ZoomFactorText of `z`, with ".0" after a whole number.
std::string zoomBoxText(float z);
// The scaled shown picture into `result`, reusing its memory for a result of
// the same size; the box turns white. On an error the box keeps its colour
// and `result` what it held.
void updateZoomInto(const PictureSettings& settings, ZoomWindowState& window, const Picture& shown,
                    Interpolation interpolation, Bitmap& result);

} // namespace quorvel
