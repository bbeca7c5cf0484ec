// TRawFinderForm: the raw layout finder's window.
#include "ui/windows/RawFinderWindow.h"

#include "ui/toolkit/SpinButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace quorvel {

using ui::place;

namespace {

// Lays out the finder window and keeps its controls in step with view_, the ranked candidates
// together with the layout chosen among them. A click on a thumbnail, a picked reading or an
// edited field changes view_ through a function of the app layer, and showChosen then redraws the
// note, the preview and the state of "Use" from it. fields_ holds the three texts as last read or
// computed, so that typing and stepping start from the same values. showView supplies the data and
// has to come before the window is of any use. Accepting a layout just emits used(), and the
// receiver reads the choice through view().
constexpr int kThumbWidth = 132, kThumbHeight = 118, kThumbPicture = 84;
// The three thumbnail columns end at 8 + 2 * 138 + 132 = 416, which leaves 16 pixels before the
// preview; the preview ends at 752, 8 short of the window's 760.
constexpr int kPreviewLeft = 432, kPreviewTop = 8, kPreviewWidth = 320, kPreviewHeight = 240;
// Each of the two readings: half the preview's width less a gap, with room for its button below;
// the panel reaches a frame's width beyond the preview's room, for the frame round the chosen one.
constexpr int kReadingGap = 8, kReadingWidth = (kPreviewWidth - kReadingGap) / 2, kReadingButtonHeight = 20,
              kReadingHeight = kPreviewHeight - kReadingButtonHeight - 4, kReadingFrame = 3;

} // namespace

TRawFinderForm::TRawFinderForm()
    : Form("RawFinderForm", "Find raw layout", QSize(760, 392), std::nullopt, Buttons::MinimizeMaximizeClose) {
    QWidget* c = client();
    // Row by row in three columns: index 4 falls in column 1 of row 1, at left 8 + 138 = 146 and
    // top 8 + 124 = 132, and is named Candidate5.
    for (std::size_t i = 0; i < Candidates.size(); ++i) {
        const int column = static_cast<int>(i % 3), row = static_cast<int>(i / 3);
        auto* button = new QToolButton(c);
        const QByteArray name = "Candidate" + QByteArray::number(static_cast<int>(i + 1));
        place(button, name.constData(), 8 + column * (kThumbWidth + 6), 8 + row * (kThumbHeight + 6), kThumbWidth, kThumbHeight);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kThumbWidth - 8, kThumbPicture));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        // clicked() comes from the user and not from setChecked(), so showView and readingPicked
        // can check a thumbnail without choosing its candidate a second time.
        connect(button, &QToolButton::clicked, this, [this, i] { candidateClicked(i); });
        Candidates[i] = button;
    }
    Preview = place(new ui::PictureBox(ui::PictureBox::Mode::Proportional, c), "Preview", kPreviewLeft, kPreviewTop,
                    kPreviewWidth, kPreviewHeight);
    // A panel of its own, so its two buttons are exclusive of each other and
    // not of the thumbnails.
    ReadingsPanel = place(new QWidget(c), "ReadingsPanel", kPreviewLeft - kReadingFrame, kPreviewTop - kReadingFrame,
                          kPreviewWidth + 2 * kReadingFrame, kPreviewHeight + 2 * kReadingFrame);
    ReadingsPanel->hide();
    // Created before the pictures and buttons, so these siblings are stacked above it and just its
    // rim shows round a picture. It has no size until showPreview gives it one.
    ChosenReadingFrame = place(new QWidget(ReadingsPanel), "ChosenReadingFrame", 0, 0, 0, 0);
    ChosenReadingFrame->setAutoFillBackground(true);
    ChosenReadingFrame->setBackgroundRole(QPalette::Highlight);
    for (int side = 0; side < 2; ++side) {
        const auto i = static_cast<std::size_t>(side);
        const QByteArray number = QByteArray::number(side + 1);
        // The pictures start at 3 and 3 + 156 + 8 = 167; the second ends at 323, a frame's width
        // inside the panel's 326.
        ReadingPreviews[i] = place(new ui::PictureBox(ui::PictureBox::Mode::Proportional, ReadingsPanel),
                                   ("ReadingPreview" + number).constData(), kReadingFrame + side * (kReadingWidth + kReadingGap), kReadingFrame,
                                   kReadingWidth, kReadingHeight);
        ReadingPreviews[i]->setClickable(true);
        connect(ReadingPreviews[i], &ui::PictureBox::clicked, this, [this, side] { readingPicked(side); });
        ReadingButtons[i] = place(new QRadioButton(ReadingsPanel), ("ReadingButton" + number).constData(),
                                  kReadingFrame + side * (kReadingWidth + kReadingGap), kReadingFrame + kReadingHeight + 4, kReadingWidth,
                                  kReadingButtonHeight);
        connect(ReadingButtons[i], &QRadioButton::clicked, this, [this, side] { readingPicked(side); });
    }
    ui::addLabel(c, "FormatLabel", "Format", 432, 262, 60);
    FormatBox = place(new QComboBox(c), "FormatBox", 496, 258, 120, 22);
    // The list holds names, and fieldsEdited turns the current one back into a format with
    // rawFormatNamed.
    for (RawFormat f : kAllRawFormats) FormatBox->addItem(rawFormatName(f));
    ui::addLabel(c, "WidthLabel", "Width", 432, 292, 60);
    WidthEdit = place(new QLineEdit(c), "WidthEdit", 496, 288, 70, 21);
    ui::addLabel(c, "OffsetLabel", "Offset", 580, 292, 40);
    OffsetEdit = place(new QLineEdit(c), "OffsetEdit", 624, 288, 70, 21);
    ui::addLabel(c, "StrideLabel", "Stride", 432, 322, 60);
    StrideEdit = place(new QLineEdit(c), "StrideEdit", 496, 318, 70, 21);
    // Beside "Use", three lines high: a problem such as a file no layout fits
    // shows whole.
    LayoutLabel = place(new QLabel(c), "LayoutLabel", 432, 342, 672 - 432 - 6, 44);
    LayoutLabel->setWordWrap(true);
    LayoutLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    UseButton = place(new QPushButton("&Use", c), "UseButton", 672, 364, 80, 22);

    const std::pair<QLineEdit*, RawFinderField> fields[] = {
        {WidthEdit, RawFinderField::Width}, {OffsetEdit, RawFinderField::Offset}, {StrideEdit, RawFinderField::Stride}};
    // textEdited() reports typing but not setText(), so showFields can rewrite a field without
    // starting another edit. Each lambda holds its own copy of the field, since the array ends
    // with the constructor.
    for (auto [edit, field] : fields) {
        connect(edit, &QLineEdit::textEdited, this, [this, field = field] { fieldsEdited(field, 0); });
        ui::stepWithKeys(edit, [this, field = field](int step) { fieldsEdited(field, step); });
    }
    // activated() is likewise the user's choice alone; the setCurrentText() in showChosen does not
    // lead back here.
    connect(FormatBox, &QComboBox::activated, this, [this] { fieldsEdited(std::nullopt, 0); });
    closeOnEscape([this] { close(); });
    connect(UseButton, &QPushButton::clicked, this, [this] {
        // Tested at the click as well as through the button's enabled state, so used() is not
        // emitted while view_ carries a problem.
        if (view_.problem.empty()) emit used();
    });
}

