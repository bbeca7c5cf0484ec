// Tools > "Open C array...": a header's array drawn back into a picture in a
// window of its own, driven as a user drives it, and "Use".
#include "WindowFixture.h"

#include "ui/windows/CArrayWindow.h"
#include "support/bmp_builder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace quorvel;

// QTest runs the private slots as tests. QObject has to be the first base class, as moc requires.
class CArrayTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private:
    // Writes the text to a file and opens it through the menu. The answer is queued before the
    // trigger because the fake dialog replies at once, and an empty queue means cancel. Failures
    // end the program through qFatal, since QVERIFY returns without a value and this helper must
    // return a window.
    TCArrayForm& openArray(const QString& text, const QString& name) {
        const QString path = file(name);
        const QByteArray bytes = text.toUtf8();
        test::writeFile(path.toStdString(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        dialogs->fileAnswers.push_back(path);
        form().OpenCarray1->trigger();
        TCArrayForm* w = form().cArrayWindow();
        if (!w) qFatal("no C array window");
        if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
        return *w;
    }

private slots:
    void initTestCase() { setUpApplication(); }
    // Runs before each test, so no window, message or file carries over from the one before.
    void init() { setUpWindows(); }
    void cleanup() { tearDownWindows(); }

    void theItemComesLastInTools() {
        const QList<QAction*> items = form().Tools1->actions();
        QCOMPARE(items.back(), form().OpenCarray1);
        QCOMPARE(items.back()->text(), QString("Open &C array..."));
    }

    void aHeadersArrayIsDrawnAndUsed() {
        // 9 x 2 in mono-msb: (0, 0) and (8, 1) lit.
        TCArrayForm& w = openArray("#define LOGO_WIDTH 9\n#define LOGO_HEIGHT 2\n"
                                   "const uint8_t logo[] PROGMEM = {0x80, 0x00, 0x00, 0x80};\n",
                                   "logo.h");
        // A row of 9 pixels takes two bytes, so 9 x 2 needs exactly the four given. Pixel (8, 1)
        // is the top bit of the last byte. The width comes from the header's define.
        QCOMPARE(w.LayoutBox->currentText(), QString("mono-msb"));
        QCOMPARE(w.WidthEdit->text(), QString("9"));
        QVERIFY(w.ProblemLabel->text().isEmpty());
        QVERIFY(w.UseButton->isEnabled());
        QTest::mouseClick(w.UseButton, Qt::LeftButton);
        QVERIFY(dialogs->messages.empty());
        const Bitmap& shown = shownPixels(form().shownPicture());
        QCOMPARE(shown.width(), 9);
        QCOMPARE(shown.pixel(0, 0), rgb(255, 255, 255));
        QCOMPARE(shown.pixel(1, 0), rgb(0, 0, 0));
        QCOMPARE(shown.pixel(8, 1), rgb(255, 255, 255));
        QCOMPARE(form().statusText(), file("logo.h"));
        // Using the array counts as loading a picture, so the edit menu must be available.
        QVERIFY(form().Edit1->menuAction()->isEnabled());
    }

    void aBareTableTakesItsSizeAndLayoutFromTheKeyboard() {
        // Six values and no declaration around them: 3 x 2 pixels at one byte each.
        TCArrayForm& w = openArray("0x0, 0x5, 0xC8, 0x80, 0xFF, 0x10, ", "picture_table.c");
        // No size defined: the width takes the keys first.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.WidthEdit));
        QVERIFY(!w.UseButton->isEnabled());
        QTest::keyClicks(QApplication::focusWidget(), "3");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "2");
        // mono-msb of 3 x 2 takes 2 bytes, not 6: the problem says so.
        QVERIFY2(w.ProblemLabel->text().contains("6 bytes"), qPrintable(w.ProblemLabel->text()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.LayoutBox));
        // These two keys depend on the order of the list, with hex directly before bin; a layout
        // added at the end would break them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End); // bin, the last
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);  // hex
        QCOMPARE(w.LayoutBox->currentText(), QString("hex"));
        QVERIFY(w.ProblemLabel->text().isEmpty());
        QTest::mouseClick(w.UseButton, Qt::LeftButton);
        // The third value, 0xC8, is 200 and lands at (2, 0).
        QCOMPARE(shownPixels(form().shownPicture()).pixel(2, 0), grayColour(200));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void aFileWithoutValuesIsReportedNamingIt() {
        const QString path = file("empty.h");
        // The file holds a comment and no numbers. openArray is not used here because it would
        // abort when no window appears.
        test::writeFile(path.toStdString(), std::vector<std::uint8_t>{'/', '/', ' ', 'x', '\n'});
        dialogs->fileAnswers.push_back(path);
        form().OpenCarray1->trigger();
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QVERIFY2(dialogs->messages[0].text.contains("empty.h"), qPrintable(dialogs->messages[0].text));
        // The window may be missing or merely hidden; both are accepted.
        QVERIFY(!form().cArrayWindow() || !form().cArrayWindow()->isVisible());
    }
};

// Supplies main with a Qt application. The moc file is included after the class because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same source.
QTEST_MAIN(CArrayTest)
#include "c_array_test.moc"
