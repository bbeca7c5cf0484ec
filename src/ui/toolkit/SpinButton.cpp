/*
 * Pairs an up and a down arrow that report clicks as upClick and downClick, and lets an edit box
 * give the same steps from its keys. An event filter on the edit turns the arrow keys into steps
 * of 1 and the page keys into steps of 10; the overload for two SpinButtons passes these on as
 * their click signals, so keys and mouse reach the same handlers.
 */
#include "ui/toolkit/SpinButton.h"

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
    // Clicking an arrow leaves the keyboard focus in the edit box.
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
    // An odd height gives the spare pixel to the lower arrow: 17 becomes 8 and 9.
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}

namespace {

class StepKeys : public QObject {
public:
    // As its child, the filter is deleted together with the edit.
    StepKeys(QWidget* edit, std::function<void(int)> step) : QObject(edit), step_(std::move(step)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad arrows carry KeypadModifier and still count. With Shift, Ctrl or Alt held, false
        // lets the edit handle the key itself.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        switch (key->key()) {
        case Qt::Key_Up: step_(1); return true;
        case Qt::Key_Down: step_(-1); return true;
        case Qt::Key_PageUp: step_(10); return true;
        case Qt::Key_PageDown: step_(-10); return true;
        default: return false;
        }
    }

private:
    std::function<void(int)> step_;
};

} // namespace

void stepWithKeys(QWidget* edit, std::function<void(int)> step) {
    edit->installEventFilter(new StepKeys(edit, std::move(step)));
}

void stepWithKeys(QWidget* edit, SpinButton* byOne, SpinButton* byTen) {
    stepWithKeys(edit, [byOne, byTen](int by) {
        // StepKeys sends only 1, -1, 10 and -10, so whatever is not a single step belongs to
        // byTen. Both pointers are kept, so the buttons must live as long as the edit takes keys.
        SpinButton* pair = by == 1 || by == -1 ? byOne : byTen;
        if (by > 0) emit pair->upClick();
        else emit pair->downClick();
    });
}

} // namespace quorvel::ui
