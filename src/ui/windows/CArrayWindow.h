// TCArrayForm: "Open C array...": a C array's bytes drawn by a layout, with
// the array, layout and size to choose, and "Use", which hands the picture to
// the main window.
#pragma once

#include "app/c_array_view.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/PictureBox.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class TCArrayForm : public ui::Form {
    Q_OBJECT
public:
    TCArrayForm();
    // Shows the window (to the front when open) for a freshly read file.
    void showView(CArrayView view);
    const CArrayView& view() const { return view_; }

    QComboBox* ArrayBox;
    QComboBox* LayoutBox;
    QLineEdit* WidthEdit;
    QLineEdit* HeightEdit;
    QCheckBox* SwapBox;
    QLabel* ProblemLabel;
    ui::PictureBox* Preview;
    QPushButton* UseButton;

signals:
    // "Use" clicked with a picture drawn.
    void used();

private:
    void showPicture();

    CArrayView view_;
};

} // namespace quorvel
