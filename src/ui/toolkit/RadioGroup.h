// RadioGroup: a captioned frame of radio items in one column, read by index.
#pragma once

#include <QGroupBox>
#include <QStringList>

#include <vector>

#include <QRadioButton>

namespace quorvel::ui {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    // The chosen item, or -1 when none is.
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* item(int index) const { return items_[static_cast<std::size_t>(index)]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QRadioButton*> items_;
};

} // namespace quorvel::ui
