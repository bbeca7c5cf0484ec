// DisplayExportWindow: export for a display, with preview and self-check.
#include "ui/windows/DisplayExportWindow.h"

#include "ui/toolkit/BusyCursor.h"
#include "ui/toolkit/ErrorDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace quorvel {

using ui::place;

// With this attribute Qt does not clear the background before a paint, so paintEvent has to cover
// the whole exposed area itself.
DisplayPreview::DisplayPreview(int scale, QWidget* parent) : QWidget(parent), scale_(scale) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The widget takes the enlarged picture's size, from which the scroll area works out its range:
// 128 x 64 at scale 8 gives 1024 x 512. update() is needed as well, since a picture of the same
// size causes no resize.
void DisplayPreview::setImage(const QImage& image) {
    image_ = image;
    resize(image.width() * scale_, image.height() * scale_);
    update();
}

void DisplayPreview::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, palette().window());
    if (image_.isNull()) return;
    // The picture pixels the exposed area touches, drawn enlarged.
    const QRect source(exposed.left() / scale_, exposed.top() / scale_, exposed.width() / scale_ + 2,
                       exposed.height() / scale_ + 2);
    // The 2 added to the size covers partly exposed pixels at both ends. At scale 8, an area from
    // x = 7 that is 10 wide reaches x = 16 and so touches pixels 0, 1 and 2: 7 / 8 = 0 and 10 / 8
    // + 2 = 3 pixels. The surplus at the picture's edge is cut off here.
    const QRect pixels = source.intersected(image_.rect());
    if (pixels.isEmpty()) return;
    // The target is made of whole enlarged pixels and may reach past the exposed area; the painter
    // clips the rest.
    const QRect target(pixels.topLeft() * scale_, pixels.size() * scale_);
    painter.drawImage(target, image_, pixels);
    if (scale_ < 4) return;
    painter.setPen(QColor(70, 76, 88));
    // QRect::right() is the last column inside, so one more line closes the grid: pixels 0 to 2 at
    // scale 8 get lines at 0, 8, 16 and 24. After the picture's last column that line falls just
    // outside the widget.
    for (int x = pixels.left(); x <= pixels.right() + 1; ++x)
        painter.drawLine(x * scale_, target.top(), x * scale_, target.bottom());
    for (int y = pixels.top(); y <= pixels.bottom() + 1; ++y)
        painter.drawLine(target.left(), y * scale_, target.right(), y * scale_);
}

namespace {

// setWidget makes the area the owner of the preview, which is why the previews are created without
// a parent. As the area does not resize its widget, the size set by setImage stays.
QScrollArea* previewArea(QWidget* parent, const char* name, DisplayPreview* preview, int left, int top, int width,
                         int height) {
    QScrollArea* area = place(new QScrollArea(parent), name, left, top, width, height);
    area->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    area->setWidgetResizable(false);
    area->setFocusPolicy(Qt::NoFocus);
    area->setBackgroundRole(QPalette::Dark);
    area->setWidget(preview);
    return area;
}

QCheckBox* addCheckBox(QWidget* parent, const char* name, const QString& text, int left, int top) {
    QCheckBox* box = place(new QCheckBox(text, parent), name, left, top, 228, 20);
    // As wide as its caption: a click beside it does not toggle it.
    box->resize(std::min(box->sizeHint().width(), 228), 20);
    return box;
}

} // namespace

