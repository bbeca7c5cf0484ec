// TForm4: the zoom window.
#include "ui/windows/Unit4.h"

#include "ui/toolkit/BusyCursor.h"
#include "ui/toolkit/ColourBox.h"
#include "ui/toolkit/ErrorDisplay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>

namespace quorvel {

using ui::place;

// Builds the window, then links three paths: the slider reports its position into state_, a newly
// chosen interpolation is noted there, and Update scales shown_ into zoomed_. Each path ends in
// applyState(), which writes the factor's text and colour to the disabled box.
TForm4::TForm4(ui::Dialogs& dialogs, PictureSettings& settings, const Picture& shown)
    : Form("Form4", "Zoom window", QSize(573, 418), QPoint(80, 112), Buttons::MinimizeMaximizeClose),
      dialogs_(dialogs),
      settings_(settings),
      shown_(shown) {
    QWidget* c = client();
    ScrollBox1 = place(new QScrollArea(c), "ScrollBox1", 3, 3, 465, 412);
    ScrollBox1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The view keeps its own size, so a picture larger than the box is scrolled rather than
    // squeezed into it.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setFocusPolicy(Qt::NoFocus); // a scroll box is no tab stop
    ScrollBox1->setBackgroundRole(QPalette::Button);
    Image1 = new ui::PictureView;
    Image1->setObjectName("Image1");
    Image1->resize(281, 137);
    // Image1 was made without a parent; from here the scroll area owns and deletes it.
    ScrollBox1->setWidget(Image1);

    Panel1 = place(new ui::Panel(c), "Panel1", 473, 2, 97, 414);
    Label1 = ui::addLabel(Panel1, "Label1", "Zoom factor:", 16, 16, 78);
    Edit1 = place(new QLineEdit("1.0", Panel1), "Edit1", 16, 40, 65, 21);
    Edit1->setEnabled(false);
    Label3 = ui::addLabel(Panel1, "Label3", "-", 11, 67, 20);
    Label2 = ui::addLabel(Panel1, "Label2", "+", 81, 67, 14);
    TrackBar1 = place(new QSlider(Qt::Horizontal, Panel1), "TrackBar1", 7, 79, 80, 25);
    // Positions count from 0, so the last is kZoomPositions - 1. The range comes before the value
    // because a slider clamps its value to the range in force.
    TrackBar1->setRange(0, kZoomPositions - 1);
    TrackBar1->setValue(kZoomStartPosition);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);
    TrackBar1->setFocusPolicy(Qt::StrongFocus);
    RadioGroup1 = place(new ui::RadioGroup("Interpolation", {"bilinear", "none"}, Panel1), "RadioGroup1", 12, 125, 73, 55);
    RadioGroup1->setItemIndex(1);
    Button2 = place(new QPushButton("Update", Panel1), "Button2", 11, 206, 75, 25);
    Button1 = place(new QPushButton("Close", Panel1), "Button1", 12, 379, 75, 25);

    // Connected after the start position is set: building the form reports none.
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm4::TrackBar1Change);
    // Letting go of the handle reports too, even if the value did not change, so the same position
    // can be reported twice in a row.
    connect(TrackBar1, &QSlider::sliderReleased, this, &TForm4::TrackBar1Change);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    for (int i = 0; i < 2; ++i)
        connect(RadioGroup1->item(i), &QRadioButton::toggled, this, [this](bool on) {
            // A switch toggles both buttons, one off and one on. Going from "none" to "bilinear"
            // gives two signals, and only the one from "bilinear" passes here, so the choice is
            // noted once.
            if (!on) return;
            zoomInterpolationChosen(state_);
            applyState();
        });
    closeOnEscape([this] { Button1Click(); });

    setTabOrder(Button1, TrackBar1);
    setTabOrder(TrackBar1, Button2);
    setTabOrder(Button2, RadioGroup1->item(0));
    setTabOrder(RadioGroup1->item(0), RadioGroup1->item(1));
    applyState();
}

void TForm4::applyState() {
    Edit1->setText(QString::fromStdString(state_.factorText));
    ui::setBoxColour(Edit1, state_.factorBoxColour);
}

void TForm4::open() {
    show();
    ui::runGuarded(dialogs_, this, [&] {
        const Bitmap* shown = shown_.shownBitmap();
        zoomed_.reset();
        // The view gets a copy of its own, so later changes to the main window's picture do not
        // reach it. With no picture shown it gets null.
        Image1->setPicture(shown ? std::make_shared<const Bitmap>(*shown) : nullptr);
    });
    zoomWindowOpened(state_);
    applyState();
}

void TForm4::TrackBar1Change() {
    zoomPositionReported(settings_, state_, TrackBar1->value());
    applyState();
}

void TForm4::Button2Click() {
    // Follows the order of the captions: 0 is "bilinear", anything else counts as "none".
    const Interpolation interpolation = RadioGroup1->itemIndex() == 0 ? Interpolation::Bilinear : Interpolation::None;
    ui::runGuarded(dialogs_, this, [&] {
        const ui::BusyCursor busy;
        // The last result's memory serves again for one of the same size,
        // unless something besides this window and its view still holds it.
        if (!zoomed_ || zoomed_.use_count() > 2) zoomed_ = std::make_shared<Bitmap>();
        // When the bitmap is reused, this writes into the one Image1 already holds. With just the
        // window and the view holding it the count is 2, which allows reuse; a third holder makes
        // it 3, and a new bitmap is made so that the holder's picture is not overwritten.
        updateZoomInto(settings_, state_, shown_, interpolation, *zoomed_);
        Image1->setPicture(zoomed_);
    });
    applyState();
}

void TForm4::Button1Click() {
    hide();
    Image1->setPicture(nullptr);
    // The view let go of its share just before, so this frees the result unless something else
    // holds it. The next Update then starts with a new bitmap.
    zoomed_.reset();
}

} // namespace quorvel
