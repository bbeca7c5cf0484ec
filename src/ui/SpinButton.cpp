/*
 * Combines two auto-repeating arrow buttons into one control and turns their clicks into the
 * upClick and downClick signals, leaving the meaning of a step to whoever connects to them.
 * stepWithKeys adds a second source for the same signals, an event filter on a text box that emits
 * them for arrow and page keys.
 */
#include "ui/SpinButton.h"

#include <QKeyEvent>
#include <QToolButton>

namespace quorvel::ui {

namespace {
QToolButton* makeArrow(QWidget* parent, Qt::ArrowType arrow, const QString& name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    b->setAutoRepeat(true);
    b->setAutoRepeatDelay(SpinButton::kRepeatDelayMs);
    b->setAutoRepeatInterval(SpinButton::kRepeatIntervalMs);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(7, 4));
    return b;
}
} // namespace

SpinButton::SpinButton(QWidget* parent)
    : QWidget(parent), up_(makeArrow(this, Qt::UpArrow, "Up")), down_(makeArrow(this, Qt::DownArrow, "Down")) {
    setFocusPolicy(Qt::NoFocus);
    // clicked() comes on release, and again at each auto-repeat while held.
    connect(up_, &QToolButton::clicked, this, &SpinButton::upClick);
    connect(down_, &QToolButton::clicked, this, &SpinButton::downClick);
}

void SpinButton::resizeEvent(QResizeEvent*) {
    // The lower arrow takes the odd pixel: a height of 19 gives 9 above and 10 below, leaving no
    // row uncovered.
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}

namespace {

class StepKeys : public QObject {
public:
    StepKeys(QWidget* edit, SpinButton* byOne, SpinButton* byTen) : QObject(edit), byOne_(byOne), byTen_(byTen) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad arrows carry KeypadModifier and still step; with Shift, Ctrl or Alt held the key
        // goes on to the edit box.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        switch (key->key()) {
        case Qt::Key_Up: emit byOne_->upClick(); return true;
        case Qt::Key_Down: emit byOne_->downClick(); return true;
        case Qt::Key_PageUp: emit byTen_->upClick(); return true;
        case Qt::Key_PageDown: emit byTen_->downClick(); return true;
        default: return false;
        }
    }

private:
    SpinButton* byOne_;
    SpinButton* byTen_;
};

} // namespace

void stepWithKeys(QWidget* edit, SpinButton* byOne, SpinButton* byTen) {
    // The edit box owns the filter as its parent. The spin buttons are only pointed to, so they
    // must live as long as the box can receive keys.
    edit->installEventFilter(new StepKeys(edit, byOne, byTen));
}

} // namespace quorvel::ui
