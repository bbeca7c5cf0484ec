/*
 * Creates one radio button per text, in a column whose bands are laid out again on each resize.
 * The vector's order is the item index used for reading, setting and placing.
 */
#include "ui/toolkit/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace quorvel::ui {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent) : QGroupBox(caption, parent) {
    auto* group = new QButtonGroup(this);
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        // The group's id equals the item's index, because the button joins the vector only
        // afterwards.
        group->addButton(button, static_cast<int>(items_.size()));
        items_.push_back(button);
    }
}

int RadioGroup::itemIndex() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void RadioGroup::setItemIndex(int index) {
    // An index out of range, -1 included, leaves the present choice as it is.
    if (index >= 0 && static_cast<std::size_t>(index) < items_.size()) items_[static_cast<std::size_t>(index)]->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // Items share the height below the caption evenly, one band each.
    if (items_.empty()) return;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect inside = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const int count = static_cast<int>(items_.size());
    // With 60 pixels inside, 3 items and a 16-pixel hint, each band is 20 high and the buttons sit
    // 2 pixels into it, at 2, 22 and 42.
    const int each = std::max(1, inside.height() / count);
    const int itemHeight = std::min(each, items_[0]->sizeHint().height());
    for (int i = 0; i < count; ++i)
        items_[static_cast<std::size_t>(i)]->setGeometry(inside.left() + 4, inside.top() + i * each + (each - itemHeight) / 2,
                                                         inside.width() - 6, itemHeight);
}

} // namespace quorvel::ui
