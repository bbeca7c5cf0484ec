/*
 * Keeps the rotation and zoom windows' boxes in agreement with the settings and runs the
 * transformations. Steps and track bar reports change the setting first, then derive the text from
 * it and mark the box yellow. Accepting or updating reads the setting, not the text, and turns the
 * box white after the transformation has returned.
 */
#include "app/transform_windows.h"

namespace quorvel {

void rotationWindowOpened(RotationWindowState& window) { window.angleBoxColour = clYellow; }

void stepAngle(PictureSettings& settings, RotationWindowState& window, AngleStep step) {
    std::int32_t& angle = settings.Angle;
    switch (step) {
    // A step is taken whole or not at all: 340 goes to 350, but 355 stays, and 15 stays on a step
    // of ten down. The single steps end at 359 and 1.
    case AngleStep::Up10: if (angle <= 340) angle += 10; break;
    case AngleStep::Down10: if (angle >= 20) angle -= 10; break;
    case AngleStep::Up1: if (angle <= 358) angle += 1; break;
    case AngleStep::Down1: if (angle >= 2) angle -= 1; break;
    }
    window.angleText = std::to_string(angle);
    window.angleBoxColour = clYellow;
}

Bitmap acceptRotation(const PictureSettings& settings, RotationWindowState& window, const Picture& shown,
                      RotationAlgorithm algorithm) {
    Bitmap result = rotatePicture(shownPixels(shown), settings.Angle, algorithm);
    window.angleBoxColour = clWhite;
    return result;
}

void zoomWindowOpened(ZoomWindowState& window) { window.factorBoxColour = clYellow; }

void zoomPositionReported(PictureSettings& settings, ZoomWindowState& window, int position) {
    settings.ZoomFactor = zoomFactorAt(position);
    window.factorText = zoomBoxText(settings.ZoomFactor);
    window.factorBoxColour = clYellow;
}

void zoomInterpolationChosen(ZoomWindowState& window) { window.factorBoxColour = clYellow; }

std::string zoomBoxText(float z) {
    std::string text = ZoomFactorText(z);
    // Digits alone mean a whole factor: "10" becomes "10.0", while "0.5" has a point and stays.
    if (text.find_first_not_of("0123456789") == std::string::npos) text += ".0";
    return text;
}

void updateZoomInto(const PictureSettings& settings, ZoomWindowState& window, const Picture& shown,
                    Interpolation interpolation, Bitmap& result) {
    zoomPictureInto(shownPixels(shown), settings.ZoomFactor, interpolation, result);
    window.factorBoxColour = clWhite;
}

} // namespace quorvel
