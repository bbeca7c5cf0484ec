// TForm3: the rotation window.
#pragma once

#include "app/transform_windows.h"
#include "ui/toolkit/Dialogs.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/Panel.h"
#include "ui/toolkit/PictureBox.h"
#include "ui/toolkit/RadioGroup.h"
#include "ui/toolkit/SpinButton.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

// Keeps the rotation window's controls and its own angle state. The main window's picture is only
// read, through a const reference; the result goes to this window's Image1.
class TForm3 : public ui::Form {
    Q_OBJECT
public:
    // `shown` is the main window's picture, which Accept turns.
    TForm3(ui::Dialogs& dialogs, PictureSettings& settings, const Picture& shown);

    // What the main window's "Rotation" does: show, empty the picture, yellow.
    void open();

    void CSpinButton1UpClick();
    void CSpinButton1DownClick();
    void CSpinButton2UpClick();
    void CSpinButton2DownClick();
    void Button2Click();
    void Button1Click();

    const RotationWindowState& windowState() const { return state_; }

    ui::PictureBox* Image1;
    QLabel* Label1;
    ui::Panel* Panel1;
    ui::Panel* Panel2;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;
    ui::SpinButton* CSpinButton1;
    QLabel* Label4;
    QLabel* Label5;
    ui::SpinButton* CSpinButton2;
    QLabel* Label6;
    QLabel* Label7;
    QPushButton* Button2;
    QPushButton* Button1;
    ui::RadioGroup* RadioGroup1;

private:
    void step(AngleStep step);
    // The path from state_ to the angle box. Call it after anything that may change state_, or the
    // box goes on showing the old angle.
    void applyState();

    ui::Dialogs& dialogs_;
    PictureSettings& settings_;
    // A reference, not a copy: each Accept turns the picture as it is at that moment, and the
    // picture must outlive this window.
    const Picture& shown_;
    RotationWindowState state_;
};

} // namespace quorvel
