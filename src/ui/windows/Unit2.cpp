// TForm2: the histogram graph window.
#include "ui/windows/Unit2.h"

namespace quorvel {

TForm2::TForm2() : Form("Form2", "Histogram graph", QSize(255, 233), QPoint(231, 122), Buttons::MinimizeMaximizeClose) {
    // One pixel wider and taller than the client area: its last column and row are cut off.
    Image1 = new ui::PictureBox(ui::PictureBox::Mode::Natural, client());
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 256, 234);
    closeOnEscape([this] { close(); });
}

void TForm2::showGraph(const Bitmap& graph) {
    show();
    raise();
    activateWindow();
    Image1->setPicture(&graph);
}

} // namespace quorvel
