// PictureBox: draws a picture from its top-left corner, either at its own size
// (clipped) or proportionally (scaled down to fit, never up, aspect kept).
#pragma once

#include "imaging/bitmap.h"

#include <QImage>
#include <QWidget>

namespace quorvel::ui {

// The `source` part of the picture drawn at `target` size, each target pixel
// taking the source pixel its top-left corner falls on (no smoothing).
QImage toQImage(const Bitmap& bitmap, QRect source, QSize target);

class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Natural, Proportional };
    explicit PictureBox(Mode mode, QWidget* parent = nullptr);

    // Shows `bitmap` (nullptr: nothing) at the control's current size. The view
    // is made at once, at the size drawn, so a large picture costs only what is
    // shown; the bitmap is not kept.
    void setPicture(const Bitmap* bitmap);
    const QImage& shownImage() const { return view_; }
    // A left click on the control emits clicked() (off by default: the
    // click goes on to the parent).
    void setClickable(bool clickable);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Mode mode_;
    QImage view_;
    bool clickable_ = false;
};

} // namespace quorvel::ui