DisplayExportWindow::DisplayExportWindow(ui::Dialogs& dialogs)
    : Form("DisplayExportWindow", "Export for display", QSize(960, 640), std::nullopt, Buttons::MinimizeMaximizeClose),
      dialogs_(dialogs) {
    QWidget* c = client();
    ui::addLabel(c, "LayoutLabel", "&Layout:", 8, 8, 220);
    LayoutList = place(new QListWidget(c), "LayoutList", 8, 26, 228, 148);
    // The row number is cast to DisplayLayout and back, so the layouts listed here must be the
    // enum's first values, in its order and without a gap.
    for (const DisplayLayoutInfo& info : kDisplayLayouts)
        if (!keepsAlpha(info.layout)) LayoutList->addItem(QString("%1  (%2)").arg(info.name, info.rule));

    ThresholdLabel = place(new QLabel("&Threshold:", c), "ThresholdLabel", 8, 184, 228, 18);
    ThresholdSlider = place(new QSlider(Qt::Horizontal, c), "ThresholdSlider", 8, 204, 228, 22);
    ThresholdSlider->setRange(0, kThresholdMaximum);
    ThresholdSlider->setPageStep(16);
    ThresholdSlider->setFocusPolicy(Qt::StrongFocus);
    ThresholdBox = place(new QSpinBox(c), "ThresholdBox", 8, 232, 70, 24);
    ThresholdBox->setRange(0, kThresholdMaximum);
    AutomaticButton = place(new QPushButton("&Automatic", c), "AutomaticButton", 86, 232, 90, 24);

    ui::addLabel(c, "DitherLabel", "&Dithering:", 8, 268, 220);
    DitherBox = place(new QComboBox(c), "DitherBox", 8, 286, 228, 24);
    // The index is cast to Dither, so these entries must keep the enum's order. The same holds for
    // FitBox with PanelFit and ShownAsBox with PanelColour.
    DitherBox->addItems({"None", "Floyd-Steinberg", "Atkinson", "Bayer 4 x 4"});
    InvertBox = addCheckBox(c, "InvertBox", "&Invert", 8, 318);
    SwapBytesBox = addCheckBox(c, "SwapBytesBox", "S&wap the bytes of each value", 8, 340);
    ProgmemBox = addCheckBox(c, "ProgmemBox", "&PROGMEM on every board", 8, 362);
    RamBox = addCheckBox(c, "RamBox", "&RAM (changed at run time)", 8, 384);
    LvglBox = addCheckBox(c, "LvglBox", "LV&GL v9 image descriptor", 8, 406);

    ui::addLabel(c, "NameLabel", "&Name:", 8, 432, 220);
    NameEdit = place(new QLineEdit(c), "NameEdit", 8, 450, 228, 24);
    NameEdit->setPlaceholderText("the saved file's name");
    NamesLabel = place(new QLabel(c), "NamesLabel", 8, 476, 228, 32);
    NamesLabel->setWordWrap(true);
    NamesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ByteCountLabel = place(new QLabel(c), "ByteCountLabel", 8, 512, 228, 18);
    CheckLabel = place(new QLabel(c), "CheckLabel", 8, 532, 228, 60);
    CheckLabel->setWordWrap(true);
    CheckLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SaveButton = place(new QPushButton("&Save...", c), "SaveButton", 8, 604, 110, 28);
    CloseButton = place(new QPushButton("Close", c), "CloseButton", 126, 604, 110, 28);

    ui::addLabel(c, "PanelLabel", "Pan&el:", 248, 12, 42);
    PanelWidthBox = place(new QSpinBox(c), "PanelWidthBox", 292, 8, 70, 24);
    ui::addLabel(c, "PanelTimesLabel", "x", 365, 12, 10);
    PanelHeightBox = place(new QSpinBox(c), "PanelHeightBox", 376, 8, 70, 24);
    for (QSpinBox* box : {PanelWidthBox, PanelHeightBox}) {
        box->setRange(0, static_cast<int>(kMaxPictureSide));
        box->setSpecialValueText("own"); // 0: the picture's own size
    }
    ui::addLabel(c, "FitLabel", "&Fit:", 454, 12, 26);
    FitBox = place(new QComboBox(c), "FitBox", 482, 8, 84, 24);
    FitBox->addItems({"Contain", "Cover", "Stretch"});
    ui::addLabel(c, "TurnLabel", "T&urn:", 574, 12, 34);
    TurnBox = place(new QComboBox(c), "TurnBox", 610, 8, 62, 24);
    // The index times 90 is the turn in degrees, so the steps must stay even and start at 0.
    TurnBox->addItems({"0\u00B0", "90\u00B0", "180\u00B0", "270\u00B0"});
    ui::addLabel(c, "MirrorLabel", "&Mirror:", 680, 12, 46);
    MirrorBox = place(new QComboBox(c), "MirrorBox", 728, 8, 110, 24);
    // The index works as two bits: 1 mirrors across, 2 mirrors up and down, and 3 does both.
    // PanelChange and applySettings both count on this order.
    MirrorBox->addItems({"None", "Left to right", "Top to bottom", "Both"});
    BackgroundBox = place(new QComboBox(c), "BackgroundBox", 846, 8, 106, 24);
    BackgroundBox->addItems({"White margins", "Black margins"});

    ui::addLabel(c, "ActualSizeLabel", "As the display shows it, 1:1", 248, 40, 480);
    ActualSizePreview = new DisplayPreview(1);
    ActualSizePreview->setObjectName("ActualSizePreview");
    ActualSizeArea = previewArea(c, "ActualSizeArea", ActualSizePreview, 248, 58, 480, 258);
    ui::addLabel(c, "FrameLabel", "Frames, in &order:", 736, 40, 216);
    FrameList = place(new QListWidget(c), "FrameList", 736, 58, 216, 222);
    // The list's key presses pass through eventFilter before the list sees them.
    FrameList->installEventFilter(this);
    AddFrameButton = place(new QPushButton("Add frame...", c), "AddFrameButton", 736, 286, 104, 28);
    RemoveFrameButton = place(new QPushButton("Remo&ve", c), "RemoveFrameButton", 848, 286, 104, 28);
    ui::addLabel(c, "EnlargedLabel", QString("Enlarged %1:1, one square a pixel").arg(kEnlargement), 248, 324, 480);
    ui::addLabel(c, "ShownAsLabel", "S&hown as:", 736, 324, 62);
    ShownAsBox = place(new QComboBox(c), "ShownAsBox", 800, 319, 152, 22);
    ShownAsBox->addItems({"White OLED", "Blue OLED", "Yellow OLED", "Green OLED"});
    EnlargedPreview = new DisplayPreview(kEnlargement);
    EnlargedPreview->setObjectName("EnlargedPreview");
    EnlargedArea = previewArea(c, "EnlargedArea", EnlargedPreview, 248, 342, 704, 290);

    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->objectName() == "LayoutLabel") label->setBuddy(LayoutList);
        if (label->objectName() == "DitherLabel") label->setBuddy(DitherBox);
        if (label->objectName() == "NameLabel") label->setBuddy(NameEdit);
        if (label->objectName() == "PanelLabel") label->setBuddy(PanelWidthBox);
        if (label->objectName() == "FitLabel") label->setBuddy(FitBox);
        if (label->objectName() == "TurnLabel") label->setBuddy(TurnBox);
        if (label->objectName() == "MirrorLabel") label->setBuddy(MirrorBox);
        if (label->objectName() == "ShownAsLabel") label->setBuddy(ShownAsBox);
        if (label->objectName() == "FrameLabel") label->setBuddy(FrameList);
    }

    // This label is not made by addLabel and is kept as a member, because drawPendingView rewrites
    // its text with the current threshold.
    ThresholdLabel->setBuddy(ThresholdSlider);
    SaveDialog.title = "Export for display";
    SaveDialog.filter = kSaveFilter;
    SaveDialog.defaultExtension = "h";
    FrameDialog.title = "Add frame";
    FrameDialog.filter = kFrameFilter;

    // The controls get their first values before any signal is connected. The preview asked for
    // here is drawn only when the event loop runs or take() draws it.
    applySettings();
    connect(LayoutList, &QListWidget::currentRowChanged, this, &DisplayExportWindow::LayoutListChange);
    connect(ThresholdSlider, &QSlider::valueChanged, this, &DisplayExportWindow::ThresholdSliderChange);
    connect(ThresholdBox, &QSpinBox::valueChanged, this, &DisplayExportWindow::ThresholdBoxChange);
    connect(AutomaticButton, &QPushButton::clicked, this, &DisplayExportWindow::AutomaticButtonClick);
    connect(DitherBox, &QComboBox::currentIndexChanged, this, &DisplayExportWindow::DitherBoxChange);
    // The five boxes share one handler, which uses sender() to tell RAM and PROGMEM apart.
    for (QCheckBox* box : {InvertBox, SwapBytesBox, ProgmemBox, RamBox, LvglBox})
        connect(box, &QCheckBox::toggled, this, &DisplayExportWindow::OptionBoxClick);
    connect(NameEdit, &QLineEdit::textEdited, this, &DisplayExportWindow::NameEditChange);
    for (QSpinBox* box : {PanelWidthBox, PanelHeightBox})
        connect(box, &QSpinBox::valueChanged, this, &DisplayExportWindow::PanelChange);
    for (QComboBox* box : {FitBox, TurnBox, MirrorBox, BackgroundBox})
        connect(box, &QComboBox::currentIndexChanged, this, &DisplayExportWindow::PanelChange);
    // No control is set from shownAs, so a new preview is enough and applySettings is not called.
    connect(ShownAsBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (applying_ || index < 0) return;
        settings_.shownAs = static_cast<PanelColour>(index);
        scheduleView();
    });
    connect(AddFrameButton, &QPushButton::clicked, this, &DisplayExportWindow::AddFrameButtonClick);
    connect(RemoveFrameButton, &QPushButton::clicked, this, &DisplayExportWindow::RemoveFrameButtonClick);
    // Row 0 cannot be removed with the button, and -1, no current row, disables it too.
    connect(FrameList, &QListWidget::currentRowChanged, this,
            [this](int row) { RemoveFrameButton->setEnabled(row >= 1); });
    connect(SaveButton, &QPushButton::clicked, this, &DisplayExportWindow::SaveButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape([this] { close(); });
}

