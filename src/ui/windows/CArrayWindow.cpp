// TCArrayForm: the "Open C array..." window.
#include "ui/windows/CArrayWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvel {

using ui::place;

// The handlers connected here share one pattern: a cArray function puts the change into view_,
// then showPicture brings the result to the screen.
TCArrayForm::TCArrayForm() : Form("CArrayForm", "Open C array", QSize(640, 360), std::nullopt, Buttons::MinimizeMaximizeClose) {
    QWidget* c = client();
    ui::addLabel(c, "ArrayLabel", "&Array:", 8, 12, 60);
    ArrayBox = place(new QComboBox(c), "ArrayBox", 76, 8, 200, 22);
    ui::addLabel(c, "LayoutLabel", "&Layout:", 8, 42, 60);
    LayoutBox = place(new QComboBox(c), "LayoutBox", 76, 38, 200, 22);
    // Layouts are passed on by their text, not their index, so view_.layout has to be one of these
    // names for showView to select it.
    for (const std::string& name : cArrayLayoutNames()) LayoutBox->addItem(QString::fromStdString(name));
    ui::addLabel(c, "WidthLabel", "&Width:", 8, 72, 60);
    WidthEdit = place(new QLineEdit(c), "WidthEdit", 76, 68, 70, 21);
    ui::addLabel(c, "HeightLabel", "&Height:", 8, 102, 60);
    HeightEdit = place(new QLineEdit(c), "HeightEdit", 76, 98, 70, 21);
    SwapBox = place(new QCheckBox("&Swapped bytes (rgb565)", c), "SwapBox", 8, 128, 268, 22);
    ProblemLabel = place(new QLabel(c), "ProblemLabel", 8, 158, 268, 150);
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    UseButton = place(new QPushButton("&Use", c), "UseButton", 8, 326, 80, 26);
    auto* close = place(new QPushButton("Close", c), "CloseButton", 96, 326, 80, 26);
    Preview = place(new ui::PictureBox(ui::PictureBox::Mode::Proportional, c), "Preview", 288, 8, 344, 344);
    // A buddy takes the focus when its label's Alt key is pressed. The labels were not kept in
    // variables, so they are found again by object name.
    for (QLabel* label : findChildren<QLabel*>()) {
        const QString name = label->objectName();
        if (name == "ArrayLabel") label->setBuddy(ArrayBox);
        if (name == "LayoutLabel") label->setBuddy(LayoutBox);
        if (name == "WidthLabel") label->setBuddy(WidthEdit);
        if (name == "HeightLabel") label->setBuddy(HeightEdit);
    }

    // activated comes only from the user's choice, so filling the box in showView does not run
    // this. The size fields are rewritten because view_ may hold another size for the chosen
    // array.
    connect(ArrayBox, &QComboBox::activated, this, [this](int index) {
        cArrayChosen(view_, static_cast<std::size_t>(index));
        WidthEdit->setText(QString::fromStdString(view_.width));
        HeightEdit->setText(QString::fromStdString(view_.height));
        showPicture();
    });
    connect(LayoutBox, &QComboBox::activated, this, [this] {
        cArrayLayoutChosen(view_, LayoutBox->currentText().toStdString());
        showPicture();
    });
    // textEdited is not emitted by setText, so sizes written by the program do not come back as
    // typed ones.
    for (QLineEdit* edit : {WidthEdit, HeightEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            cArraySizeTyped(view_, WidthEdit->text().toStdString(), HeightEdit->text().toStdString());
            showPicture();
        });
    // Unlike the signals above, toggled also follows setChecked in showView; view_ already holds
    // that same value by then.
    connect(SwapBox, &QCheckBox::toggled, this, [this](bool on) {
        cArraySwapToggled(view_, on);
        showPicture();
    });
    // The signal carries nothing: a receiver gets the picture through view().
    connect(UseButton, &QPushButton::clicked, this, [this] {
        if (view_.problem.empty()) emit used();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape([this] { this->close(); });
}

// view_ is replaced before any control is filled, because the swap box's handler may run during
// the filling and works on view_.
void TCArrayForm::showView(CArrayView view) {
    view_ = std::move(view);
    setWindowTitle("Open C array - " + QString::fromStdString(view_.path));
    ArrayBox->clear();
    for (const CArray& a : view_.arrays) ArrayBox->addItem(QString::fromStdString(a.name.empty() ? "(values)" : a.name));
    ArrayBox->setCurrentIndex(static_cast<int>(view_.chosen));
    LayoutBox->setCurrentText(QString::fromStdString(view_.layout));
    WidthEdit->setText(QString::fromStdString(view_.width));
    HeightEdit->setText(QString::fromStdString(view_.height));
    SwapBox->setChecked(view_.swapBytes);
    showPicture();
    // show() alone would leave a window that is already open behind the others.
    show();
    raise();
    activateWindow();
    // The size is what is most often still to give.
    (view_.width.empty() ? WidthEdit : static_cast<QWidget*>(LayoutBox))->setFocus();
}

void TCArrayForm::showPicture() {
    ProblemLabel->setText(QString::fromStdString(view_.problem));
    // An empty picture is passed as null, never as a pointer to an empty one.
    Preview->setPicture(view_.picture.empty() ? nullptr : &view_.picture);
    UseButton->setEnabled(view_.problem.empty());
}

} // namespace quorvel
