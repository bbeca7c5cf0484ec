// The program's application: an exception a handler lets through reaches
// the error box, and the event loop goes on.
#include "FakeDialogs.h"

#include "ui/toolkit/ErrorDisplay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <new>
#include <stdexcept>

namespace {

// Throws from its event handler, as a slot that lets an error through would.
class Throwing : public QObject {
public:
    // Counts the User events and so picks what each one throws; the order of the error boxes
    // follows from it.
    int handled = 0;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        // Counted before the throw, since no User event gets past it.
        ++handled;
        if (handled == 1) throw std::runtime_error("the handler gave up");
        if (handled == 2) throw std::bad_alloc();
        // An int does not derive from std::exception, so there is no what() to take a text from.
        throw 7;
    }
};

int failures = 0;
// Records a failure and goes on, so one run reports each check that fails.
void expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

} // namespace

int main(int argc, char** argv) {
    quorvel::test::FakeDialogs dialogs;
    quorvel::ui::GuardedApplication application(argc, argv, dialogs);
    Throwing target;
    // The events wait in the queue, which owns them, until exec() delivers them.
    for (int i = 0; i < 3; ++i) QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    bool loopWentOn = false;
    // This is also the way out of exec(), which would otherwise not return.
    QTimer::singleShot(0, [&] {
        loopWentOn = true;
        QCoreApplication::quit();
    });
    application.exec();
    expect(target.handled == 3, "every event was handled");
    expect(loopWentOn, "the event loop went on after the errors");
    expect(dialogs.messages.size() == 3, "three error boxes");
    // Guards the indexing below when a box is missing.
    if (dialogs.messages.size() == 3) {
        expect(dialogs.messages[0].text == "the handler gave up.", "the message, with its closing dot");
        expect(dialogs.messages[1].text == "Out of memory.", "running out of memory");
        expect(dialogs.messages[2].text.isEmpty(), "an error of no class: the empty text");
        expect(dialogs.messages[0].icon == quorvel::ui::Dialogs::Icon::Error, "an error box");
    }
    std::printf("%s\n", failures ? "FAILED" : "passed");
    // The exit status tells the test runner the result.
    return failures ? 1 : 0;
}
