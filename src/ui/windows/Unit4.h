// TForm4: the zoom window.
#pragma once

#include "app/transform_windows.h"
#include "ui/toolkit/Dialogs.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/Panel.h"
#include "ui/toolkit/PictureView.h"
#include "ui/toolkit/RadioGroup.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;

namespace quorvel {

class TForm4 : public ui::Form {
    Q_OBJECT
public:
    // `shown` is the main window's picture, which opening copies and Update scales.
    TForm4(ui::Dialogs& dialogs, PictureSettings& settings, const Picture& shown);

    // What the main window's "Zoom" does: show, copy the shown picture, yellow.
    void open();

    void TrackBar1Change();
    void Button2Click();
    void Button1Click();

    const ZoomWindowState& windowState() const { return state_; }

    QScrollArea* ScrollBox1;
    ui::PictureView* Image1;
    ui::Panel* Panel1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label3;
    QLabel* Label2;
    QSlider* TrackBar1;
    ui::RadioGroup* RadioGroup1;
    QPushButton* Button2;
    QPushButton* Button1;

private:
    void applyState();

    ui::Dialogs& dialogs_;
    PictureSettings& settings_;
    const Picture& shown_;
    ZoomWindowState state_;
    std::shared_ptr<Bitmap> zoomed_; // the last Update's result, shown by Image1
};

} // namespace quorvel
