// Input as a user gives it: a click into a control, then keys where the
// keyboard delivers them (the application's focus widget), never straight
// into a control's inner widgets.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace quorvel::test {

// Brings the control's window to the front and clicks into the control; fails
// the test when the click leaves no focus widget in that window.
inline QWidget* clickInto(QWidget* control) {
    QWidget* window = control->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) qFatal("%s did not become active", qPrintable(window->objectName()));
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window) qFatal("a click into %s left no focus there", qPrintable(control->objectName()));
    return focus;
}

// The widget the keyboard delivers to now.
inline QWidget* focusWidget() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) qFatal("no widget has the keyboard focus");
    return focus;
}

// Each key goes where the keyboard delivers it at that moment: a key that
// hides the control sends the next one to whatever has the focus then.
inline void typeInto(QWidget* control, const QString& keys) {
    clickInto(control);
    for (const QChar key : keys) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!target) qFatal("no window takes the keys");
        QTest::keyClicks(target, QString(key));
    }
}

inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focusWidget(), key, modifiers);
}

} // namespace quorvel::test
