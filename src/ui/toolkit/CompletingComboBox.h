// CompletingComboBox: an editable drop-down list whose typed characters first
// complete to the first item they begin, reporting changed() for each change.
#pragma once

#include "app/completion.h"

#include <QComboBox>

namespace quorvel::ui {

class CompletingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CompletingComboBox(QWidget* parent = nullptr);
    void setItems(const QStringList& items);

    ComboText textState() const;
    void setTextState(const ComboText& state);
    // Takes the keyboard focus (at once, or when its window is next active)
    // with the whole text selected, so that a typed character completes afresh.
    void takeFocusWithTextSelected();

signals:
    // A pick from the list, or an edit of the text field.
    void changed();
    // Escape pressed in the field while its list is closed.
    void cancelled();
    // Enter or keypad Enter pressed in the field while its list is closed:
    // the text shown is taken, also when it is the item already chosen.
    void entered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::string> items_;
    bool selectOnClick_ = false; // the next click selects the whole text
    bool releaseKept_ = false;   // the release of that click, kept from the field too
};

} // namespace quorvel::ui