DisplayExportWindow::~DisplayExportWindow() = default;

// Makes `shown` the window's picture: builds the source, lets the settings adapt to it, then
// refreshes controls and preview. followed_ is recorded before the guarded work, so a picture that
// fails there is not tried again at each follow().
void DisplayExportWindow::take(const Picture& shown, const std::string& picturePath) {
    const Bitmap& pixels = shownPixels(shown);
    followed_ = {pixels.empty() ? nullptr : pixels.row(0), pixels.width(), pixels.height(), picturePath};
    ui::runGuarded(dialogs_, this, [&] {
        const ui::BusyCursor busy;
        shown_ = &shown;
        // Needs shown_, set just above, and fills source_, which displayExportOpened receives
        // below.
        takePanelPicture();
        picturePath_ = picturePath;
        displayExportOpened(settings_, picturePath, source_);
    });
    applySettings();
    // Draws at once instead of waiting for the timer, so the scroll bars are reset with the new
    // picture's size in place. The timer then finds nothing pending and returns.
    drawPendingView();
    for (QScrollArea* area : {ActualSizeArea, EnlargedArea}) {
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
    }
}

// Reads the picture through shown_, so take() must have run before. The scaled or turned copy is
// made only when the panel options change the picture; otherwise its own pixels are used.
void DisplayExportWindow::takePanelPicture() {
    const Bitmap& pixels = shownPixels(*shown_);
    source_ = displaySourceOf(settings_.panel.changesPicture() ? pictureForPanel(pixels, settings_.panel) : pixels);
}

