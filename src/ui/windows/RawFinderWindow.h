// TRawFinderForm: the raw layout finder's window: the best candidates of a
// dump as thumbnails, fields to adjust the chosen layout with its preview,
// and "Use", which hands the picture to the main window.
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
