/*
 * Shares ownership of a bitmap, sizes itself to it and converts just the exposed part at each
 * paint. Widget and picture coordinates are the same, so one rectangle serves as source and as
 * place to draw.
 */
#include "ui/toolkit/PictureView.h"

#include "ui/toolkit/PictureBox.h"

#include <QPaintEvent>
#include <QPainter>

namespace quorvel::ui {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {}

void PictureView::setPicture(std::shared_ptr<const Bitmap> picture) {
    // An empty picture is stored as none, so paintEvent needs only the null test.
    picture_ = picture && !picture->empty() ? std::move(picture) : nullptr;
    resize(picture_ ? picture_->width() : 0, picture_ ? picture_->height() : 0);
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    if (!picture_) return;
    const QRect part = event->rect() & QRect(0, 0, picture_->width(), picture_->height());
    if (part.isEmpty()) return;
    QPainter painter(this);
    painter.drawImage(part.topLeft(), toQImage(*picture_, part, part.size()));
}

} // namespace quorvel::ui
