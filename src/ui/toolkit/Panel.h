// Panel: a plain area framed by a lowered outer and a raised inner bevel.
#pragma once

#include <QWidget>

namespace quorvel::ui {

class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel::ui
