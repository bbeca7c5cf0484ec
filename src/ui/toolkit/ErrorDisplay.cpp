/*
 * Turns what a handler throws into one error box shown through Dialogs. runGuarded sorts the
 * exceptions and showError builds the text, while GuardedApplication puts event delivery through
 * the same guard.
 */
#include "ui/toolkit/ErrorDisplay.h"

#include "common/error.h"

#include <QCoreApplication>

#include <new>

namespace quorvel::ui {

void showError(Dialogs& dialogs, QWidget* parent, const std::string& message, const std::string& reason) {
    std::string text = errorDisplayText(message);
    if (!reason.empty()) text += "\n" + reason;
    dialogs.message(parent, Dialogs::Icon::Error, QCoreApplication::applicationName(), QString::fromStdString(text));
}

// std::bad_alloc is itself a std::exception, so its catch has to stay ahead of the general one.
void runGuarded(Dialogs& dialogs, QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // The library's own text ("std::bad_alloc") tells a user nothing.
        showError(dialogs, parent, "Out of memory");
    } catch (const Error& e) {
        showError(dialogs, parent, e.what(), e.reason());
    } catch (const std::exception& e) {
        showError(dialogs, parent, e.what());
    } catch (...) {
        showError(dialogs, parent, std::string());
    }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // Stays false when the delivery throws, so Qt hears that the event was not handled.
    bool handled = false;
    runGuarded(dialogs_, nullptr, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace quorvel::ui
