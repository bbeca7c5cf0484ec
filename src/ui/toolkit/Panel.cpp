/*
 * Draws a frame of two one-pixel rings over a background filled from the palette, the inner ring
 * with the outer one's colours swapped.
 */
#include "ui/toolkit/Panel.h"

#include <QPainter>

namespace quorvel::ui {

// Without this a child widget shows its parent's background between the rings.
Panel::Panel(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }

namespace {

// One bevel ring inside `r`: `topLeft` on the top and left edges.
void bevel(QPainter& painter, QRect r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn second, so the bottom-left and top-right corner pixels, which both pairs of lines
    // share, take this colour.
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& p = palette();
    const QRect outer = rect();
    bevel(painter, outer, p.color(QPalette::Dark), p.color(QPalette::Light));                   // lowered
    bevel(painter, outer.adjusted(1, 1, -1, -1), p.color(QPalette::Light), p.color(QPalette::Dark)); // raised
}

} // namespace quorvel::ui
