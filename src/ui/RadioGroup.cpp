/*
 * Builds a captioned box of mutually exclusive radio buttons, addressed by their position in
 * items_, and places them by hand on each resize.
 */
#include "ui/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace quorvel::ui {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent) : QGroupBox(caption, parent) {
    auto* group = new QButtonGroup(this);
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        group->addButton(button, static_cast<int>(items_.size()));
        items_.push_back(button);
    }
}

int RadioGroup::itemIndex() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->isChecked()) return static_cast<int>(i);
    // No button is checked until the user or setItemIndex() picks one.
    return -1;
}

void RadioGroup::setItemIndex(int index) {
    // An index out of range, -1 included, leaves the current choice as it is.
    if (index >= 0 && static_cast<std::size_t>(index) < items_.size()) items_[static_cast<std::size_t>(index)]->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // Items share the height below the caption evenly, as the layout's did.
    if (items_.empty()) return;
    const int top = fontMetrics().height() + 2;
    // With height 80, top 16 and 3 items, each gets (80 - 16 - 4) / 3 = 20 pixels, of which the
    // button fills 17. The minimum of 1 holds when the box is too low.
    const int each = std::max(1, (height() - top - 4) / static_cast<int>(items_.size()));
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->setGeometry(8, top + static_cast<int>(i) * each, width() - 12, std::min(each, 17));
}

} // namespace quorvel::ui
