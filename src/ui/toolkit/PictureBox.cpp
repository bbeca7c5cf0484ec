/*
 * Converts a Bitmap to a QImage once, when the picture is set, and paints from that copy
 * afterwards. The mode decides which part is converted and at what size. With clicks turned on, a
 * left press is accepted so that its release comes here too, and the release decides whether it
 * was a click.
 */
#include "ui/toolkit/PictureBox.h"

#include "imaging/fit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

namespace quorvel::ui {

QImage toQImage(const Bitmap& bitmap, QRect source, QSize target) {
    QImage image(target, QImage::Format_RGB32);
    // Past this line neither division below can be by zero.
    if (target.isEmpty() || source.isEmpty()) return image;
    // 64 bits, since a row or column number times the source size can exceed an int.
    const std::int64_t w = source.width();
    const std::int64_t h = source.height();
    for (int y = 0; y < target.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Integer division rounds down: 10 source rows on 3 target rows take rows 0, 3 and 6, so
        // the last row stays inside the source.
        const int sy = source.y() + static_cast<int>(y * h / target.height());
        for (int x = 0; x < target.width(); ++x) {
            const Colour c = bitmap.pixel(source.x() + static_cast<int>(x * w / target.width()), sy);
            line[x] = qRgb(red(c), green(c), blue(c));
        }
    }
    return image;
}

PictureBox::PictureBox(Mode mode, QWidget* parent) : QWidget(parent), mode_(mode) {}

void PictureBox::setPicture(const Bitmap* bitmap) {
    if (!bitmap || bitmap->empty()) {
        view_ = QImage();
    } else if (mode_ == Mode::Proportional) {
        // Uses the size the control has now; after a resize the view stays as it is until
        // setPicture is called again.
        const Size fitted = fitSize({bitmap->width(), bitmap->height()}, {width(), height()});
        view_ = toQImage(*bitmap, QRect(0, 0, bitmap->width(), bitmap->height()), QSize(fitted.width, fitted.height));
    } else {
        // Only the part the control can show is converted, at its own size.
        const QSize visible(std::min(bitmap->width(), width()), std::min(bitmap->height(), height()));
        view_ = toQImage(*bitmap, QRect(QPoint(0, 0), visible), visible);
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    if (view_.isNull()) return;
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.drawImage(0, 0, view_);
}

void PictureBox::setClickable(bool clickable) {
    clickable_ = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (clickable_ && event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
}

// A press let go outside the control is no click, as on a button.
void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    if (clickable_ && event->button() == Qt::LeftButton) {
        event->accept();
        // The press grabbed the mouse, so a release outside the control arrives here as well.
        if (rect().contains(event->position().toPoint())) emit clicked();
    } else {
        QWidget::mouseReleaseEvent(event);
    }
}

} // namespace quorvel::ui