void TRawFinderForm::showView(RawFinderView view) {
    view_ = std::move(view);
    setWindowTitle("Find raw layout - " + QString::fromStdString(view_.path));
    for (std::size_t i = 0; i < Candidates.size(); ++i) {
        QToolButton* button = Candidates[i];
        const bool present = i < view_.candidates.size();
        button->setVisible(present);
        // Checking the first button releases whichever one was left checked from an earlier dump,
        // because the thumbnails exclude each other.
        button->setChecked(i == 0 && present);
        // With fewer candidates than buttons the rest stay hidden, and nothing past the end of the
        // candidates is read.
        if (!present) continue;
        const RawCandidate& c = view_.candidates[i];
        button->setText(QString::fromStdString(rawCandidateCaption(c)));
        button->setToolTip(QString::fromStdString(rawCandidateLine(c)));
        const Bitmap thumb = rawLayoutPreview(view_, rawLayoutShown(c.layout), kThumbPicture);
        // An empty preview sets an empty icon, otherwise the picture of an earlier dump would
        // remain on the button.
        button->setIcon(thumb.empty() ? QIcon()
                                      : QIcon(QPixmap::fromImage(ui::toQImage(thumb, QRect(0, 0, thumb.width(), thumb.height()),
                                                                               QSize(thumb.width(), thumb.height())))));
    }
    showChosen(true);
    show();
    raise();
    activateWindow();
}

void TRawFinderForm::candidateClicked(std::size_t index) {
    chooseCandidate(view_, index);
    showChosen(true);
}

void TRawFinderForm::readingPicked(int side) {
    chooseRedBlueReading(view_, side);
    // The thumbnail follows the picked reading. The chosen candidate can be absent or lie beyond
    // the buttons, hence both tests before indexing.
    if (view_.chosenCandidate && *view_.chosenCandidate < Candidates.size()) Candidates[*view_.chosenCandidate]->setChecked(true);
    showChosen(true);
}

