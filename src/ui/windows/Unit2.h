// TForm2: the histogram graph window.
#pragma once

#include "ui/toolkit/Form.h"
#include "ui/toolkit/PictureBox.h"

namespace quorvel {

class TForm2 : public ui::Form {
    Q_OBJECT
public:
    TForm2();
    // Shows the window (to the front when open) with a fresh graph.
    void showGraph(const Bitmap& graph);
    ui::PictureBox* Image1;
};

} // namespace quorvel