// Reads all panel controls together, whichever of them changed, and rebuilds source_ from the
// shown picture rather than from the last panel result, so repeated changes do not add up.
void DisplayExportWindow::PanelChange() {
    if (applying_) return;
    PanelOptions panel = settings_.panel;
    panel.width = PanelWidthBox->value();
    panel.height = PanelHeightBox->value();
    panel.fit = static_cast<PanelFit>(FitBox->currentIndex());
    panel.turn = 90 * TurnBox->currentIndex();
    // Index 3, "Both", sets both flags; index 2 sets only the one for up and down.
    panel.flipAcross = MirrorBox->currentIndex() == 1 || MirrorBox->currentIndex() == 3;
    panel.flipUpDown = MirrorBox->currentIndex() >= 2;
    panel.background = BackgroundBox->currentIndex() == 1 ? rgb(0, 0, 0) : rgb(255, 255, 255);
    panelChosen(settings_, panel);
    ui::runGuarded(dialogs_, this, [&] {
        const ui::BusyCursor busy;
        takePanelPicture();
    });
    // An automatic threshold depends on the pixels, so it is worked out again, and only after
    // source_ has been rebuilt.
    if (settings_.automatic) automaticClicked(settings_, source_);
    applySettings();
}

// Does nothing while the window is hidden: open() takes the picture afresh in any case.
void DisplayExportWindow::follow(const Picture& shown, const std::string& picturePath) {
    if (!isVisible()) return;
    // A new picture's pixels are made while the one shown before still holds
    // its own, so they never lie where the last picture taken had them.
    const Bitmap& pixels = shownPixels(shown);
    // Pictures are compared by the address of their first row, their size and their path, without
    // reading pixels. A change therefore counts only if it brings a new buffer, size or path.
    const Followed now{pixels.empty() ? nullptr : pixels.row(0), pixels.width(), pixels.height(), picturePath};
    if (now != followed_) take(shown, picturePath);
}

