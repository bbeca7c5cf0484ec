// TForm3: the rotation window.
#include "transform/Unit3.h"

namespace quorvel {

TForm3::TForm3() : Form("Form3", "Rotation", QSize(559, 467), QPoint(104, 96), Buttons::MinimizeMaximizeClose) {}

} // namespace quorvel
