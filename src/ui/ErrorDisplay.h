// ErrorDisplay: the guard every handler runs in. An exception ends the
// handler and is shown in an error box captioned with the application title (the application name);
// none ever reaches Qt's event loop.
#pragma once

#include "ui/Dialogs.h"

#include <exception>
#include <functional>

class QWidget;

namespace quorvel::ui {

// Shows the error box for `message` (with the closing "." rule).
void showError(Dialogs& dialogs, QWidget* parent, const std::string& message);

// Runs `handler`; a std::exception shows its message (running out of memory
// "Out of memory"), anything else an empty one.
void runGuarded(Dialogs& dialogs, QWidget* parent, const std::function<void()>& handler);

} // namespace quorvel::ui
