// The desktop program: start-up and the event loop.
#include "common/error.h"
#include "common/state.h"
#include "files/save.h"
#include "ui/windows.h"
#include "ui/Dialogs.h"
#include "ui/ErrorDisplay.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Without a display Qt would abort; say so plainly instead.
bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    if (!displayAvailable()) {
        std::fprintf(stderr, "Quorvel needs a graphical display, and none is set (DISPLAY and WAYLAND_DISPLAY are empty).\n"
                             "Start it from a desktop session, or under a virtual display: xvfb-run quorvel\n");
        return 1;
    }
    quorvel::setUpSaveSignals();
    QApplication application(argc, argv);
    quorvel::setUpApplication();
    quorvel::ui::QtDialogs dialogs;
    try {
        quorvel::WorkingState working;
        quorvel::ProgramWindows windows(dialogs, working);
        windows.Form1->show();
        // For the start-up benchmark: once the first window has been shown
        // and its first events handled, say how long it took and end.
        if (std::getenv("QUORVEL_REPORT_STARTUP")) {
            QTimer::singleShot(0, [&] {
                const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
                std::fprintf(stderr, "first window shown after %.1f ms\n", ms.count());
                application.quit();
            });
        }
        application.exec();
    } catch (const std::exception& e) {
        quorvel::ui::showError(dialogs, nullptr, e.what());
    } catch (...) {
        quorvel::ui::showError(dialogs, nullptr, std::string());
    }
    return 0;
}
