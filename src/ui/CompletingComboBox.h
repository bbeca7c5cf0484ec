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

signals:
    // A pick from the list, or an edit of the text field.
    void changed();
    // Escape pressed in the field while its list is closed.
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<std::string> items_;
};

} // namespace quorvel::ui
