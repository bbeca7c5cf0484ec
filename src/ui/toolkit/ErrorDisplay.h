// ErrorDisplay: the guard every handler runs in. An exception ends the
// handler and is shown in an error box captioned with the application title (the application name);
// none ever reaches Qt's event loop.
#pragma once

#include "ui/toolkit/Dialogs.h"

#include <QApplication>

#include <exception>
#include <functional>

class QWidget;

namespace quorvel::ui {

// Shows the error box for `message` (with the closing "." rule), and below it
// on a line of its own the reason the system or library gave, when there is one.
void showError(Dialogs& dialogs, QWidget* parent, const std::string& message, const std::string& reason = {});

// Runs `handler`; a std::exception shows its message (running out of memory
// "Out of memory"; an Error its reason too), anything else an empty one.
void runGuarded(Dialogs& dialogs, QWidget* parent, const std::function<void()>& handler);

// The program's application: an exception that a handler let through is
// shown as runGuarded shows it, and the event loop goes on, so no window
// vanishes with its picture.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv, Dialogs& dialogs) : QApplication(argc, argv), dialogs_(dialogs) {}
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Dialogs& dialogs_;
};

} // namespace quorvel::ui