void DisplayExportWindow::open(const Picture& shown, const std::string& picturePath) {
    take(shown, picturePath);
    show();
    raise();
    activateWindow();
}

// Setting a control emits the same signals as a user's change. applying_ makes the handlers return
// early meanwhile; without it they would write half-updated controls back into settings_ and call
// this method again.
void DisplayExportWindow::applySettings() {
    applying_ = true;
    LayoutList->setCurrentRow(static_cast<int>(settings_.layout));
    ThresholdSlider->setValue(settings_.threshold);
    ThresholdBox->setValue(settings_.threshold);
    DitherBox->setCurrentIndex(static_cast<int>(settings_.dither));
    InvertBox->setChecked(settings_.invert);
    SwapBytesBox->setChecked(settings_.swapBytes);
    ProgmemBox->setChecked(settings_.progmem);
    RamBox->setChecked(settings_.ram);
    LvglBox->setChecked(settings_.lvgl);
    // Setting the text moves the cursor to the end, so a name that is already there is left alone.
    if (NameEdit->text().toStdString() != settings_.name) NameEdit->setText(QString::fromStdString(settings_.name));
    NamesLabel->setText(QString::fromStdString(definedNamesShown(settings_)));
    const PanelOptions& panel = settings_.panel;
    PanelWidthBox->setValue(panel.width);
    PanelHeightBox->setValue(panel.height);
    FitBox->setCurrentIndex(static_cast<int>(panel.fit));
    TurnBox->setCurrentIndex(panel.turn / 90);
    // The reverse of the reading in PanelChange: both flags give 1 + 2 = 3, up and down alone
    // gives 2.
    MirrorBox->setCurrentIndex((panel.flipAcross ? 1 : 0) + (panel.flipUpDown ? 2 : 0));
    BackgroundBox->setCurrentIndex(panel.background == rgb(0, 0, 0) ? 1 : 0);
    // The layout alone decides which options can be used. Dithering and inverting are switched
    // together with the threshold controls.
    const DisplayExportControls controls = controlsFor(settings_.layout);
    for (QWidget* w : std::initializer_list<QWidget*>{ThresholdSlider, ThresholdBox, AutomaticButton, ThresholdLabel,
                                                      DitherBox, InvertBox})
        w->setEnabled(controls.thresholdEnabled);
    SwapBytesBox->setEnabled(controls.swapBytesEnabled);
    LvglBox->setEnabled(controls.lvglEnabled);
    const bool picture = source_.width > 0 && source_.height > 0;
    SaveButton->setEnabled(picture);
    showFrames();
    applying_ = false;
    scheduleView();
}

