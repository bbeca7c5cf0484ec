#include "ui/SpinButton.h"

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
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}

} // namespace quorvel::ui
