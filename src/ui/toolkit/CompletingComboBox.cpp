#include "ui/toolkit/CompletingComboBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace quorvel::ui {

CompletingComboBox::CompletingComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(this, &QComboBox::activated, this, [this](int) { emit changed(); });
    // Edits the key rule does not take (Delete, paste, cut) change the text too.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { emit changed(); });
    lineEdit()->installEventFilter(this);
}

void CompletingComboBox::takeFocusWithTextSelected() {
    setFocus(Qt::OtherFocusReason);
    lineEdit()->selectAll();
    selectOnClick_ = true;
}

// A click that brings the focus, or the first click after the list took it,
// selects the whole text as Tab does, so a digit typed next replaces it
// instead of joining it ("16" and 2 make "24", not "162"). Later clicks place
// the caret. The click itself is kept from the field: it would move the caret,
// and a press on selected text starts a drag.
void CompletingComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason) selectOnClick_ = true;
}

void CompletingComboBox::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        selectOnClick_ = false;
    QComboBox::focusOutEvent(event);
}

bool CompletingComboBox::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress, release = event->type() == QEvent::MouseButtonRelease;
    if (watched == lineEdit() && (press || release) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (press && selectOnClick_) {
            selectOnClick_ = false;
            releaseKept_ = true;
            lineEdit()->selectAll();
            return true;
        }
        if (release && releaseKept_) {
            releaseKept_ = false;
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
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
    const int start = length > 0 ? edit->selectionStart() : edit->cursorPosition();
    return {edit->text().toStdString(), start, length, currentIndex()};
}

void CompletingComboBox::setTextState(const ComboText& state) {
    const QSignalBlocker blocker(this);
    setCurrentIndex(state.itemIndex);
    QLineEdit* edit = lineEdit();
    edit->setText(QString::fromStdString(state.text));
    if (state.selectionLength > 0)
        edit->setSelection(state.selectionStart, state.selectionLength);
    else
        edit->setCursorPosition(state.selectionStart);
}

// The keyboard delivers keys to the list itself (its line edit has the list as
// focus proxy), and QComboBox hands them on by calling the line edit's event()
// directly, past any event filter there: so the rule runs here, first.
void CompletingComboBox::keyPressEvent(QKeyEvent* event) {
    selectOnClick_ = false;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit cancelled();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        emit entered();
        return;
    }
    std::optional<ComboKeyResult> result;
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->key() == Qt::Key_Backspace && plain) {
        result = backspaceInCombo(textState());
    } else if (plain && text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7F) {
        result = typeIntoCombo(textState(), text[0].toLatin1(), items_);
    }
    if (!result) {
        QComboBox::keyPressEvent(event);
        return;
    }
    event->accept();
    setTextState(result->after);
    if (result->changeReported) emit changed();
}

} // namespace quorvel::ui