// viewPending_ stays set until drawPendingView clears it, so several changes in a row start a
// single timer.
void DisplayExportWindow::scheduleView() {
    if (viewPending_) return;
    viewPending_ = true;
    // Drawn once the events already waiting are handled: a slider dragged over
    // many levels draws the latest one, not each in turn.
    QTimer::singleShot(0, this, &DisplayExportWindow::drawPendingView);
}

// Reached from the timer and directly from take(); whichever comes first draws, and the other
// finds the flag cleared.
void DisplayExportWindow::drawPendingView() {
    if (!viewPending_) return;
    // Cleared before the work, so a failed drawing does not stop later changes from being
    // scheduled.
    viewPending_ = false;
    const std::size_t pixels = source_.gray.size();
    std::optional<ui::BusyCursor> busy;
    // The optional lets the cursor last to the end of the method yet be set only for large
    // pictures. The limit is 2,097,152 pixels: 2048 x 1024 reaches it, 1920 x 1080 with 2,073,600
    // does not.
    if (pixels >= kBusyPixels) busy.emplace();
    ui::runGuarded(dialogs_, this, [&] {
        DisplayExportView next = displayExportView(settings_, source_);
        // The row length is handed to QImage explicitly, because without it QImage expects every
        // row to be padded to a multiple of four bytes.
        const PreviewPlane plane = previewPlane(next.made, next.drawn, settings_.shownAs);
        // The image reads the drawn pixels in place: they move with their vector, unchanged.
        QImage image(plane.data, source_.width, source_.height, static_cast<qsizetype>(plane.bytesPerLine),
                     plane.format == PreviewPlane::Format::Rgb565 ? QImage::Format_RGB16 : QImage::Format_Indexed8);
        // Indexed pixels are only numbers into a table, while RGB565 values hold their colour
        // themselves.
        if (plane.format == PreviewPlane::Format::Indexed8)
            image.setColorTable(QList<QRgb>(plane.colourTable.begin(), plane.colourTable.end()));
        // view_ is replaced only after the new view and image are complete, so an exception before
        // this leaves the old preview whole. From here view_ owns the pixels the image reads. Both
        // previews must get the new image before anything paints, since the old view's pixels are
        // gone.
        view_ = std::move(next);
        ActualSizePreview->setImage(image);
        EnlargedPreview->setImage(image);
    });
    const bool picture = pixels > 0;
    ByteCountLabel->setText(picture ? QString::fromStdString(view_.byteCountText) : "No picture: open one first.");
    CheckLabel->setText(picture ? QString::fromStdString(view_.verdictText) : "");
    // The ampersand is written again each time, or the label would lose its Alt key.
    ThresholdLabel->setText(QString("&Threshold: %1").arg(QString::fromStdString(view_.thresholdText)));
}

// A row of -1 means no current row and must not be cast to a layout. layoutChosen may alter other
// settings, so all controls are refreshed from settings_.
void DisplayExportWindow::LayoutListChange() {
    if (applying_ || LayoutList->currentRow() < 0) return;
    layoutChosen(settings_, static_cast<DisplayLayout>(LayoutList->currentRow()));
    applySettings();
}

// applySettings carries the new value over to the spin box, and applying_ keeps that box's signal
// from coming back as another change. ThresholdBoxChange does the same the other way round.
void DisplayExportWindow::ThresholdSliderChange() {
    if (applying_) return;
    thresholdChosen(settings_, ThresholdSlider->value());
    applySettings();
}

void DisplayExportWindow::ThresholdBoxChange() {
    if (applying_) return;
    thresholdChosen(settings_, ThresholdBox->value());
    applySettings();
}

// clicked is not emitted when applySettings sets values, so no check of applying_ is needed.
void DisplayExportWindow::AutomaticButtonClick() {
    automaticClicked(settings_, source_);
    applySettings();
}

void DisplayExportWindow::DitherBoxChange() {
    if (applying_ || DitherBox->currentIndex() < 0) return;
    ditherChosen(settings_, static_cast<Dither>(DitherBox->currentIndex()));
    applySettings();
}

