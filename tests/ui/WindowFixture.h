// What every window test starts from: the five windows over a fresh working
// state, the fake dialogs, a temporary folder, and the helpers to drive them.
#pragma once

#include "app/working_state.h"
#include "FakeDialogs.h"
#include "UserInput.h"

#include "support/bmp_builder.h"

#include "ui/windows/windows.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace quorvel::test {

class WindowFixture {
protected:
    std::unique_ptr<FakeDialogs> dialogs;
    std::unique_ptr<WorkingState> working;
    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<QTemporaryDir> dir;

    // Call from the test's init() and cleanup().
    void setUpWindows() {
        dialogs = std::make_unique<FakeDialogs>();
        working = std::make_unique<WorkingState>();
        windows = std::make_unique<ProgramWindows>(*dialogs, *working);
        dir = std::make_unique<QTemporaryDir>();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
    }
    void tearDownWindows() {
        windows.reset();
        dir.reset();
    }

    TForm1& form() { return *windows->Form1; }
    QString file(const QString& name) const { return dir->filePath(name); }
    QByteArray contents(const QString& path) const {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // A 24-bit BMP of w x h mid-gray pixels in the temporary folder; its path.
    QString writeBmp(const QString& name, int w, int h) const {
        test::BmpLayout s;
        s.width = w;
        s.height = h;
        s.rows.assign(static_cast<std::size_t>(h), std::vector<std::uint8_t>(static_cast<std::size_t>(w) * 3, 0x80));
        test::writeFile(file(name).toStdString(), test::buildBmp(s));
        return file(name);
    }
    // Open, with the dialog answering `path`.
    void open(const QString& path) {
        dialogs->fileAnswers.push_back(path);
        form().Open1Click();
    }
    // Saves a picture of a window when QUORVEL_SCREENSHOT_DIR is set.
    static void screenshot(QWidget& w, const QString& name) {
        const QByteArray to = qgetenv("QUORVEL_SCREENSHOT_DIR");
        if (!to.isEmpty()) w.grab().save(QString::fromLocal8Bit(to) + "/" + name + ".png");
    }
};

} // namespace quorvel::test
