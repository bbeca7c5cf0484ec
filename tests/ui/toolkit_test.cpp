// Our toolkit layer: the completing list, the arrow pairs, the picture
// control, the dialog filters and the error display.
#include "FakeDialogs.h"
#include "UserInput.h"

#include "ui/windows/windows.h"
#include "common/error.h"
#include "ui/toolkit/CompletingComboBox.h"
#include "ui/toolkit/ErrorDisplay.h"
#include "ui/toolkit/PictureBox.h"
#include "ui/toolkit/SpinButton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace quorvel;

// Exercises the toolkit pieces one at a time, without building the main window. The widget tests
// send keys or mouse events and count signals with a QSignalSpy, which is attached after any
// preparation that must not be counted. The save dialog tests run the real Qt dialog: saveFile
// blocks, so their steps are queued on timers beforehand and run inside its event loop. The error
// tests use a fake that records messages. Each test builds its own objects, so the tests share no
// state beyond the application set up at the start.
class ToolkitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(); }

    void typedKeysComplete_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        // The number of signals for the whole key sequence, not for each key.
        QTest::addColumn<int>("changes");
        QTest::newRow("1 chooses 16") << "1" << "16" << 1 << 1;
        QTest::newRow("2 chooses 24") << "2" << "24" << 2 << 1;
        QTest::newRow("8 chooses 8") << "8" << "8" << 0 << 1;
        // No item begins with 9, so the index is -1, yet the typed text still counts as a change.
        QTest::newRow("9 stays") << "9" << "9" << -1 << 1;
        QTest::newRow("3 stays") << "3" << "3" << -1 << 1;
        QTest::newRow("letter stays") << "x" << "x" << -1 << 1;
        // The 1 already completes to 16 and reports it. The 6 then leaves the text at 16, so there
        // is no second report.
        QTest::newRow("16 typed whole reports once") << "16" << "16" << 1 << 1;
        // The 1 completes to 16 and is reported; the 2 turns the text into 12, which is no item,
        // so the index drops to -1 and a second change is reported.
        QTest::newRow("12 replaces the completion") << "12" << "12" << -1 << 2;
        QTest::newRow("24 typed whole reports once") << "24" << "24" << 2 << 1;
    }
    void typedKeysComplete() {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, changes);
        ui::CompletingComboBox box;
        box.setItems({"8", "16", "24"});
        box.show();
        // Attached after the items are set and the box is shown, so that just the typing is
        // counted.
        QSignalSpy spy(&box, &ui::CompletingComboBox::changed);
        test::typeInto(&box, keys);
        QCOMPARE(box.currentText(), text);
        QCOMPARE(box.currentIndex(), index);
        QCOMPARE(spy.count(), changes);
    }

    void backspaceReportsAChange() {
        ui::CompletingComboBox box;
        box.setItems({"8", "16", "24"});
        box.show();
        test::typeInto(&box, "2");
        QSignalSpy spy(&box, &ui::CompletingComboBox::changed);
        // The box holds 24 after the 2 was typed. Backspace has to leave 2 and not complete it to
        // 24 again, or the completion could not be removed.
        test::pressKey(Qt::Key_Backspace);
        QCOMPARE(box.currentText(), QString("2"));
        QCOMPARE(spy.count(), 1);
    }

    void deleteKeyReportsAChange() {
        ui::CompletingComboBox box;
        box.setItems({"8", "16", "24"});
        box.show();
        test::typeInto(&box, "9");
        // Delete removes the character after the cursor, so the cursor must first go in front of
        // the 9.
        test::pressKey(Qt::Key_Home);
        QSignalSpy spy(&box, &ui::CompletingComboBox::changed);
        test::pressKey(Qt::Key_Delete);
        QCOMPARE(box.currentText(), QString());
        QCOMPARE(spy.count(), 1);
    }

    void escapeCancelsAndLeavesTheText() {
        ui::CompletingComboBox box;
        box.setItems({"8", "16", "24"});
        box.show();
        test::typeInto(&box, "1");
        QSignalSpy changes(&box, &ui::CompletingComboBox::changed);
        QSignalSpy cancels(&box, &ui::CompletingComboBox::cancelled);
        // The 1 has completed to 16 by now. Escape reports the cancel alone and does not take the
        // completion back.
        test::pressKey(Qt::Key_Escape);
        QCOMPARE(cancels.count(), 1);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(box.currentText(), QString("16"));
    }

    void pickingFromTheListReportsAChange() {
        ui::CompletingComboBox box;
        box.setItems({"8", "16", "24"});
        QSignalSpy spy(&box, &ui::CompletingComboBox::changed);
        // Emits the signal that QComboBox sends when the user picks an item, so the popup need not
        // be opened.
        emit box.activated(2);
        QCOMPARE(spy.count(), 1);
    }

    void spinButtonClicksOnReleaseAndRepeats() {
        ui::SpinButton spin;
        spin.resize(26, 19);
        spin.show();
        QSignalSpy up(&spin, &ui::SpinButton::upClick);
        QSignalSpy down(&spin, &ui::SpinButton::downClick);
        QTest::mousePress(spin.upButton(), Qt::LeftButton);
        // Pressing alone gives no click; it comes with the release below.
        QCOMPARE(up.count(), 0);
        QTest::mouseRelease(spin.upButton(), Qt::LeftButton);
        QCOMPARE(up.count(), 1);
        QTest::mouseClick(spin.downButton(), Qt::LeftButton);
        QCOMPARE(down.count(), 1);
        // Milliseconds: the first repeat comes after 400, the following ones 100 apart.
        QCOMPARE(spin.upButton()->autoRepeatDelay(), 400);
        QCOMPARE(spin.upButton()->autoRepeatInterval(), 100);
        QVERIFY(spin.upButton()->autoRepeat());
        // Without focus of its own, an arrow leaves the keyboard in the field the user was working
        // in.
        QCOMPARE(spin.upButton()->focusPolicy(), Qt::NoFocus);
        QVERIFY(spin.upButton()->geometry().bottom() < spin.downButton()->geometry().top());
    }

    void spinButtonRepeatsWhileHeld() {
        ui::SpinButton spin;
        spin.resize(26, 19);
        spin.show();
        QSignalSpy up(&spin, &ui::SpinButton::upClick);
        QTest::mousePress(spin.upButton(), Qt::LeftButton);
        // With a delay of 400 ms and an interval of 100 ms, two clicks are due after about 500 ms;
        // the longer limit leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(up.count() >= 2, 2000);
        QTest::mouseRelease(spin.upButton(), Qt::LeftButton);
    }

    // The save dialog asks before it replaces a file: typing the name of one
    // that exists and pressing Enter brings up the question, and No keeps the
    // dialog open with nothing chosen.
    void saveDialogAsksBeforeReplacing() {
        QTemporaryDir dir;
        const QString existing = dir.filePath("old.bmp");
        // Opening for writing creates an empty file, and the temporary closes it at the end of the
        // statement.
        QFile(existing).open(QIODevice::WriteOnly);
        ui::QtDialogs dialogs;
        ui::FileDialogRequest request{"Save As", TForm1::kPictureFilter, 1, {}, "jpg"};
        QString question;
        // saveFile further down does not return until the dialog closes, so these steps are queued
        // first and run in the dialog's own event loop. The captured locals stay alive because the
        // test is still inside that call.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            test::typeInto(name, existing);
            // Has to be queued before Enter is pressed: the key brings up the question, whose own
            // event loop then holds up the code after it.
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                question = box->text();
                box->button(QMessageBox::No)->click();
                // No leaves the dialog open, so it must be rejected or saveFile would not return.
                // The step is queued to let the question close first, and copies the dialog
                // pointer because the enclosing lambda may have ended by then.
                QTimer::singleShot(0, [&, dialog] { dialog->reject(); });
            });
            test::pressKey(Qt::Key_Return);
        });
        QVERIFY(!dialogs.saveFile(nullptr, request));
        QVERIFY2(question.contains("already exists"), qPrintable(question));
    }

    void filterExtensions() {
        // Labels and patterns alternate between the bars. The stray spaces and the semicolon must
        // not end up in the extension.
        const QString tables = "c (*.c)|*.c; |dat (*.dat) |*.dat";
        // The index counts from 1. The picture filter has four entries, so both 5 and 0 lie
        // outside it and give the fallback.
        const struct {
            QString filter;
            int index;
            QString extension;
        } cases[] = {
            {TForm1::kPictureFilter, 1, "bmp"}, {TForm1::kPictureFilter, 2, "jpg"}, {TForm1::kPictureFilter, 3, "raw"},
            {TForm1::kPictureFilter, 4, "png"}, {TForm1::kPictureFilter, 5, "fallback"}, {TForm1::kPictureFilter, 0, "fallback"},
            {tables, 2, "dat"},
            {"All files (*)|*", 1, "fallback"}, {"Pictures|*.bmp;*.jpg", 1, "bmp"}, {"Odd|*.b?p", 1, "fallback"},
        };
        // In the last cases, a lone star names no extension, a list of patterns gives its first
        // one, and a pattern with a wildcard inside the extension gives the fallback.
        for (const auto& c : cases)
            QCOMPARE(ui::filterExtension(c.filter, c.index, "fallback"), c.extension);
    }

    // A name typed without an extension gets the extension of the filter
    // chosen, the first one or one the user picks.
    void saveDialogAddsTheChosenFiltersExtension_data() {
        QTest::addColumn<int>("downs"); // Down presses in the file type list
        QTest::addColumn<QString>("saved");
        // The request ends with jpg, yet photo.bmp is expected: the chosen filter decides the
        // extension.
        QTest::newRow("Bmp, chosen at start") << 0 << "photo.bmp";
        QTest::newRow("Jpg, picked") << 1 << "photo.jpg";
        QTest::newRow("Raw, picked") << 2 << "photo.raw";
    }
    void saveDialogAddsTheChosenFiltersExtension() {
        QFETCH(int, downs);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        ui::QtDialogs dialogs;
        ui::FileDialogRequest request{"Save As", TForm1::kPictureFilter, 1, {}, "jpg"};
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            QVERIFY(types);
            dialog->activateWindow();
            // Pressed keys go to the focused widget of the active window, so the dialog must be
            // active before the list takes the focus.
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            types->setFocus(Qt::TabFocusReason); // as Tab brings it
            for (int i = 0; i < downs; ++i) test::pressKey(Qt::Key_Down);
            // The full path makes the result independent of the folder the dialog starts in.
            test::typeInto(dialog->findChild<QLineEdit*>("fileNameEdit"), dir.filePath("photo"));
            test::pressKey(Qt::Key_Return);
        });
        const std::optional<QString> chosen = dialogs.saveFile(nullptr, request);
        QVERIFY(chosen);
        QCOMPARE(*chosen, dir.filePath(saved));
        // saveFile writes the user's choice back into the request, counted from 1: two presses of
        // Down lead from Bmp to Raw, index 3.
        QCOMPARE(request.filterIndex, downs + 1);
    }

    void nameFiltersForQt() {
        // A label that already shows its pattern does not get it a second time, and the trailing
        // semicolon and spaces vanish.
        QCOMPARE(ui::qtNameFilters("Bmp (*.bmp)|*.bmp; |Jpg (*.jpg) |*.jpg; |Raw (*.raw)|*.raw"),
                 (QStringList{"Bmp (*.bmp)", "Jpg (*.jpg)", "Raw (*.raw)"}));
        QCOMPARE(ui::qtNameFilters(TForm1::kPictureFilter),
                 (QStringList{"Bmp (*.bmp)", "Jpg (*.jpg *.jpeg *.jpe *.jfif)", "Raw (*.raw)", "Png (*.png)"}));
        // This label shows no patterns, so they are appended in brackets, with spaces in place of
        // the semicolons as Qt expects.
        QCOMPARE(ui::qtNameFilters("Pictures|*.bmp;*.jpg"), (QStringList{"Pictures (*.bmp *.jpg)"}));
    }

    void errorDisplayCaptionsWithTheTitleAndAddsTheDot() {
        test::FakeDialogs dialogs;
        ui::runGuarded(dialogs, nullptr, [] { throw std::runtime_error("Bitmap image is not valid"); });
        // A thrown value that is not a std::exception has no text to show; a message with empty
        // text still appears.
        ui::runGuarded(dialogs, nullptr, [] { throw 42; });
        // Nothing is thrown, so nothing is shown. Four calls therefore give three messages, and
        // the one for bad_alloc has index 2.
        ui::runGuarded(dialogs, nullptr, [] {});
        ui::runGuarded(dialogs, nullptr, [] { throw std::bad_alloc(); });
        QCOMPARE(dialogs.messages.size(), std::size_t{3});
        QCOMPARE(dialogs.messages[2].text, QString("Out of memory."));
        QCOMPARE(dialogs.messages[0].caption, QString("Quorvel"));
        QCOMPARE(dialogs.messages[0].text, QString("Bitmap image is not valid."));
        QCOMPARE(dialogs.messages[0].icon, ui::Dialogs::Icon::Error);
        QCOMPARE(dialogs.messages[1].text, QString());
    }

    void errorDisplayPutsTheReasonOnASecondLine_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        // The dot goes after the message, not after the reason, which follows unchanged on its own
        // line.
        QTest::newRow("system reason") << "Cannot create file /x/y.bmp" << "No such file or directory"
                                       << "Cannot create file /x/y.bmp.\nNo such file or directory";
        QTest::newRow("library text") << "JPEG error #27" << "Unsupported color conversion request"
                                      << "JPEG error #27.\nUnsupported color conversion request";
        // An empty reason must not leave a line break at the end.
        QTest::newRow("no reason, one line") << "Bitmap image is not valid" << "" << "Bitmap image is not valid.";
    }
    void errorDisplayPutsTheReasonOnASecondLine() {
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        test::FakeDialogs dialogs;
        ui::runGuarded(dialogs, nullptr, [&] { throw Error(message.toStdString(), reason.toStdString()); });
        QCOMPARE(dialogs.messages.size(), std::size_t{1});
        QCOMPARE(dialogs.messages[0].text, shown);
        QCOMPARE(dialogs.messages[0].icon, ui::Dialogs::Icon::Error);
    }

    void pictureBoxNaturalModeShowsOnlyWhatFits() {
        ui::PictureBox box(ui::PictureBox::Mode::Natural);
        box.resize(256, 234);
        Bitmap big(1000, 1000);
        big.setPixel(255, 233, rgb(1, 2, 3));
        box.setPicture(&big);
        QCOMPARE(box.shownImage().size(), QSize(256, 234));
        // The last pixel that fits keeps its own colour, so the large picture is cut off from its
        // top left corner and not scaled down.
        QCOMPARE(box.shownImage().pixel(255, 233), qRgb(1, 2, 3));
        Bitmap small(10, 5);
        box.setPicture(&small);
        // A picture smaller than the control keeps its size and is not stretched.
        QCOMPARE(box.shownImage().size(), QSize(10, 5));
        box.setPicture(nullptr);
        QVERIFY(box.shownImage().isNull());
    }

    void scaledViewSamplesWithoutSmoothing() {
        Bitmap b(4, 2);
        b.setPixel(0, 0, kBlack);
        b.setPixel(2, 1, rgb(255, 0, 0));
        // Halving takes one source pixel for each 2 x 2 block. The results match the pixels at (0,
        // 0), black, and (2, 0), white; the red one at (2, 1) is passed over. Averaging would give
        // grey and pink instead.
        const QImage half = ui::toQImage(b, QRect(0, 0, 4, 2), QSize(2, 1));
        QCOMPARE(half.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(half.pixel(1, 0), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(ToolkitTest)
#include "toolkit_test.moc"
