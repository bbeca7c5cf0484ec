// Form: a top-level window of fixed client size at a given screen position,
// with its controls placed at layout coordinates inside client().
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenuBar;

namespace quorvel::ui {

class Form : public QWidget {
    Q_OBJECT
public:
    enum class Buttons { MinimizeMaximizeClose, CloseOnly };

    Form(const QString& objectName, const QString& caption, QSize clientSize, std::optional<QPoint> position,
         Buttons buttons);

    // The client area: controls are its children, placed at layout coordinates.
    QWidget* client() const { return client_; }
    // A menu bar above the client area (the client keeps its size).
    QMenuBar* createMenuBar(const QString& objectName);
    // Lets the user resize and maximize the window: the client area grows
    // from its layout size, which stays its smallest.
    void allowGrowing();
    // Escape in the window, where no control takes it (an open drop-down
    // list does), runs `close`: what the window's own Close does.
    void closeOnEscape(std::function<void()> close);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* client_;
    std::function<void()> closeOnEscape_;
};

// Sizes a label to its caption from its layout position. Where the caption
// is wider than `room` with our font (the layout's font was narrower), the
// label's font is made smaller and then narrower until it fits, so no control
// has to move.
void fitLabel(QLabel* label, int room);

// Names a control by its layout name and puts it at its layout place.
template <class Widget>
Widget* place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A label at its layout place, sized to its caption within `room` pixels:
// up to the next control on its right.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int room);

} // namespace quorvel::ui
