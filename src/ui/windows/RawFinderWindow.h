// TRawFinderForm: the raw layout finder's window: the best candidates of a
// dump as thumbnails, fields to adjust the chosen layout with its preview,
// and "Use", which hands the picture to the main window. Where the finder
// cannot tell red from blue, the preview shows both readings side by side.
#pragma once

#include "app/raw_finder.h"
#include "app/rawfinder_view.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/PictureBox.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace quorvel {

class TRawFinderForm : public ui::Form {
    Q_OBJECT
public:
    TRawFinderForm();
    // Shows the window (to the front when open) for a freshly ranked dump.
    void showView(RawFinderView view);
    const RawFinderView& view() const { return view_; }

    std::array<QToolButton*, kRawFinderCandidates> Candidates;
    ui::PictureBox* Preview;
    // In the preview's place while both orders of red and blue are shown:
    // each reading's picture (a click picks it) above its format's button.
    QWidget* ReadingsPanel;
    std::array<ui::PictureBox*, 2> ReadingPreviews;
    std::array<QRadioButton*, 2> ReadingButtons;
    QWidget* ChosenReadingFrame; // in the highlight colour round the chosen reading
    QComboBox* FormatBox;
    QLineEdit* WidthEdit;
    QLineEdit* OffsetEdit;
    QLineEdit* StrideEdit;
    QLabel* LayoutLabel;
    QPushButton* UseButton;

signals:
    // "Use" clicked with a layout the dump holds.
    void used();

private:
    void candidateClicked(std::size_t index);
    void readingPicked(int side);
    void showPreview();
    // A field typed into (`step` 0) or stepped by its keys, or the format
    // chosen (no field).
    void fieldsEdited(std::optional<RawFinderField> field, int step);
    void showFields();
    // Puts the chosen layout into the fields (not while they are being typed in).
    void showChosen(bool fields);

    RawFinderView view_;
    RawFinderFields fields_;
};

} // namespace quorvel
