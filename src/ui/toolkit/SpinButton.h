// SpinButton: an up arrow above a down arrow. A click acts on release over
// the arrow; held down it repeats after 400 ms, then every 100 ms. No focus.
#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace quorvel::ui {

class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    static constexpr int kRepeatDelayMs = 400;
    static constexpr int kRepeatIntervalMs = 100;

signals:
    void upClick();
    void downClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

// Lets the keyboard work the arrow pairs beside `edit`: Up and Down there click
// `byOne`'s arrows, Page Up and Page Down `byTen`'s, through the same signals
// (and so the same handlers) as the mouse; held keys repeat as the keyboard does.
void stepWithKeys(QWidget* edit, SpinButton* byOne, SpinButton* byTen);
// The same keys in `edit` call `step` with 1, -1, 10 and -10.
void stepWithKeys(QWidget* edit, std::function<void(int)> step);

} // namespace quorvel::ui
