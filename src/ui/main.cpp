// The desktop program: start-up and the event loop.
#include "app/program_arguments.h"
#include "common/error.h"
#include "app/working_state.h"
#include "files/save.h"
#include "ui/windows/windows.h"
#include "ui/toolkit/Dialogs.h"
#include "ui/toolkit/ErrorDisplay.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

// Without a display Qt would abort; say so plainly instead.
bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::vector<std::string> argumentsOf(int argc, char** argv) { return {argv + 1, argv + argc}; }

} // namespace

int main(int argc, char** argv) {
    using quorvel::ProgramArguments;
    const auto started = std::chrono::steady_clock::now();
    // --help and --version answer before any display is needed.
    const ProgramArguments early = quorvel::parseProgramArguments(argumentsOf(argc, argv));
    if (early.action == ProgramArguments::Action::Help || early.action == ProgramArguments::Action::Version) {
        std::fputs((early.action == ProgramArguments::Action::Help ? quorvel::programHelpText()
                                                                   : quorvel::programVersionText())
                       .c_str(),
                   stdout);
        return 0;
    }
    if (!displayAvailable() && !quorvel::platformNamed(argumentsOf(argc, argv))) {
        std::fprintf(stderr, "Quorvel needs a graphical display, and none is set (DISPLAY and WAYLAND_DISPLAY are empty).\n"
                             "Start it from a desktop session, or under a virtual display: xvfb-run quorvel\n");
        return 1;
    }
    quorvel::setUpSaveSignals();
    quorvel::ui::QtDialogs dialogs;
    quorvel::ui::GuardedApplication application(argc, argv, dialogs);
    // Qt has taken its own options out of argv by now.
    const ProgramArguments arguments = quorvel::parseProgramArguments(argumentsOf(argc, argv));
    if (arguments.action == ProgramArguments::Action::UsageError) {
        std::fprintf(stderr, "quorvel: %s\nTry 'quorvel --help'.\n", arguments.problem.c_str());
        return 2;
    }
    quorvel::setUpApplication();
    try {
        quorvel::WorkingState working;
        quorvel::ProgramWindows windows(dialogs, working);
        windows.Form1->show();
        // Once the window is on screen, as a file chosen in Open would be.
        QTimer::singleShot(0, windows.Form1.get(), [&] { windows.Form1->openFilesGivenAtStart(arguments.files); });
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