// Invert, swap and LVGL are passed on as they stand, changed or not. sender() is null outside a
// signal, so a direct call leaves RAM and PROGMEM as they were.
void DisplayExportWindow::OptionBoxClick() {
    if (applying_) return;
    invertToggled(settings_, InvertBox->isChecked());
    swapBytesToggled(settings_, SwapBytesBox->isChecked());
    // PROGMEM and RAM exclude each other: the box just ticked wins.
    if (sender() == RamBox) ramToggled(settings_, RamBox->isChecked());
    else if (sender() == ProgmemBox) progmemToggled(settings_, ProgmemBox->isChecked());
    lvglToggled(settings_, LvglBox->isChecked());
    applySettings();
}

// Runs only for typed text. It updates the shown names but asks for no new preview, and leaves the
// field and its cursor untouched.
void DisplayExportWindow::NameEditChange() {
    nameEdited(settings_, NameEdit->text().toStdString());
    NamesLabel->setText(QString::fromStdString(definedNamesShown(settings_)));
}

// Rebuilds the list and keeps the current row where possible. With row 2 current and two lines
// left, min(2, 1) selects row 1; with no current row, -1 becomes 0.
void DisplayExportWindow::showFrames() {
    const std::vector<std::string> lines = frameListLines(frames_, picturePath_);
    const int row = std::min(FrameList->currentRow(), static_cast<int>(lines.size()) - 1);
    // Clearing and refilling would emit currentRowChanged for passing states. As the signal is
    // blocked, the Remove button is set by hand at the end.
    const QSignalBlocker blocking(FrameList);
    FrameList->clear();
    for (const std::string& line : lines) FrameList->addItem(QString::fromStdString(line));
    FrameList->setCurrentRow(std::max(row, 0));
    RemoveFrameButton->setEnabled(FrameList->currentRow() >= 1);
}

// Returning true ends the key's handling, so the list does not act on it too; everything else goes
// on to the base class.
bool DisplayExportWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FrameList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            AddFrameButtonClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            RemoveFrameButtonClick();
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void DisplayExportWindow::AddFrameButtonClick() {
    ui::runGuarded(dialogs_, this, [&] {
        const std::optional<QString> path = dialogs_.openFile(this, FrameDialog);
        if (!path) return;
        // Set only after the dialog has closed, so the user does not choose a file under a busy
        // cursor.
        const ui::BusyCursor busy;
        frameAdded(frames_, path->toStdString());
        showFrames();
        // The signal is no longer blocked here, so choosing the last row also updates the Remove
        // button.
        FrameList->setCurrentRow(FrameList->count() - 1);
    });
}

// The Delete key gets here even while the button is disabled, so frameRemoved can also be given
// row 0.
void DisplayExportWindow::RemoveFrameButtonClick() {
    frameRemoved(frames_, FrameList->currentRow());
    showFrames();
}

void DisplayExportWindow::SaveButtonClick() {
    ui::runGuarded(dialogs_, this, [&] {
        // A name is suggested only while the request has none: "logo" in the settings gives
        // "logo.h", an empty name gives "image.h".
        if (SaveDialog.fileName.isEmpty())
            SaveDialog.fileName = QString::fromStdString(settings_.name.empty() ? "image.h" : settings_.name + ".h");
        const std::optional<QString> path = dialogs_.saveFile(this, SaveDialog);
        if (!path) return;
        const ui::BusyCursor busy;
        // With frames added, the shown picture and the frames are saved together by another
        // function, and no note is shown.
        if (!frames_.added.empty()) {
            saveDisplayExportFrames(settings_, source_, frames_, path->toStdString(), picturePath_);
            return;
        }
        // An empty note means there is nothing to tell, so no message box appears.
        const std::string note = saveDisplayExport(settings_, source_, path->toStdString(), picturePath_);
        if (!note.empty()) dialogs_.message(this, ui::Dialogs::Icon::Information, windowTitle(), QString::fromStdString(note));
    });
}

} // namespace quorvel
