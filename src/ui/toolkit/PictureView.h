// PictureView: a picture at natural size in a control that takes the
// picture's size, for a scroll area to move. It keeps the picture and draws
// only the part being painted, so a very large one scrolls smoothly.
#pragma once

#include "imaging/bitmap.h"

#include <QWidget>

#include <memory>

namespace quorvel::ui {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // The control takes the picture's size; nullptr or an empty picture
    // leaves it 0 x 0. Until the first call it keeps its layout size.
    void setPicture(std::shared_ptr<const Bitmap> picture);
    const Bitmap* picture() const { return picture_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const Bitmap> picture_;
};

} // namespace quorvel::ui
