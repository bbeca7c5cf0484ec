/*
 * Builds a top-level window around a client widget of fixed size, held by a layout without
 * margins, so that the window takes its size from the client and a menu bar adds to the height.
 * allowGrowing later turns the fixed size into a minimum. The label functions work the other way
 * round, fitting the text to the room it has.
 */
#include "ui/toolkit/Form.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace quorvel::ui {

Form::Form(const QString& objectName, const QString& caption, QSize clientSize, std::optional<QPoint> position,
           Buttons buttons)
    : QWidget(nullptr, Qt::Window), client_(new QWidget(this)) {
    setObjectName(objectName);
    setWindowTitle(caption);
    // A close box alone is a dialog's frame to window managers; with no parent it stays independent.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (buttons == Buttons::MinimizeMaximizeClose)
        flags |= Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
    else
        flags |= Qt::Dialog;
    setWindowFlags(flags);
    client_->setObjectName(objectName + "Client");
    client_->setFixedSize(clientSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(client_);
    if (position) move(*position);
}

void Form::allowGrowing() {
    client_->setMinimumSize(client_->size());
    client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Freeing the client alone is not enough: SetFixedSize would still tie the window to the
    // layout's size hint.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
}

QMenuBar* Form::createMenuBar(const QString& objectName) {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(objectName);
    layout()->setMenuBar(bar);
    return bar;
}

void Form::closeOnEscape(std::function<void()> close) { closeOnEscape_ = std::move(close); }

void Form::keyPressEvent(QKeyEvent* event) {
    if (closeOnEscape_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        closeOnEscape_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void fitLabel(QLabel* label, int room) {
    QFont font = label->font();
    const auto fits = [&] { return QFontMetrics(font).horizontalAdvance(label->text()) <= room; };
    // Tries one pixel less at a time, measuring again after each step: 13 goes to 12, 11, 10 and
    // stops at 9. A font set in points reports a pixel size of -1 and goes straight to the
    // narrowing below.
    for (int size = font.pixelSize(); !fits() && size > 9; --size) font.setPixelSize(size - 1);
    // From 95 down to 70 percent width; a caption still too wide then keeps 70 and runs past the
    // room.
    for (int stretch = 95; !fits() && stretch >= 70; stretch -= 5) font.setStretch(stretch);
    label->setFont(font);
    const QPoint at = label->pos();
    label->adjustSize();
    label->move(at);
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int room) {
    // The width of 0 is provisional: adjustSize() in fitLabel gives the label its real size.
    QLabel* label = place(new QLabel(text, parent), name, left, top, 0, 13);
    fitLabel(label, room);
    return label;
}

} // namespace quorvel::ui
