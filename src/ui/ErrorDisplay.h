// ErrorDisplay: the guard every handler runs in. An exception ends the
// handler and is shown in an error box captioned with the application title (the application name);
// none ever reaches Qt's event loop.
#pragma once

#include "ui/Dialogs.h"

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

} // namespace quorvel::ui
