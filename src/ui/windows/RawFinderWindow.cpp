// TRawFinderForm: the raw layout finder's window.
#include "ui/windows/RawFinderWindow.h"

#include "ui/toolkit/SpinButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace quorvel {

using ui::place;

namespace {

constexpr int kThumbWidth = 132, kThumbHeight = 118, kThumbPicture = 84;

} // namespace

TRawFinderForm::TRawFinderForm()
    : Form("RawFinderForm", "Find raw layout", QSize(760, 392), std::nullopt, Buttons::MinimizeMaximizeClose) {
    QWidget* c = client();
    for (std::size_t i = 0; i < Candidates.size(); ++i) {
        const int column = static_cast<int>(i % 3), row = static_cast<int>(i / 3);
        auto* button = new QToolButton(c);
        const QByteArray name = "Candidate" + QByteArray::number(static_cast<int>(i + 1));
        place(button, name.constData(), 8 + column * (kThumbWidth + 6), 8 + row * (kThumbHeight + 6), kThumbWidth, kThumbHeight);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kThumbWidth - 8, kThumbPicture));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        connect(button, &QToolButton::clicked, this, [this, i] { candidateClicked(i); });
        Candidates[i] = button;
    }
    Preview = place(new ui::PictureBox(ui::PictureBox::Mode::Proportional, c), "Preview", 432, 8, 320, 240);
    ui::addLabel(c, "FormatLabel", "Format", 432, 262, 60);
    FormatBox = place(new QComboBox(c), "FormatBox", 496, 258, 120, 22);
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
    for (auto [edit, field] : fields) {
        connect(edit, &QLineEdit::textEdited, this, [this, field = field] { fieldsEdited(field, 0); });
        ui::stepWithKeys(edit, [this, field = field](int step) { fieldsEdited(field, step); });
    }
    connect(FormatBox, &QComboBox::activated, this, [this] { fieldsEdited(std::nullopt, 0); });
    closeOnEscape([this] { close(); });
    connect(UseButton, &QPushButton::clicked, this, [this] {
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
        button->setChecked(i == 0 && present);
        if (!present) continue;
        const RawCandidate& c = view_.candidates[i];
        button->setText(QString::fromStdString(rawCandidateCaption(c)));
        button->setToolTip(QString::fromStdString(rawCandidateLine(c)));
        const Bitmap thumb = rawLayoutPreview(view_, rawLayoutShown(c.layout), kThumbPicture);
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

void TRawFinderForm::fieldsEdited(std::optional<RawFinderField> field, int step) {
    const RawFormat format = rawFormatNamed(FormatBox->currentText().toStdString()).value_or(RawFormat::Gray8);
    fields_.width = WidthEdit->text().toStdString();
    fields_.offset = OffsetEdit->text().toStdString();
    fields_.stride = StrideEdit->text().toStdString();
    if (step != 0 && field) rawFinderFieldStepped(fields_, *field, step, format);
    else rawFinderFieldTyped(fields_, field, format);
    showFields();
    editLayout(view_, format, fields_.width, fields_.offset, fields_.stride);
    for (QToolButton* button : Candidates) button->setChecked(false);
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
        fields_ = rawFinderFieldsOf(l);
        showFields();
    }
    LayoutLabel->setText(QString::fromStdString(view_.problem.empty() ? rawLayoutText(l) : view_.problem));
    const Bitmap preview = rawLayoutPreview(view_, l, std::max(Preview->width(), Preview->height()));
    Preview->setPicture(preview.empty() ? nullptr : &preview);
    UseButton->setEnabled(view_.problem.empty());
}

} // namespace quorvel
