// TForm4: the zoom window.
#include "transform/Unit4.h"

namespace quorvel {

TForm4::TForm4() : Form("Form4", "Zoom window", QSize(573, 418), QPoint(80, 112), Buttons::MinimizeMaximizeClose) {}

} // namespace quorvel
