// TForm3: the rotation window.
#include "ui/windows/Unit3.h"

#include "ui/toolkit/BusyCursor.h"
#include "ui/toolkit/ColourBox.h"
#include "ui/toolkit/ErrorDisplay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvel {

using ui::place;

// Builds the whole window once. From then on each click on a spin button changes state_ through
// step(), and Accept works on shown_ with the chosen algorithm. Both end in applyState(), which
// copies state_ into the angle box, so the box only displays the angle and is never read back.
TForm3::TForm3(ui::Dialogs& dialogs, PictureSettings& settings, const Picture& shown)
    : Form("Form3", "Rotation", QSize(559, 467), QPoint(104, 96), Buttons::MinimizeMaximizeClose),
      dialogs_(dialogs),
      settings_(settings),
      shown_(shown) {
    QWidget* c = client();
    Image1 = place(new ui::PictureBox(ui::PictureBox::Mode::Proportional, c), "Image1", 0, 0, 467, 467);
    Label1 = place(new QLabel(c), "Label1", 360, 56, 3, 13);
    Panel2 = place(new ui::Panel(c), "Panel2", 472, 296, 81, 168);
    Panel1 = place(new ui::Panel(c), "Panel1", 472, 94, 81, 195);
    Label2 = ui::addLabel(Panel1, "Label2", "Rotation", 11, 10, 66);
    Label3 = ui::addLabel(Panel1, "Label3", "angle:", 11, 24, 66);
    Edit1 = place(new QLineEdit("45", Panel1), "Edit1", 8, 43, 33, 21);
    // Not typed into, but it takes the focus, so the arrow keys there turn the angle.
    Edit1->setReadOnly(true);
    Edit1->setTextMargins(0, 0, 0, 0);
    CSpinButton1 = place(new ui::SpinButton(Panel1), "CSpinButton1", 8, 72, 20, 25);
    Label4 = ui::addLabel(Panel1, "Label4", "+/- 10", 32, 72, 46);
    Label5 = ui::addLabel(Panel1, "Label5", "degrees", 32, 85, 46);
    CSpinButton2 = place(new ui::SpinButton(Panel1), "CSpinButton2", 8, 113, 20, 25);
    Label6 = ui::addLabel(Panel1, "Label6", "+/- 1", 32, 112, 46);
    Label7 = ui::addLabel(Panel1, "Label7", "degree", 33, 125, 45);
    Button2 = place(new QPushButton("Accept", Panel1), "Button2", 12, 157, 57, 25);
    // A child of the client area, not of Panel2, though it lies inside that panel's rectangle (472
    // to 553 across, 296 to 464 down). Being made after Panel2, it stacks above it and stays
    // visible.
    Button1 = place(new QPushButton("Close", c), "Button1", 484, 428, 57, 25);
    RadioGroup1 = place(new ui::RadioGroup("Algorithm", {"Veltrin", "Own"}, c), "RadioGroup1", 472, 8, 81, 81);
    RadioGroup1->setItemIndex(0);

    connect(CSpinButton1, &ui::SpinButton::upClick, this, &TForm3::CSpinButton1UpClick);
    connect(CSpinButton1, &ui::SpinButton::downClick, this, &TForm3::CSpinButton1DownClick);
    connect(CSpinButton2, &ui::SpinButton::upClick, this, &TForm3::CSpinButton2UpClick);
    connect(CSpinButton2, &ui::SpinButton::downClick, this, &TForm3::CSpinButton2DownClick);
    // The 1-degree button goes in before the 10-degree one, the reverse of their order on the
    // panel.
    ui::stepWithKeys(Edit1, CSpinButton2, CSpinButton1);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    closeOnEscape([this] { Button1Click(); });

    // Each call puts its second widget right after its first, so the chain is built from front to
    // back: Close, Accept, the two algorithms, the angle box.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, RadioGroup1->item(0));
    setTabOrder(RadioGroup1->item(0), RadioGroup1->item(1));
    setTabOrder(RadioGroup1->item(1), Edit1);
    applyState();
}

void TForm3::applyState() {
    Edit1->setText(QString::fromStdString(state_.angleText));
    ui::setBoxColour(Edit1, state_.angleBoxColour);
}

void TForm3::open() {
    show();
    // The previous result is dropped on each opening; the algorithm choice is not touched and
    // stays as it was left.
    Image1->setPicture(nullptr);
    rotationWindowOpened(state_);
    applyState();
}

void TForm3::step(AngleStep step) {
    stepAngle(settings_, state_, step);
    applyState();
}

void TForm3::CSpinButton1UpClick() { step(AngleStep::Up10); }
void TForm3::CSpinButton1DownClick() { step(AngleStep::Down10); }
void TForm3::CSpinButton2UpClick() { step(AngleStep::Up1); }
void TForm3::CSpinButton2DownClick() { step(AngleStep::Down1); }

void TForm3::Button2Click() {
    // Only index 1, "Own", gives Inverse; index 0, "Veltrin", and any other value give Forward.
    const RotationAlgorithm algorithm =
        RadioGroup1->itemIndex() == 1 ? RotationAlgorithm::Inverse : RotationAlgorithm::Forward;
    ui::runGuarded(dialogs_, this, [&] {
        // Tied to this body's scope, so it ends with the body even when acceptRotation throws.
        const ui::BusyCursor busy;
        // Emptied before the work starts: if the rotation fails, the box stays blank instead of
        // showing the previous angle's result.
        Image1->setPicture(nullptr);
        const Bitmap result = acceptRotation(settings_, state_, shown_, algorithm);
        Image1->setPicture(&result);
    });
    // Outside the guarded body, because acceptRotation is handed state_ and may have changed the
    // text or colour of the angle box.
    applyState();
}

void TForm3::Button1Click() { hide(); }

} // namespace quorvel
