/*
 * Hands Backspace and printable ASCII typed in the line edit to the completion functions as a
 * ComboText snapshot, then writes the returned state back. Other keys stay with Qt, whose edits
 * still report changed() through textEdited.
 */
#include "ui/CompletingComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace quorvel::ui {

CompletingComboBox::CompletingComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // setEditable() installs Qt's own completer, which would compete with typeIntoCombo().
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int) { emit changed(); });
    // Edits the key filter does not take (Delete, paste, cut) change the text too.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { emit changed(); });
}

void CompletingComboBox::setItems(const QStringList& items) {
    clear();
    addItems(items);
    items_.clear();
    for (const QString& item : items) items_.push_back(item.toStdString());
    setTextState({});
}

ComboText CompletingComboBox::textState() const {
    const QLineEdit* edit = lineEdit();
    const int length = static_cast<int>(edit->selectedText().size());
    // Qt gives a selectionStart of -1 without a selection, so the cursor stands in: at the end of
    // "abc" this yields start 3, length 0.
    const int start = length > 0 ? edit->selectionStart() : edit->cursorPosition();
    return {edit->text().toStdString(), start, length, currentIndex()};
}

void CompletingComboBox::setTextState(const ComboText& state) {
    const QSignalBlocker blocker(this);
    // The index goes first because setting it overwrites the edit text; setText() then moves the
    // cursor, so the selection comes last. The blocker keeps this box's own signals silent
    // meanwhile.
    setCurrentIndex(state.itemIndex);
    QLineEdit* edit = lineEdit();
    edit->setText(QString::fromStdString(state.text));
    if (state.selectionLength > 0)
        edit->setSelection(state.selectionStart, state.selectionLength);
    else
        edit->setCursorPosition(state.selectionStart);
}

bool CompletingComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineEdit() || event->type() != QEvent::KeyPress) return QComboBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    std::optional<ComboKeyResult> result;
    if (key->key() == Qt::Key_Backspace) {
        result = backspaceInCombo(textState());
    } else if (key->text().size() == 1 && key->text()[0].unicode() >= 0x20 && key->text()[0].unicode() < 0x7F) {
        result = typeIntoCombo(textState(), key->text()[0].toLatin1(), items_);
    }
    if (!result) return QComboBox::eventFilter(watched, event);
    // The new state is in place before changed(), so slots read the updated text; returning true
    // keeps the line edit from applying the key again.
    setTextState(result->after);
    if (result->changeReported) emit changed();
    return true;
}

} // namespace quorvel::ui
