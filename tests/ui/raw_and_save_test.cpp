// The raw import, the size controls, Autosize, Refresh and Save as, driven
// through the main window's controls and the fake dialogs.
#include "WindowFixture.h"

#include "app/raw_import.h"
#include "ui/windows/windows.h"
#include "files/bmp.h"
#include "files/raw.h"
#include "support/bmp_builder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace quorvel;

// Opens generated raw, BMP and PNG files in the main window, types depths and sizes as a user
// would, and checks the controls, the recorded messages, the shown picture and the saved bytes. A
// raw import follows one path: opening the file shows ComboBox1, an accepted depth reads the file
// and brings up the size controls, a size step or proposal decides whether Button1 is enabled, and
// Button1 shows the picture. A raw save waits in ComboBox2, which replaces the picture until a
// depth is accepted or Escape is pressed. Answers must be queued in dialogs->fileAnswers before
// Save as runs; with none queued the dialog counts as cancelled. QtTest runs the slots on one
// object, so init and cleanup set up and tear down the windows around each test and data row.
class RawAndSaveTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private:
    // Byte i of the file holds i modulo 256, so a test can work out the expected value of a pixel
    // from its offset. A size of 0 writes an empty file.
    QString rawFile(const QString& name, int size) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        test::writeFile(file(name).toStdString(), bytes);
        return file(name);
    }
    void typeDepth(const QString& keys) { test::typeInto(form().ComboBox1, keys); }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void clickArrow(ui::SpinButton* spin, bool up) {
        QTest::mouseClick(up ? spin->upButton() : spin->downButton(), Qt::LeftButton);
    }
    // The import and save lists are checked for the same behaviour, so the tests that cover both
    // pick the list through this flag.
    ui::CompletingComboBox* list(bool save) { return save ? form().ComboBox2 : form().ComboBox1; }
    // The main window active, as it is once a file dialog has closed.
    void activateMainWindow() {
        // Key events sent to the focus widget need an active window. A failing QVERIFY in a helper
        // returns from the helper only: the failure is recorded, but the calling test goes on.
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
    }
    // Open with a new raw file (240,000 bytes and one more for each before
    // it), or Save as with a new raw name: the depth list appears.
    void showDepthList(bool save) {
        // The counter gives each call a new name, so a save cannot be confused with the output of
        // an earlier one in the same test.
        if (save) {
            lastRawName_ = file(QString("out%1.raw").arg(rawFiles_++));
            dialogs->fileAnswers.push_back(lastRawName_);
            form().Saveas1->trigger();
        } else {
            // The size is taken before the counter moves on: the first file has 240,000 bytes and
            // the second 240,001. RawFileSize therefore tells which file was read last.
            rawFilePath_ = rawFile(QString("in%1.raw").arg(rawFiles_), 240'000 + rawFiles_);
            ++rawFiles_;
            open(rawFilePath_);
        }
        QVERIFY(list(save)->isVisible());
    }
    // Shared by the import and save branches of showDepthList, and set back to 0 by init because
    // the test object outlives each test.
    int rawFiles_ = 0;
    QString lastRawName_;
    QString rawFilePath_;
    // Reads the text in the edits, not working->settings; the two differ after an out-of-range
    // proposal.
    QString shownSize() { return form().Edit2->text() + "x" + form().Edit3->text(); }
    // Where the edit draws its first character, in its own coordinates, once painted.
    static int firstCharacterLeft(QLineEdit* edit) {
        // QLineEdit settles its horizontal scroll while painting, so the edit is rendered before
        // the caret position is asked for.
        edit->grab();
        const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect(); // centred on the caret
        const int caret = cursor.left() + cursor.width() / 2;
        // Stepping back from the caret by the width of the text before it gives the left edge of
        // the first character. With the caret at 40 and 42 pixels of text before it, the result is
        // -2: the first digit is cut off.
        return caret - edit->fontMetrics().horizontalAdvance(edit->text().left(edit->cursorPosition()));
    }

private slots:
    void initTestCase() { setUpApplication(); }
    void init() {
        setUpWindows();
        rawFiles_ = 0;
    }
    void cleanup() { tearDownWindows(); }

    // One key is enough: "1" completes to "16", and the file is read without Enter. The size
    // controls then replace the list.
    void typingOneReadsTheFileAt16Bits() {
        open(rawFile("a.raw", 240'000));
        typeDepth("1");
        QCOMPARE(form().ComboBox1->currentText(), QString("16"));
        QCOMPARE(working->settings.RawInBytesPerPixel, 2);
        QCOMPARE(working->RawFileSize, 240'000);
        QVERIFY(!form().ComboBox1->isVisible());
        QVERIFY(form().File1->menuAction()->isEnabled());
        for (QWidget* w : std::initializer_list<QWidget*>{form().Edit2, form().Edit3, form().Label1, form().Label2,
                                                          form().CSpinButton1, form().CSpinButton4, form().Button1,
                                                          form().Button2})
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(form().Button2->isEnabled());
        // Reading alone does not enable Button1, although 240,000 bytes at 2 bytes per pixel are
        // exactly 400 x 300. It waits for a size step or a proposal.
        QVERIFY(!form().Button1->isEnabled());
        QVERIFY(dialogs->messages.empty());
    }

    // A number that gives no usable depth and text that is not a number are refused differently:
    // the first message has no icon, the second has the error icon.
    void invalidDepthsShowTheirMessages_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("3") << "3" << QString(kIncorrectRawType) << int(ui::Dialogs::Icon::None);
        QTest::newRow("0") << "0" << QString(kIncorrectRawType) << int(ui::Dialogs::Icon::None);
        QTest::newRow("letter") << "a" << "'a' is not a valid integer value." << int(ui::Dialogs::Icon::Error);
    }
    void invalidDepthsShowTheirMessages() {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, icon);
        open(rawFile("b.raw", 100));
        typeDepth(keys);
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].caption, QString("Quorvel"));
        QCOMPARE(dialogs->messages[0].text, text);
        QCOMPARE(int(dialogs->messages[0].icon), icon);
        // A refusal keeps the import open: the list stays, File stays disabled and no size
        // controls appear.
        QVERIFY(form().ComboBox1->isVisible());
        QVERIFY(!form().File1->menuAction()->isEnabled());
        QVERIFY(!form().Edit2->isVisible());
    }

    // 9 bits hold one whole byte, and that is the depth expected here. 3 and 0, which hold none,
    // are refused above.
    void nineIsTakenAsOneBytePerPixel() {
        open(rawFile("c.raw", 100));
        typeDepth("9");
        QCOMPARE(working->settings.RawInBytesPerPixel, 1);
        QVERIFY(dialogs->messages.empty());
    }

    // Typing 2 then 4 reads the file once, at 24 bits: the 4 goes on to the
    // control that has the focus once the list is hidden.
    void typedDepthsReadTheFileAtThem_data() {
        // The first two rows must end alike, since "2" has already completed to "24" and read the
        // file when the "4" arrives.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("listText");
        QTest::addColumn<int>("bytesPerPixel");
        QTest::newRow("2 completes to 24") << "2" << "24" << 3;
        QTest::newRow("2 then 4") << "24" << "24" << 3;
        QTest::newRow("8") << "8" << "8" << 1;
    }
    void typedDepthsReadTheFileAtThem() {
        QFETCH(QString, keys);
        QFETCH(QString, listText);
        QFETCH(int, bytesPerPixel);
        open(rawFile("d.raw", 360'000));
        typeDepth(keys);
        QCOMPARE(form().ComboBox1->currentText(), listText);
        QCOMPARE(working->settings.RawInBytesPerPixel, bytesPerPixel);
        // The size is kept in bytes, so it is the same 360,000 for each depth.
        QCOMPARE(working->RawFileSize, 360'000);
        QVERIFY(!form().ComboBox1->isVisible());
        QVERIFY(form().File1->menuAction()->isEnabled());
        // The controls start at 400 x 300 whatever the depth: it matches 360,000 bytes at 24 bits,
        // but not at 8 bits, where the file holds 360,000 pixels.
        QCOMPARE(shownSize(), QString("400x300"));
        QVERIFY(dialogs->messages.empty());
    }

    // A file error ends the import, unlike a refused depth: File is enabled again and the size
    // controls stay hidden. The message must carry the path and the system's reason.
    void rawFileThatCannotBeReadIsReportedAndFileWorksAgain() {
        open(file("missing.raw"));
        typeDepth("8");
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].text, "Cannot open file " + file("missing.raw") + ".\nNo such file or directory");
        QVERIFY(form().File1->menuAction()->isEnabled());
        QVERIFY(!form().Edit2->isVisible());
    }

    // At 8 bits the file holds 120,000 pixels. 120,000 = 2^6 x 3 x 5^4 has 7 x 2 x 5 = 70
    // divisors, so there are 35 pairs with the width above the height. Autosize walks them from
    // the squarest, 375x320, to 120000x1.
    void autosizeWorkedExampleThroughTheWindow() {
        open(rawFile("d.raw", 120'000));
        typeDepth("8");
        // These are the pairs with a width of at most 1300, narrowest first. The next pair,
        // 1500x80, is already too wide.
        const QStringList inRange = {"375x320", "400x300", "480x250", "500x240",  "600x200",  "625x192",
                                     "750x160", "800x150", "960x125", "1000x120", "1200x100", "1250x96"};
        // Clicks 1 to 35 go through the pairs, click 36 proposes 120001x1, and click 37 starts
        // again at the first pair.
        for (int clickNumber = 1; clickNumber <= 37; ++clickNumber) {
            click(form().Button2);
            // Button1 is enabled only for proposals within range, so it goes off at click 13 and
            // comes back when the walk starts again.
            const bool fits = clickNumber <= 12 || clickNumber == 37;
            QCOMPARE(form().Button1->isEnabled(), fits);
            if (clickNumber <= 12) QCOMPARE(shownSize(), inRange[clickNumber - 1]);
            if (clickNumber == 13) QCOMPARE(shownSize(), QString("1500x80"));
            if (clickNumber == 35) QCOMPARE(shownSize(), QString("120000x1"));
            if (clickNumber == 36) QCOMPARE(shownSize(), QString("120001x1"));
            if (clickNumber == 37) QCOMPARE(shownSize(), QString("375x320"));
            // Proposals out of range reach the edits but not the settings, which keep the last
            // pair in range, 1250x96.
            if (clickNumber > 12 && clickNumber < 37) {
                QCOMPARE(working->settings.Width, 1250);
                QCOMPARE(working->settings.Height, 96);
                QVERIFY(!form().Edit1->menuAction()->isEnabled());
            }
        }
        // After an out-of-range proposal the next step rewrites the edit from the field.
        for (int i = 0; i < 12; ++i) click(form().Button2); // the 13th proposal again
        // Click 37 was the first proposal again, so 12 more clicks lead to the 13th.
        QCOMPARE(shownSize(), QString("1500x80"));
        // The step counts from the width in the settings, 1250, not from the 1500 on show, and
        // gives 1251. The height edit is not touched and still shows the proposed 80.
        clickArrow(form().CSpinButton2, true);
        QCOMPARE(shownSize(), QString("1251x80"));
    }

    // A number wider than its edit must show its start, not its end: a scrolled edit would hide
    // the first digits and read as a smaller size.
    void largeProposalsShowTheirLeadingDigits() {
        open(rawFile("o.raw", 120'000));
        typeDepth("8");
        for (int i = 0; i < 35; ++i) click(form().Button2);
        QCOMPARE(shownSize(), QString("120000x1"));
        // Checks the precondition of this test: if the edit were wide enough for the number, the
        // checks below would pass without proving anything.
        QVERIFY(form().fontMetrics().horizontalAdvance("120000") > form().Edit2->width()); // it cannot show whole
        for (QLineEdit* edit : {form().Edit2, form().Edit3}) {
            QVERIFY2(firstCharacterLeft(edit) >= 0, qPrintable(edit->objectName()));
            // The upper bound catches text pushed to the right; up to 5 pixels are left for the
            // frame and margin.
            QVERIFY(firstCharacterLeft(edit) < 6);
        }
        screenshot(form(), "autosize-large-proposal");
    }

    // CSpinButton1 and CSpinButton3 step the width and height by 10, CSpinButton4 steps the height
    // by 1. At 24 bits the file holds 120,000 pixels, so 410 x 300 = 123,000 turns Button1 off and
    // the step back to 400 turns it on.
    void spinArrowsStepAndCheck() {
        open(rawFile("e.raw", 360'000));
        typeDepth("2");
        QCOMPARE(form().ComboBox1->currentText(), QString("24"));
        clickArrow(form().CSpinButton1, true);
        QCOMPARE(form().Edit2->text(), QString("410"));
        QVERIFY(!form().Button1->isEnabled());
        clickArrow(form().CSpinButton1, false);
        QCOMPARE(form().Edit2->text(), QString("400"));
        QVERIFY(form().Button1->isEnabled());
        clickArrow(form().CSpinButton3, true);
        QCOMPARE(form().Edit3->text(), QString("310"));
        clickArrow(form().CSpinButton4, false);
        QCOMPARE(form().Edit3->text(), QString("309"));
    }

    // Up and Down step by 1, Page Up and Page Down by 10. In the last row 400x300 does match the
    // file, yet Button1 stays off because moving the caret runs no size check.
    void sizeKeysActAsTheArrowsBesideTheirBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("refresh");
        QTest::newRow("width Up") << "Edit2" << int(Qt::Key_Up) << "401x300" << false;
        QTest::newRow("width Down") << "Edit2" << int(Qt::Key_Down) << "399x300" << false;
        QTest::newRow("width Page Up") << "Edit2" << int(Qt::Key_PageUp) << "410x300" << false;
        QTest::newRow("width Page Down") << "Edit2" << int(Qt::Key_PageDown) << "390x300" << false;
        QTest::newRow("height Up") << "Edit3" << int(Qt::Key_Up) << "400x301" << false;
        QTest::newRow("height Page Down") << "Edit3" << int(Qt::Key_PageDown) << "400x290" << false;
        QTest::newRow("width Right moves the caret only") << "Edit2" << int(Qt::Key_Right) << "400x300" << false;
    }
    void sizeKeysActAsTheArrowsBesideTheirBox() {
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(QString, size);
        QFETCH(bool, refresh);
        open(rawFile("p.raw", 120'000));
        typeDepth("8");
        auto* edit = form().findChild<QLineEdit*>(box);
        // The click must really give the edit the focus, because pressKey names no target widget.
        QCOMPARE(test::clickInto(edit), edit);
        test::pressKey(Qt::Key(key));
        QCOMPARE(shownSize(), size);
        QCOMPARE(form().Button1->isEnabled(), refresh);
    }

    // A key step must update the settings and Button1 just as an arrow click does, not merely
    // change the text.
    void sizeKeysRunTheSizeCheck() {
        open(rawFile("q.raw", 120'000));
        typeDepth("8");
        test::clickInto(form().Edit2);
        test::pressKey(Qt::Key_PageUp);
        QVERIFY(!form().Button1->isEnabled());
        test::pressKey(Qt::Key_PageDown);
        QCOMPARE(shownSize(), QString("400x300"));
        QVERIFY(form().Button1->isEnabled()); // 400 x 300 fits the file exactly
        test::clickInto(form().Edit3);
        // Three steps down from 300 give 297, and 400 x 297 = 118,800 pixels no longer match the
        // 120,000 in the file.
        for (int i = 0; i < 3; ++i) test::pressKey(Qt::Key_Down);
        QCOMPARE(working->settings.Height, 297);
        QVERIFY(!form().Button1->isEnabled());
    }

    void refreshShowsTheRawPicture() {
        open(rawFile("f.raw", 120'000));
        typeDepth("8");
        // One step up and one back leave the size at 400x300 but run the size check, which is what
        // enables Button1. Other tests use the same pair of clicks.
        clickArrow(form().CSpinButton2, true);
        clickArrow(form().CSpinButton2, false);
        QVERIFY(form().Button1->isEnabled());
        click(form().Button1);
        QVERIFY(form().Edit1->menuAction()->isEnabled());
        QVERIFY(form().Transformation1->menuAction()->isEnabled());
        QCOMPARE(form().Image1->shownImage().size(), QSize(400, 300));
        // The pixel at (1, 0) is byte 1 of the file, shown as grey with equal channels.
        QCOMPARE(form().Image1->shownImage().pixel(1, 0), qRgb(1, 1, 1));
        // The first pixel of the second row is byte 400, which holds 400 - 256 = 144. A wrong row
        // length would show a different grey here.
        QCOMPARE(form().Image1->shownImage().pixel(0, 1), qRgb(400 % 256, 400 % 256, 400 % 256));
    }

    void largestRawPictureShowsScaledDown() {
        open(rawFile("g.raw", 1'300'000));
        typeDepth("8");
        // From the starting 400x300, 90 steps of 10 add 900 to the width and 70 steps add 700 to
        // the height. 1300 x 1000 matches the file's 1,300,000 bytes at 8 bits.
        for (int i = 0; i < 90; ++i) clickArrow(form().CSpinButton1, true);
        for (int i = 0; i < 70; ++i) clickArrow(form().CSpinButton3, true);
        QCOMPARE(shownSize(), QString("1300x1000"));
        QVERIFY(form().Button1->isEnabled());
        click(form().Button1);
        // The proportions are kept: 380 x 1300 / 1000 = 494.
        QCOMPARE(form().Image1->shownImage().size(), QSize(494, 380));
    }

    // The filter and the default extension must be set anew for each Save as, while the name
    // chosen last is offered again.
    void saveAsSetsTheDialogEachTimeAndKeepsTheName() {
        test::BmpLayout s;
        s.width = 6;
        s.height = 4;
        // A row is 6 pixels of 3 bytes, hence 18 bytes; equal bytes make the picture a plain grey.
        s.rows.assign(4, std::vector<std::uint8_t>(18, 0x22));
        test::writeFile(file("in.bmp").toStdString(), test::buildBmp(s));
        open(file("in.bmp"));
        dialogs->fileAnswers.push_back(file("out.bmp"));
        form().Saveas1Click();
        // Leaves a stale choice behind: without a reset before the dialog opens, the second
        // request would carry 3 instead of 1.
        form().SaveDialog1.filterIndex = 3; // the user picked Raw last time
        form().Saveas1Click();              // cancelled
        const ui::FileDialogRequest& second = dialogs->fileRequests.back();
        QCOMPARE(second.defaultExtension, QString("jpg"));
        QCOMPARE(second.filterIndex, 1);
        QCOMPARE(second.filter, QString("Bmp (*.bmp)|*.bmp; |Jpg (*.jpg *.jpeg *.jpe *.jfif) |*.jpg; *.jpeg; *.jpe; *.jfif; |Raw (*.raw)|*.raw"
                                                 "|Png (*.png)|*.png"));
        QCOMPARE(second.fileName, file("out.bmp"));
        const QByteArray saved = contents(file("out.bmp"));
        const Bitmap back = decodeBmp({reinterpret_cast<const std::uint8_t*>(saved.data()), static_cast<std::size_t>(saved.size())});
        QCOMPARE(back.width(), 6);
        QCOMPARE(back.pixel(0, 0), rgb(0x22, 0x22, 0x22));
    }

    // Choosing a raw name writes nothing yet. The file appears only once ComboBox2 accepts a
    // depth, and refused input in between must leave the save waiting.
    void rawSaveWaitsForTheDepthInTheWindow() {
        open(rawFile("h.raw", 120'000));
        typeDepth("8");
        clickArrow(form().CSpinButton2, true);
        clickArrow(form().CSpinButton2, false);
        click(form().Button1);
        dialogs->fileAnswers.push_back(file("out.raw"));
        form().Saveas1Click();
        QVERIFY(!form().Image1->isVisible());
        QVERIFY(form().Label4->isVisible());
        QVERIFY(form().ComboBox2->isVisible());
        // File is disabled while the save waits for its depth, but Edit stays enabled.
        QVERIFY(!form().File1->menuAction()->isEnabled());
        QVERIFY(form().Edit1->menuAction()->isEnabled());
        test::typeInto(form().ComboBox2, "3");
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].text, QString(kIncorrectRawType));
        QVERIFY(!QFile::exists(file("out.raw")));
        // The refused "3" is still in the list. Removing it is a change too, so the empty text is
        // checked and reported in turn.
        test::pressKey(Qt::Key_Backspace);
        QCOMPARE(dialogs->messages.back().text, QString("'' is not a valid integer value."));
        QTest::keyClicks(test::focusWidget(), "8");
        QVERIFY(form().Image1->isVisible());
        QVERIFY(!form().ComboBox2->isVisible());
        QVERIFY(form().File1->menuAction()->isEnabled());
        const QByteArray raw = contents(file("out.raw"));
        QCOMPARE(raw.size(), 120'000);
        // The 8-bit round trip loses nothing: a byte v is shown as (v, v, v), and the mean of the
        // channels written back is v again.
        QCOMPARE(raw, contents(file("h.raw")));
    }

    // The 2 x 2 picture (255, 128, 0) (0, 4, 248) over (18, 52, 86) (255, 255, 255),
    // saved as raw with the depth typed into the empty save list.
    void typedSaveDepthsWriteThePictureAtThem_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("listText");
        QTest::addColumn<QByteArray>("written");
        // 24 bits are written as red, green, blue, without padding after a row.
        const QByteArray at24 = QByteArray::fromHex("ff8000" "0004f8" "123456" "ffffff");
        // Blue takes the high bits and red the low ones. For (255, 128, 0), red is 255 >> 3 = 31,
        // green 128 >> 2 = 32 and blue 0, so the word is 32 x 32 + 31 = 0x041f. For (0, 4, 248) it
        // is 31 x 2048 + 1 x 32 = 0xf820.
        QTest::newRow("1 completes to 16: 5-6-5 words, high byte first")
            << "1" << "16" << QByteArray::fromHex("041f" "f820" "51a2" "ffff");
        QTest::newRow("2 completes to 24") << "2" << "24" << at24;
        QTest::newRow("2 then 4") << "24" << "24" << at24;
        // The mean is cut to a whole number: (255 + 128 + 0) / 3 = 127.67 gives 0x7f, and (0 + 4 +
        // 248) / 3 = 84 gives 0x54.
        QTest::newRow("8: the mean of the channels") << "8" << "8" << QByteArray::fromHex("7f" "54" "34" "ff");
    }
    void typedSaveDepthsWriteThePictureAtThem() {
        QFETCH(QString, keys);
        QFETCH(QString, listText);
        QFETCH(QByteArray, written);
        test::BmpLayout picture;
        picture.width = 2;
        picture.height = 2;
        picture.rows = {{0x00, 0x80, 0xFF, 0xF8, 0x04, 0x00}, {0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF}}; // blue, green, red
        test::writeFile(file("p.bmp").toStdString(), test::buildBmp(picture));
        open(file("p.bmp"));
        dialogs->fileAnswers.push_back(file("out.raw"));
        form().Saveas1->trigger();
        QVERIFY(form().ComboBox2->isVisible());
        test::typeInto(form().ComboBox2, keys);
        QCOMPARE(form().ComboBox2->currentText(), listText);
        QVERIFY(dialogs->messages.empty());
        // Comparing the whole content also proves that the file was written once, with no header
        // and no extra bytes.
        QCOMPARE(contents(file("out.raw")), written);
        QVERIFY(!form().ComboBox2->isVisible());
        QVERIFY(form().Image1->isVisible());
        QVERIFY(form().File1->menuAction()->isEnabled());
    }

    // The extension picks the format, whatever its case. An unknown one must fail without leaving
    // a file behind or leaving the window in the state of a waiting save.
    void saveAsOtherJpegNamesWritesJpegAndAnUnknownNameIsReported() {
        open(rawFile("k.raw", 120'000));
        typeDepth("8");
        clickArrow(form().CSpinButton2, true);
        clickArrow(form().CSpinButton2, false);
        click(form().Button1);
        for (const char* name : {"out.jpeg", "out.JPE", "out.jfif"}) {
            dialogs->fileAnswers.push_back(file(name));
            form().Saveas1->trigger();
            const QByteArray saved = contents(file(name));
            // A JPEG file starts with these bytes, so the check shows that the content, not just
            // the name, is JPEG.
            QVERIFY2(saved.startsWith("\xFF\xD8\xFF"), name);
        }
        QVERIFY(dialogs->messages.empty());
        dialogs->fileAnswers.push_back(file("out.tif"));
        form().Saveas1->trigger();
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].text, QString("Unknown picture file extension (.tif)"));
        QVERIFY(!QFile::exists(file("out.tif")));
        QVERIFY(form().Image1->isVisible());
        QVERIFY(form().File1->menuAction()->isEnabled());
    }

    // PNG loses nothing, so each pixel shown after opening the saved file must equal the one shown
    // before the save.
    void pngOpensAndSavesAndADamagedOneIsReported() {
        test::BmpLayout picture;
        picture.width = 5;
        picture.height = 3;
        for (int y = 0; y < 3; ++y) {
            std::vector<std::uint8_t> row;
            // The bytes are blue, green and red. Blue grows with x and green with y, so no two
            // pixels are equal and a swapped channel or a flipped row would be noticed.
            for (int x = 0; x < 5; ++x) row.insert(row.end(), {std::uint8_t(x * 50), std::uint8_t(y * 100), 7});
            picture.rows.push_back(row);
        }
        test::writeFile(file("p.bmp").toStdString(), test::buildBmp(picture));
        open(file("p.bmp"));
        // The pixels are copied before the save because opening out.png replaces the shown
        // picture. They are stored row by row, so (x, y) is found at y * 5 + x.
        std::vector<Colour> shown;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) shown.push_back(shownPixels(form().shownPicture()).pixel(x, y));
        dialogs->fileAnswers.push_back(file("out.png"));
        form().Saveas1->trigger();
        QVERIFY(dialogs->messages.empty());
        QVERIFY(contents(file("out.png")).startsWith("\x89PNG\r\n\x1a\n"));
        open(file("out.png"));
        QVERIFY(dialogs->messages.empty());
        QCOMPARE(form().statusText(), file("out.png"));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) QCOMPARE(shownPixels(form().shownPicture()).pixel(x, y), shown[std::size_t(y * 5 + x)]);
        QVERIFY(form().Edit1->menuAction()->isEnabled());

        // A correct PNG signature followed by two bytes: the file is recognised as PNG but ends
        // before its first chunk is complete.
        test::writeFile(file("cut.png").toStdString(), std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0});
        open(file("cut.png"));
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QVERIFY2(dialogs->messages[0].text.startsWith("PNG image is not valid"), qPrintable(dialogs->messages[0].text));
    }

    void escapeInTheRawImportLeavesItAsForAnUnreadableFile() {
        open(rawFile("l.raw", 120'000));
        test::typeInto(form().ComboBox1, "3"); // refused: the list stays
        test::pressKey(Qt::Key_Escape);
        QVERIFY(!form().ComboBox1->isVisible());
        QVERIFY(!form().Label3->isVisible());
        QVERIFY(form().File1->menuAction()->isEnabled());
        QVERIFY(!form().Edit2->isVisible());
        QVERIFY(!form().Button1->isVisible());
        QVERIFY(!form().Edit1->menuAction()->isEnabled());
        // The one message is the refusal of "3"; Escape must add none.
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        open(rawFile("m.raw", 100)); // File works again
        QVERIFY(form().ComboBox1->isVisible());
    }

    // Giving up a raw save must bring back the picture and the menus, leave no file, and not
    // disturb a later save.
    void escapeInTheRawSaveShowsThePictureAndWritesNothing() {
        open(rawFile("n.raw", 120'000));
        typeDepth("8");
        clickArrow(form().CSpinButton2, true);
        clickArrow(form().CSpinButton2, false);
        click(form().Button1);
        dialogs->fileAnswers.push_back(file("out.raw"));
        form().Saveas1->trigger();
        QVERIFY(!form().Image1->isVisible());
        test::clickInto(form().ComboBox2);
        test::pressKey(Qt::Key_Escape);
        QVERIFY(form().Image1->isVisible());
        QVERIFY(!form().ComboBox2->isVisible());
        QVERIFY(!form().Label4->isVisible());
        QVERIFY(form().File1->menuAction()->isEnabled());
        QVERIFY(form().Edit1->menuAction()->isEnabled());
        QVERIFY(!QFile::exists(file("out.raw")));
        QVERIFY(dialogs->messages.empty());
        dialogs->fileAnswers.push_back(file("out.bmp"));
        form().Saveas1->trigger(); // File works again
        QVERIFY(QFile::exists(file("out.bmp")));
    }

    // The folder "nowhere" does not exist, so the failure comes from creating the file, not from
    // the picture or its format.
    void saveThatCannotCreateItsFileIsReported() {
        test::BmpLayout bmp;
        bmp.width = 2;
        bmp.height = 1;
        bmp.rows = {{1, 2, 3, 4, 5, 6}};
        test::writeFile(file("i.bmp").toStdString(), test::buildBmp(bmp));
        open(file("i.bmp"));
        dialogs->fileAnswers.push_back(file("nowhere/x.jpg"));
        form().Saveas1Click();
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].text, "Cannot create file " + file("nowhere/x.jpg") + ".\nNo such file or directory");
        QCOMPARE(dialogs->messages[0].caption, QString("Quorvel"));
    }

    // The depth lists as the keyboard meets them: no click, each key sent
    // where the keyboard delivers it. "Enter" and "keypad Enter" stand for
    // those keys, anything else is typed. A row with an earlier depth takes
    // that depth first, so the list shows it when it appears again.
    void depthListsTakeTheKeyboardWhenTheyAppear_data() {
        // An empty "earlier" means that the list appears empty, and a filled one that it appears
        // with that depth selected.
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("bytesPerPixel");
        for (const bool save : {false, true}) {
            const char* list = save ? "save: " : "import: ";
            // Starts a row with its "save" value already filled in, so the lines below stream only
            // the remaining three columns. The prefix keeps the row names of the two lists apart.
            const auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(QString(list) + name)) << save; };
            row("1 typed at once completes to 16") << "" << QStringList{"1"} << 2;
            row("2 typed at once completes to 24") << "" << QStringList{"2"} << 3;
            row("8 typed at once") << "" << QStringList{"8"} << 1;
            row("16 shown and selected: 2 makes 24, not 162") << "16" << QStringList{"2"} << 3;
            row("16 shown: Enter takes it") << "16" << QStringList{"Enter"} << 2;
            row("24 shown: keypad Enter takes it") << "24" << QStringList{"keypad Enter"} << 3;
            row("16 shown: 1 completes to it, Enter takes it") << "16" << QStringList{"1", "Enter"} << 2;
        }
    }
    void depthListsTakeTheKeyboardWhenTheyAppear() {
        QFETCH(bool, save);
        QFETCH(QString, earlier);
        QFETCH(QStringList, keys);
        QFETCH(int, bytesPerPixel);
        activateMainWindow();
        // A save needs a picture on show. Its 6 x 4 = 24 pixels give the raw size checked at the
        // end.
        if (save) open(writeBmp("p.bmp", 6, 4));
        if (!earlier.isEmpty()) {
            showDepthList(save);
            // The first digit is enough, as "1" completes to "16" and "2" to "24"; the second
            // digit would go to whichever control has the focus next.
            QTest::keyClicks(test::focusWidget(), earlier.left(1));
            QCOMPARE(list(save)->currentText(), earlier);
            QVERIFY(!list(save)->isVisible());
        }
        showDepthList(save);
        QCOMPARE(QApplication::focusWidget(), list(save));
        // The earlier depth must be selected, not just shown, so that the next digit replaces it.
        // With nothing selected, "2" after "16" would make "162".
        QCOMPARE(list(save)->lineEdit()->selectedText(), earlier);
        QCOMPARE(list(save)->currentText(), earlier);
        for (const QString& key : keys) {
            // Qt has two codes: Key_Return for the main Enter key, and Key_Enter with the keypad
            // modifier for the one on the keypad.
            if (key == "Enter") test::pressKey(Qt::Key_Return);
            else if (key == "keypad Enter") test::pressKey(Qt::Key_Enter, Qt::KeypadModifier);
            else QTest::keyClicks(test::focusWidget(), key);
        }
        QVERIFY(dialogs->messages.empty());
        QVERIFY(!list(save)->isVisible());
        QVERIFY(form().File1->menuAction()->isEnabled());
        if (save) {
            // 24 pixels give 48 bytes at 16 bits, 72 at 24 bits and 24 at 8 bits, so the length
            // alone shows the depth used.
            QCOMPARE(contents(lastRawName_).size(), 6 * 4 * bytesPerPixel);
            QVERIFY(form().Image1->isVisible());
        } else {
            QCOMPARE(working->settings.RawInBytesPerPixel, bytesPerPixel);
            QCOMPARE(working->RawFileSize, 240'000 + rawFiles_ - 1); // the file opened last
            QVERIFY(form().Button2->isVisible());
        }
    }

    // A refused depth leaves its text selected: the next digit starts afresh
    // ("3" then 1 is 16, not 31), and Escape still gives up.
    void refusedDepthIsSelectedForTheNextDigit_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("import") << false;
        QTest::newRow("save") << true;
    }
    // Runs two rounds, one that recovers with a valid digit and one that ends with Escape. The
    // second also shows that a fresh list works after an earlier refusal.
    void refusedDepthIsSelectedForTheNextDigit() {
        QFETCH(bool, save);
        activateMainWindow();
        if (save) open(writeBmp("p.bmp", 6, 4));
        showDepthList(save);
        QTest::keyClicks(test::focusWidget(), "3");
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(QApplication::focusWidget(), list(save));
        QCOMPARE(list(save)->lineEdit()->selectedText(), QString("3"));
        QTest::keyClicks(test::focusWidget(), "1");
        QCOMPARE(list(save)->currentText(), QString("16"));
        // Still one message: the "1" that replaced the refused text was accepted without another
        // complaint.
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        if (save) QCOMPARE(contents(lastRawName_).size(), 6 * 4 * 2);
        else QCOMPARE(working->settings.RawInBytesPerPixel, 2);
        showDepthList(save);
        QTest::keyClicks(test::focusWidget(), "a");
        // The list came back with "16" selected, so the letter replaced it. Had it been appended,
        // the message would quote '16a'.
        QCOMPARE(dialogs->messages.back().text, QString("'a' is not a valid integer value."));
        QCOMPARE(list(save)->lineEdit()->selectedText(), QString("a"));
        test::pressKey(Qt::Key_Escape);
        QVERIFY(!list(save)->isVisible());
        QVERIFY(form().File1->menuAction()->isEnabled());
    }

    // A click that brings the focus into a list holding "16", or the first
    // click into the list that took the focus on its own, selects the text,
    // so 2 completes to 24 instead of making "162".
    void clickIntoTheListSelectsItsText_data() {
        QTest::addColumn<bool>("focusElsewhere");
        QTest::newRow("the click brings the focus") << true;
        QTest::newRow("the list has the focus already") << false;
    }
    void clickIntoTheListSelectsItsText() {
        QFETCH(bool, focusElsewhere);
        activateMainWindow();
        showDepthList(false);
        // Takes 16 once, so that the list holds it when it appears the second time.
        QTest::keyClicks(test::focusWidget(), "1");
        showDepthList(false);
        if (focusElsewhere) {
            form().ComboBox1->clearFocus();
            QCOMPARE(QApplication::focusWidget(), nullptr);
        }
        // The mouse lands on the text field, the widget under the pointer.
        QCOMPARE(test::clickInto(form().ComboBox1->lineEdit()), form().ComboBox1);
        // An ordinary click would place the caret and drop the selection, so the selected text is
        // what shows that this click is treated differently.
        QCOMPARE(form().ComboBox1->lineEdit()->selectedText(), QString("16"));
        QTest::keyClicks(test::focusWidget(), "2");
        QCOMPARE(working->settings.RawInBytesPerPixel, 3);
        QVERIFY(dialogs->messages.empty());
    }

    // Escape in the import list: the picture, the status bar and the menus as
    // they were before the Open, and the depth list gone.
    void escapeInTheImportBringsBackThePictureShownBefore() {
        activateMainWindow();
        const QString bmp = writeBmp("shown.bmp", 30, 20);
        open(bmp);
        // Applying a filter makes Undo available, so the test can tell whether the undo state
        // survives the abandoned import as well.
        form().Lowpass1->trigger();
        showDepthList(false);
        // While the list waits, the old picture is gone from view and the status bar already names
        // the raw file, so Escape has real state to bring back.
        QVERIFY(form().shownPicture().isEmpty());
        QCOMPARE(form().statusText(), rawFilePath_);
        test::pressKey(Qt::Key_Escape);
        QCOMPARE(form().statusText(), bmp);
        QCOMPARE(form().Image1->shownImage().size(), QSize(30, 20));
        QVERIFY(form().Edit1->menuAction()->isEnabled());
        QVERIFY(form().Undo1->isEnabled());
        QVERIFY(form().File1->menuAction()->isEnabled());
        QVERIFY(!form().ComboBox1->isVisible());
        QVERIFY(dialogs->messages.empty());
    }

    // A framebuffer of 1920 x 1080 at 16 bits: Autosize walks past
    // 1300 x 1000 and Refresh stays off, and the note says why and where such
    // a file is read. An empty file holds no whole pixel.
    void rawFilesNoSizeFitsAreNoted_data() {
        // At 16 bits the first file holds 2,073,600 pixels, more than the 1300 x 1000 = 1,300,000
        // of the largest size. No proposal can match it within range.
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("note");
        QTest::newRow("1920 x 1080 x 2") << 4'147'200 << "Find raw layout";
        QTest::newRow("empty") << 0 << "The file holds no whole pixel.";
    }
    void rawFilesNoSizeFitsAreNoted() {
        QFETCH(int, bytes);
        QFETCH(QString, note);
        open(rawFile("fb.raw", bytes));
        typeDepth("1");
        QVERIFY(form().RawNote->isVisible());
        QVERIFY2(form().RawNote->text().contains(note), qPrintable(form().RawNote->text()));
        // The buttons must keep working on such files, the empty one included, without a click
        // ever enabling Button1.
        for (int i = 0; i < 40; ++i) {
            click(form().Button2);
            QVERIFY(!form().Button1->isEnabled());
        }
        screenshot(form(), "raw-note");
        // The whole note shows within the window, clear of the status bar.
        const QRect drawn = form().RawNote->geometry();
        QVERIFY(drawn.bottom() < form().StatusBar1->geometry().top());
        // The wrapped text needs this height at the label's width; a smaller label would cut off
        // its last lines.
        QVERIFY(form().RawNote->heightForWidth(drawn.width()) <= drawn.height());
        // The note belongs to the raw import, so opening another picture must hide it.
        open(writeBmp("p.bmp", 4, 4));
        QVERIFY(!form().RawNote->isVisible());
    }

    // One Autosize click is enough here: its first proposal, 375x320, is within range and enables
    // Button1, and the picture is shown at full size.
    void screenshotOfTheSizeControls() {
        open(rawFile("j.raw", 120'000));
        typeDepth("8");
        click(form().Button2);
        click(form().Button1);
        screenshot(form(), "main-window-raw");
        QCOMPARE(form().Image1->shownImage().size(), QSize(375, 320));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(RawAndSaveTest)
#include "raw_and_save_test.moc"