void TRawFinderForm::fieldsEdited(std::optional<RawFinderField> field, int step) {
    // A name that matches no format counts as Gray8.
    const RawFormat format = rawFormatNamed(FormatBox->currentText().toStdString()).value_or(RawFormat::Gray8);
    fields_.width = WidthEdit->text().toStdString();
    fields_.offset = OffsetEdit->text().toStdString();
    fields_.stride = StrideEdit->text().toStdString();
    // A step needs a field to act on; a typed text and a change of format, which has no field,
    // both take the other branch.
    if (step != 0 && field) rawFinderFieldStepped(fields_, *field, step, format);
    else rawFinderFieldTyped(fields_, field, format);
    // The fields may have been changed by the call above, so they are written back before the same
    // texts go to editLayout.
    showFields();
    editLayout(view_, format, fields_.width, fields_.offset, fields_.stride);
    // An auto-exclusive button keeps its check unless it is let go of the others first.
    for (QToolButton* button : Candidates) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    // Passing false keeps the fields as the user left them; true would overwrite a half-typed text
    // with the chosen layout's values.
    showChosen(false);
}

// Only the texts that differ are set: a field being typed in keeps its caret.
void TRawFinderForm::showFields() {
    const std::pair<QLineEdit*, const std::string*> shown[] = {
        {WidthEdit, &fields_.width}, {OffsetEdit, &fields_.offset}, {StrideEdit, &fields_.stride}};
    for (auto [edit, text] : shown)
        if (edit->text().toStdString() != *text) edit->setText(QString::fromStdString(*text));
}

void TRawFinderForm::showChosen(bool fields) {
    const RawLayout& l = view_.chosen;
    if (fields) {
        FormatBox->setCurrentText(rawFormatName(l.format));
        // Replaced as a whole, so the next key step counts from the layout now chosen and not from
        // texts typed earlier.
        fields_ = rawFinderFieldsOf(l);
        showFields();
    }
    LayoutLabel->setText(QString::fromStdString(rawFinderLayoutNote(view_)));
    showPreview();
    UseButton->setEnabled(view_.problem.empty());
}

// Shows one picture of the chosen layout, or both readings when view_.redBlue is set. The two
// modes share the same place, so exactly one of Preview and ReadingsPanel is made visible.
void TRawFinderForm::showPreview() {
    const bool both = view_.redBlue.has_value();
    Preview->setVisible(!both);
    ReadingsPanel->setVisible(both);
    if (!both) {
        const Bitmap preview = rawLayoutPreview(view_, view_.chosen, std::max(Preview->width(), Preview->height()));
        Preview->setPicture(preview.empty() ? nullptr : &preview);
        return;
    }
    // Empty when neither reading is the chosen one; the comparisons with a side below are then
    // false for both.
    const std::optional<int> chosenSide = chosenRedBlueSide(view_);
    for (int side = 0; side < 2; ++side) {
        const auto i = static_cast<std::size_t>(side);
        const RawLayout layout = rawLayoutShown(view_.candidates[view_.redBlue->candidates[i]].layout);
        // Fitted into the whole room, then the control shrunk to the picture,
        // so a click beside it picks nothing and the button sits just below it.
        ui::PictureBox* box = ReadingPreviews[i];
        // Needed on every pass, because the previous one shrank the box to its picture and the
        // next picture would be fitted into that smaller room.
        box->resize(kReadingWidth, kReadingHeight);
        const Bitmap preview = rawLayoutPreview(view_, layout, kReadingHeight);
        box->setPicture(preview.empty() ? nullptr : &preview);
        // Without a picture the box keeps the full room, so it does not collapse to nothing.
        const QSize shown = box->shownImage().isNull() ? QSize(kReadingWidth, kReadingHeight) : box->shownImage().size();
        box->resize(shown);
        QRadioButton* button = ReadingButtons[i];
        button->setText(QString::fromStdString(redBlueReadingCaption(layout.format)));
        button->setToolTip(QString::fromStdString(rawCandidateLine(view_.candidates[view_.redBlue->candidates[i]])));
        // bottom() is the last row inside the box: for a full box it is 3 + 216 - 1 = 218, which
        // puts the button at 223, where the constructor placed it. A picture 100 high brings it up
        // to 107.
        button->move(box->x(), box->geometry().bottom() + kReadingFrame + 2);
        button->setChecked(chosenSide == side);
        // The frame is 3 pixels larger on each side: a box of 156 by 216 at (3, 3) gets a frame of
        // 162 by 222 at (0, 0), ending just above the button.
        if (chosenSide == side)
            ChosenReadingFrame->setGeometry(box->geometry().adjusted(-kReadingFrame, -kReadingFrame, kReadingFrame, kReadingFrame));
    }
}

} // namespace quorvel
