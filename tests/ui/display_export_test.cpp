// The display export window, opened from the main window's Tools menu and
// driven through its controls as a user drives them.
#include "WindowFixture.h"

#include "ui/windows/DisplayExportWindow.h"
#include "support/bmp_builder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

using namespace quorvel;

// Drives the export window with mouse and key events and checks the settings it reports, its
// labels, its preview and the files it saves. A test writes a small ramp picture, opens it in the
// main window, triggers the menu item and then works the controls. Views are made after a control
// changes, so a test calls settle() before it reads the view or a label that depends on it. File
// dialogs are answered from a queue in dialogs, which has to be filled before the click or key
// that opens one. Several saves are compared byte for byte with the command line tool's output.
class DisplayExportTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private:
    // Set by openRamp() to the picture it last opened. The tests hand it to the command line tool
    // as input and use it to check that the file on disk stays unchanged.
    QString picturePath;

    // A 24-bit BMP of w x h: gray rising to the right, a dark left third.
    QString writeRamp(int w, int h, const QString& name) {
        // The gray values follow from the width alone, so expected pixels can be worked out by
        // hand. At width 40 the columns 0 to 12 hold 20, column 13 holds 13 * 255 / 39 = 85 and
        // column 39 holds 255.
        test::BmpLayout s;
        s.width = w;
        s.height = h;
        for (int y = 0; y < h; ++y) {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < w; ++x) {
                // The divisor is at least 1, so a picture one pixel wide does not divide by zero.
                // Dividing by w - 1 makes the last column exactly 255.
                const auto v = static_cast<std::uint8_t>(x < w / 3 ? 20 : x * 255 / std::max(1, w - 1));
                // Three equal bytes make a gray, so the channel order of the BMP does not matter.
                row.insert(row.end(), {v, v, v});
            }
            s.rows.push_back(row);
        }
        const QString path = file(name);
        test::writeFile(path.toStdString(), test::buildBmp(s));
        return path;
    }
    // Without a name the file is called after its size, such as ramp40x24.bmp, and tests rely on
    // that base name as the suggested array name.
    void openRamp(int w, int h, const QString& name = {}) {
        picturePath = writeRamp(w, h, name.isEmpty() ? QString("ramp%1x%2.bmp").arg(w).arg(h) : name);
        open(picturePath);
        // A failed QVERIFY returns from this helper only. The test is marked as failed, but the
        // calling function still runs on.
        QVERIFY(!form().shownPicture().isEmpty());
    }
    // Goes through the menu action as a user would. QVERIFY contains a plain return and cannot
    // stand in a function that returns a reference, so a window that is absent or never exposed
    // ends the run with qFatal.
    DisplayExportWindow& openWindow() {
        form().Exportfordisplay1->trigger();
        DisplayExportWindow* w = form().displayExportWindow();
        if (!w) qFatal("no display export window");
        if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
        return *w;
    }
    // Runs the event loop until no view is pending, or until QTRY_VERIFY gives up after its
    // default five seconds. Reading w.view() without this may give the result of the earlier
    // settings.
    static void settle(DisplayExportWindow& w) {
        QTRY_VERIFY(!w.viewPending());
    }
    // Gives the colours row by row, so the pixel at x, y is at index y * width + x, front() is the
    // top left and back() the bottom right.
    static std::vector<std::uint32_t> preview(const DisplayExportWindow& w) {
        return previewPixels(w.view().made, w.view().drawn);
    }
    // The middle of the control is a fixed point that lies inside it at whatever size the layout
    // gives it. On a slider the place matters, since a click there pages the handle toward it.
    static void clickInto(QWidget* control) {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
    }
    // The click gives the control the focus, and the keys then go to whichever widget holds it.
    // Ctrl+A selects the old text so that typing replaces it, and Return commits the value.
    static void typeInto(QWidget* control, const QString& text) {
        clickInto(control);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    static void chooseLayout(DisplayExportWindow& w, DisplayLayout layout) {
        // The enum value serves as the row number, so the list has to keep the order of
        // DisplayLayout. Inserting a layout in one place only would make the tests click the wrong
        // row.
        QListWidgetItem* item = w.LayoutList->item(static_cast<int>(layout));
        // visualItemRect() gives viewport coordinates, so the click is sent to the viewport and
        // not to the list widget, whose frame would shift it.
        QTest::mouseClick(w.LayoutList->viewport(), Qt::LeftButton, {}, w.LayoutList->visualItemRect(item).center());
        settle(w);
    }
    // Runs the command line tool's export and waits up to 60 seconds. A timeout or a non-zero exit
    // code only prints a warning, so a caller has to check the file that the tool was told to
    // write.
    QByteArray cliExport(const QStringList& args) {
        QProcess p;
        p.start(QUORVEL_CLI, QStringList{"export"} + args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) qWarning() << p.readAllStandardError();
        return p.readAllStandardOutput();
    }

private slots:
    void initTestCase() { setUpApplication(); }
    // Qt Test runs init() and cleanup() around each test function, so windows, queued answers and
    // messages are set up per test, while initTestCase() runs once.
    void init() { setUpWindows(); }
    void cleanup() { tearDownWindows(); }

    void toolsGainsTheItemAfterTheTablesAndItOpensAWindowOfItsOwn() {
        openRamp(40, 24);
        // The two table exports, this item, then the raw layout finder and the C arrays.
        const QList<QAction*> tools = form().Tools1->actions();
        // The position is checked along with the count, so adding or moving a Tools item means
        // changing both this number and the index below.
        QCOMPARE(tools.size(), 5);
        QAction* item = tools[2];
        QCOMPARE(item->text(), QString("Export for &display..."));
        QCOMPARE(item->objectName(), QString("Exportfordisplay1"));
        DisplayExportWindow& w = openWindow();
        settle(w);
        QVERIFY(w.isWindow());
        QCOMPARE(w.LayoutList->currentRow(), static_cast<int>(DisplayLayout::MonoMsb));
        // One bit a pixel: 40 pixels take 5 bytes a row, and 24 rows make 120.
        QCOMPARE(w.ByteCountLabel->text(), QString("120 bytes"));
        QCOMPARE(w.CheckLabel->text(), QString("check: identical under drawBitmap"));
        QCOMPARE(w.NameEdit->text(), QString("ramp40x24"));
        QCOMPARE(w.ActualSizePreview->size(), QSize(40, 24));
        // Eight screen pixels for each picture pixel: 40 * 8 = 320 and 24 * 8 = 192.
        QCOMPARE(w.EnlargedPreview->size(), QSize(320, 192));
        // The main window's working state stays as it was: the window counts its own histogram.
        QCOMPARE(working->Histogram[20], 0);
        screenshot(w, "display-export");
    }

    // Slider, number box and automatic button all set one threshold, so after each change the
    // settings and the other control are compared with the one just used.
    void thresholdFollowsSliderNumberAndAutomatic() {
        openRamp(40, 24);
        DisplayExportWindow& w = openWindow();
        typeInto(w.ThresholdBox, "77");
        settle(w);
        QCOMPARE(w.settings().threshold, 77);
        QCOMPARE(w.ThresholdSlider->value(), 77);
        clickInto(w.ThresholdSlider);
        // The value after a click depends on the slider's page step and range, so it is read back
        // here and the next check is made relative to it.
        const int clicked = w.ThresholdSlider->value(); // a click moves the slider a page toward it
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        settle(w);
        QCOMPARE(w.settings().threshold, clicked + 1);
        QCOMPARE(w.ThresholdBox->value(), clicked + 1);
        // Home takes the slider to its minimum, which the next check expects to be 0.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        settle(w);
        QCOMPARE(w.settings().threshold, 0);
        QCOMPARE(preview(w).front(), kPreviewLit); // 0 lights every pixel
        clickInto(w.AutomaticButton);
        settle(w);
        QVERIFY(w.settings().automatic);
        QVERIFY(w.ThresholdLabel->text().endsWith("(Otsu)"));
        // The dark third (20) against the ramp: Otsu puts 20 in the dark class.
        QVERIFY(w.settings().threshold > 20);
        // The first pixel is in the dark third with gray 20, below the threshold found, and the
        // last one is 255, so the two corners must come out in different colours.
        QCOMPARE(preview(w).front(), kPreviewDark);
        QCOMPARE(preview(w).back(), kPreviewLit);
    }

    // The picture has 2.4 million pixels, so that making its view takes longer than the key
    // presses. On a small picture the pending check could find the work already done.
    void keysOnTheSliderOfALargePictureDrawTheLatestOnly() {
        openRamp(2000, 1200);
        DisplayExportWindow& w = openWindow();
        settle(w);
        clickInto(w.ThresholdSlider);
        // No settle() between the presses: the slider has to accept ten changes while a view is
        // still to be made.
        for (int i = 0; i < 10; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(w.viewPending());
        settle(w);
        // The finished view must carry the slider's final value. A result for an earlier key press
        // left in place would differ here.
        QCOMPARE(w.view().made.threshold, w.ThresholdSlider->value());
        QCOMPARE(w.view().made.width, 2000);
    }

    // Walks through the layouts and checks which controls each one enables, then the options that
    // change the pixels themselves.
    void layoutDitherInvertAndTheControlsEachMeans() {
        openRamp(40, 24);
        DisplayExportWindow& w = openWindow();
        chooseLayout(w, DisplayLayout::Gray8);
        QCOMPARE(w.settings().layout, DisplayLayout::Gray8);
        QVERIFY(!w.ThresholdSlider->isEnabled());
        QVERIFY(!w.DitherBox->isEnabled());
        QVERIFY(!w.SwapBytesBox->isEnabled());
        QVERIFY(w.LvglBox->isEnabled());
        // One byte a pixel: 40 * 24 = 960.
        QCOMPARE(w.ByteCountLabel->text(), QString("960 bytes"));
        QCOMPARE(w.CheckLabel->text(), QString("check: identical under drawGrayscaleBitmap"));

        chooseLayout(w, DisplayLayout::Rgb565);
        QVERIFY(w.SwapBytesBox->isEnabled());
        clickInto(w.SwapBytesBox);
        settle(w);
        QVERIFY(w.settings().swapBytes);
        // Two bytes a pixel: 40 * 24 * 2 = 1920, shown with a thousands separator.
        QCOMPARE(w.ByteCountLabel->text(), QString("1,920 bytes"));
        chooseLayout(w, DisplayLayout::MonoPages);
        // The swap was ticked under Rgb565. It must not carry over into the settings of a layout
        // that has no use for it.
        QVERIFY(!w.settings().swapBytes);
        QVERIFY(!w.LvglBox->isEnabled());
        QCOMPARE(w.CheckLabel->text(), QString("check: identical under SSD1306 page memory"));

        const std::vector<std::uint32_t> before = preview(w);
        clickInto(w.InvertBox);
        settle(w);
        QVERIFY(w.settings().invert);
        const std::vector<std::uint32_t> after = preview(w);
        // A one-bit preview has two colours, so a pixel that differs from before has become the
        // other one. Comparing each pixel catches an inversion that misses part of a row.
        for (std::size_t i = 0; i < before.size(); ++i) QVERIFY(after[i] != before[i]);

        clickInto(w.DitherBox);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the list closes; the box keeps the focus
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle(w);
        // Down moves one entry on from the first, so this also fixes FloydSteinberg as the second
        // entry of the list.
        QCOMPARE(w.settings().dither, Dither::FloydSteinberg);
    }

    void previewShowsLitPixelsOnADarkPanelWithAGrid() {
        openRamp(40, 24);
        DisplayExportWindow& w = openWindow();
        settle(w);
        const QImage actual = w.ActualSizePreview->grab().toImage();
        QCOMPARE(actual.pixel(0, 0), kPreviewDark);
        QCOMPARE(actual.pixel(39, 23), kPreviewLit);
        const QImage enlarged = w.EnlargedPreview->grab().toImage();
        const int s = DisplayExportWindow::kEnlargement;
        // Samples the middle of the enlarged cell, away from the grid. With an enlargement of 8
        // the last pixel's cell starts at x = 312, y = 184 and its middle is at 316, 188.
        QCOMPARE(enlarged.pixel(39 * s + s / 2, 23 * s + s / 2), kPreviewLit);
        QCOMPARE(enlarged.pixel(s / 2, s / 2), kPreviewDark);
        QVERIFY(enlarged.pixel(39 * s, 23 * s + s / 2) != kPreviewLit); // the grid line
        // Gray levels and 565 colours show as the core's preview colours say.
        for (const DisplayLayout layout : {DisplayLayout::Gray8, DisplayLayout::Rgb565}) {
            chooseLayout(w, layout);
            const QImage shown = w.ActualSizePreview->grab().toImage();
            const std::vector<std::uint32_t> colours = preview(w);
            // Row 5 of a picture 40 wide starts at index 200. The columns cover the dark third
            // (20), the middle of the ramp (20 * 255 / 39 = 130) and its end (255).
            for (const int x : {0, 20, 39}) QCOMPARE(shown.pixel(x, 5), colours[static_cast<std::size_t>(5 * 40 + x)]);
        }
    }

    // Sets layout, threshold, dither, name and storage through the controls and gives the tool the
    // same choices as options. Both files must then be equal byte for byte.
    void saveWritesWhatTheCliWrites() {
        openRamp(40, 24);
        DisplayExportWindow& w = openWindow();
        chooseLayout(w, DisplayLayout::MonoLsb);
        typeInto(w.ThresholdBox, "90");
        clickInto(w.DitherBox);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // End selects the last entry of the dither list, which the check below expects to be
        // Bayer4.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        typeInto(w.NameEdit, "splash");
        clickInto(w.ProgmemBox);
        settle(w);
        QCOMPARE(w.settings().dither, Dither::Bayer4);
        QCOMPARE(w.settings().name, std::string("splash"));

        const QString saved = file("splash.h");
        // The answer is queued before the click, because the dialog is asked for its answer while
        // the click is being handled.
        dialogs->fileAnswers.push_back(saved);
        clickInto(w.SaveButton);
        QCOMPARE(dialogs->fileRequests.back().fileName, QString("splash.h"));
        QVERIFY(dialogs->messages.empty());
        // The tool gets no --name here, so the array name splash has to come from the output's
        // base name. The file therefore keeps that name and goes into a folder of its own to leave
        // the window's file alone.
        const QString fromCli = file("cli/splash.h");
        QVERIFY(QDir().mkpath(file("cli")));
        cliExport({"mono-lsb", picturePath, fromCli, "--threshold", "90", "--dither", "bayer4", "--progmem"});
        QCOMPARE(contents(saved), contents(fromCli));

        // The same button writes an XBM when the chosen name ends in .xbm. The layout is still
        // MonoLsb, which that format requires.
        dialogs->fileAnswers.push_back(file("splash.xbm"));
        clickInto(w.SaveButton);
        QVERIFY(contents(file("splash.xbm")).startsWith("#define splash_width 40\n"));
    }

    void saveErrorsAreShownAndWriteNothing() {
        openRamp(40, 24);
        DisplayExportWindow& w = openWindow();
        dialogs->fileAnswers.push_back(file("no such dir/a.h"));
        clickInto(w.SaveButton);
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QVERIFY(dialogs->messages[0].text.contains("no such dir/a.h"));
        // The window is still on its default layout, MonoMsb, which an XBM cannot hold. The
        // message has to name the layout that would work, and no file may be left behind.
        dialogs->fileAnswers.push_back(file("mono.xbm"));
        clickInto(w.SaveButton);
        QCOMPARE(dialogs->messages.size(), std::size_t{2});
        QVERIFY(dialogs->messages[1].text.contains("mono-lsb"));
        QVERIFY(!QFile::exists(file("mono.xbm")));
        // An empty answer stands for a cancelled dialog. That is no error, so the message count
        // stays at two.
        dialogs->fileAnswers.push_back(std::nullopt);
        clickInto(w.SaveButton);
        QCOMPARE(dialogs->messages.size(), std::size_t{2});
    }

    void aPictureNamedLikeCodeStaysInTheComment() {
        // File names may contain line breaks. The header quotes the picture's name in a //
        // comment, and a raw break would end that comment and turn the rest of the name into code.
        const QString name = QString::fromUtf8("x\n__attribute__((constructor)) static void injected(void){}\r\n#define T .bmp");
        openRamp(20, 10, name);
        DisplayExportWindow& w = openWindow();
        settle(w);
        typeInto(w.NameEdit, "logo");
        QCOMPARE(w.NamesLabel->text(), QString("Defines array logo, LOGO_WIDTH, LOGO_HEIGHT"));
        // The two storage boxes exclude each other: after each click the clicked box alone is
        // checked. ProgmemBox comes last, so the saves below use it.
        for (QCheckBox* storage : {w.RamBox, w.ProgmemBox}) {
            clickInto(storage);
            settle(w);
            QCOMPARE(w.RamBox->isChecked(), storage == w.RamBox);
            QCOMPARE(w.ProgmemBox->isChecked(), storage == w.ProgmemBox);
        }
        dialogs->fileAnswers.push_back(file("logo.h"));
        clickInto(w.SaveButton);
        QVERIFY(dialogs->messages.empty());
        const QByteArray header = contents(file("logo.h"));
        QVERIFY(!header.contains('\r'));
        // The breaks must appear as the visible characters \n and \r\n, which keeps the whole name
        // on the first line.
        QVERIFY2(header.startsWith("// logo: 20 x 10 pixels from x\\n__attribute__((constructor)) static void "
                                   "injected(void){}\\r\\n#define T .bmp, layout"),
                 header.constData());
        // Exactly one occurrence, the one in the comment, shows that the name is not repeated
        // elsewhere in the header.
        QCOMPARE(header.count("__attribute__((constructor))"), 1);
        // The source and its header, and the XBM, the same way.
        dialogs->fileAnswers.push_back(file("split.c"));
        clickInto(w.SaveButton);
        // One save to split.c also writes split.h beside it, so both files are checked for the
        // escaped name.
        for (const char* written : {"split.c", "split.h"}) {
            const QByteArray text = contents(file(written));
            QVERIFY2(text.startsWith("// logo: 20 x 10 pixels from x\\n__attribute__"), written);
            QVERIFY(!text.contains('\r'));
        }
        // Saving as XBM needs this layout; with the earlier one the save would be refused and
        // there would be no file to examine.
        chooseLayout(w, DisplayLayout::MonoLsb);
        dialogs->fileAnswers.push_back(file("icon.xbm"));
        clickInto(w.SaveButton);
        QVERIFY(!contents(file("icon.xbm")).contains("constructor"));
        QVERIFY(dialogs->messages.empty());
    }

    void noSaveReplacesAPicture() {
        openRamp(20, 10);
        const QByteArray picture = contents(picturePath);
        DisplayExportWindow& w = openWindow();
        settle(w);
        // The first target is the open picture itself. The other two do not exist, so they are
        // refused for their extension alone, and .PNG shows that its case does not matter.
        for (const QString& target : {picturePath, file("other.jpg"), file("other.PNG")}) {
            dialogs->fileAnswers.push_back(target);
            clickInto(w.SaveButton);
        }
        QCOMPARE(dialogs->messages.size(), std::size_t{3});
        // The refusal names the target, so the user can see which file was meant.
        QVERIFY2(dialogs->messages[0].text.contains(picturePath), qPrintable(dialogs->messages[0].text));
        QCOMPARE(contents(picturePath), picture);
        QVERIFY(!QFile::exists(file("other.jpg")) && !QFile::exists(file("other.PNG")));
        w.close();

        // The main window's table exports refuse the same.
        dialogs->fileAnswers.push_back(picturePath);
        form().Exporttotablemonochromatic1->trigger();
        QCOMPARE(dialogs->messages.size(), std::size_t{5}); // the information box, then the refusal
        QVERIFY2(dialogs->messages[4].text.contains("picture"), qPrintable(dialogs->messages[4].text));
        QCOMPARE(contents(picturePath), picture);
    }

    void followsTheShownPictureWhileShown() {
        openRamp(40, 24);
        DisplayExportWindow& w = openWindow();
        settle(w);
        // This count belongs to the first picture and has to change once another is opened.
        QCOMPARE(w.ByteCountLabel->text(), QString("120 bytes"));
        openRamp(20, 10, "second.bmp"); // Open replaces the picture
        settle(w);
        // A row of 20 pixels is rounded up to 3 whole bytes, and 10 rows make 30.
        QCOMPARE(w.ByteCountLabel->text(), QString("30 bytes"));
        // The suggested name follows the new picture too, and does not keep the one taken from the
        // first.
        QCOMPARE(w.settings().name, std::string("second"));
        // Gray levels show small changes. With one bit a pixel a smoothing filter could leave the
        // preview as it was, and the comparison below would say nothing.
        chooseLayout(w, DisplayLayout::Gray8);
        const std::vector<std::uint32_t> before = preview(w);
        form().Lowpass1->trigger(); // a filter too
        settle(w);
        QVERIFY(preview(w) != before);
        form().Undo1->trigger();
        settle(w);
        // Undo has to bring back exactly the same pixels, which shows that the window follows it
        // as well as the filter.
        QVERIFY(preview(w) == before);
        dialogs->fileAnswers.push_back(file("followed.h"));
        clickInto(w.SaveButton);
        QVERIFY(contents(file("followed.h")).contains("20 x 10 pixels from second.bmp"));
    }

    void thePanelTurnsAndFitsThePictureBeforeItsLayout() {
        openRamp(40, 24);
        DisplayExportWindow& w = openWindow();
        settle(w);
        QCOMPARE(w.ByteCountLabel->text(), QString("120 bytes")); // 5 bytes a row, 24 rows
        // Turned a quarter: 24 x 40, 3 bytes a row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.TurnBox));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle(w);
        QCOMPARE(w.settings().panel.turn, 90);
        QCOMPARE(w.ByteCountLabel->text(), QString("120 bytes"));
        // 3 bytes * 40 rows is again 120, so the byte count cannot show that the picture was
        // turned. The width can: it goes from 40 to 24.
        QCOMPARE(w.view().made.width, 24);
        // A panel of 16 x 8, typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.PanelWidthBox));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "16");
        // Tab has to lead from the panel width to the height, since the 8 is typed into whatever
        // has the focus. No Return follows, so the boxes must take their values as they are typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "8");
        settle(w);
        QCOMPARE(w.view().made.width, 16);
        QCOMPARE(w.view().made.height, 8);
        // 16 pixels take 2 bytes a row, and 8 rows make 16.
        QCOMPARE(w.ByteCountLabel->text(), QString("16 bytes"));
        QVERIFY(w.view().check.identical);
        // Shown as a blue panel: the preview only.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ShownAsBox));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle(w);
        QCOMPARE(w.settings().shownAs, PanelColour::Blue);
        // The panel colour changes how the preview looks and not the data, so the count stays the
        // same and the tool's command below has no option for it.
        QCOMPARE(w.ByteCountLabel->text(), QString("16 bytes"));
        // What is saved is what the CLI makes of the same settings.
        dialogs->fileAnswers.push_back(file("panel.bin"));
        clickInto(w.SaveButton);
        const QString fromCli = file("cli-panel.bin");
        cliExport({"mono-msb", picturePath, fromCli, "--rotate", "90", "--panel", "16x8"});
        QCOMPARE(contents(file("panel.bin")), contents(fromCli));
    }

    void framesAreAddedAndRemovedInTheListAndSavedInOneHeader() {
        openRamp(40, 24, "walk1.bmp");
        // These two are written but not opened, so picturePath still points to walk1.bmp, the
        // shown picture and first frame.
        const QString second = writeRamp(40, 24, "walk2.bmp"), wide = writeRamp(50, 24, "wide.bmp");
        DisplayExportWindow& w = openWindow();
        settle(w);
        QCOMPARE(w.FrameList->count(), 1);
        QCOMPARE(w.FrameList->item(0)->text(), QString("1. walk1.bmp (shown)"));
        // The only frame is the shown picture, which cannot be removed.
        QVERIFY(!w.RemoveFrameButton->isEnabled());
        // Alt+O reaches the list; Insert adds a frame through the file dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.FrameList));
        dialogs->fileAnswers.push_back(second);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        QCOMPARE(dialogs->fileRequests.back().title, QString("Add frame"));
        QCOMPARE(w.FrameList->count(), 2);
        QCOMPARE(w.FrameList->item(1)->text(), QString("2. walk2.bmp"));
        QCOMPARE(w.FrameList->currentRow(), 1);
        QVERIFY(w.RemoveFrameButton->isEnabled());
        // A cancelled dialog adds nothing; a file that cannot be read says so.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        // No answer was queued for this dialog, which counts as cancelling it.
        QCOMPARE(w.FrameList->count(), 2);
        dialogs->fileAnswers.push_back(file("missing.bmp"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        QCOMPARE(w.FrameList->count(), 2);
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QVERIFY(dialogs->messages.back().text.contains("missing.bmp"));
        // Delete on the shown picture keeps it; on an added frame removes it.
        dialogs->fileAnswers.push_back(wide);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        QCOMPARE(w.FrameList->count(), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        // Home selected the first row, the shown picture, so Delete must leave all three frames in
        // place.
        QCOMPARE(w.FrameList->count(), 3);
        screenshot(w, "display-export-frames");
        // Frames of two sizes are refused when saved, naming the file.
        dialogs->fileAnswers.push_back(file("walk.h"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier); // a button's letter clicks it a moment later
        // The click comes a moment after the key, so the message is waited for. The first of the
        // two is from the missing file above.
        QTRY_COMPARE(dialogs->messages.size(), std::size_t{2});
        QVERIFY(dialogs->messages.back().text.contains("walk.h"));
        QVERIFY(!QFile::exists(file("walk.h")));
        // Alt+S took the focus away from the list. It has to return there before End and Delete
        // can act on the last frame, the wide one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(w.FrameList->count(), 2);
        QCOMPARE(w.FrameList->currentRow(), 1);
        // Saved: the header the CLI writes of the same two pictures.
        dialogs->fileAnswers.push_back(file("walk.h"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(QFile::exists(file("walk.h")));
        // Still the two earlier messages: this save reported nothing.
        QCOMPARE(dialogs->messages.size(), std::size_t{2});
        const QString fromCli = file("cli/walk.h");
        QDir().mkpath(file("cli"));
        // The window takes the array name from the shown picture, walk1, while the output is
        // called walk.h. The name is therefore given to the tool explicitly, or the two headers
        // would differ.
        cliExport({"mono-msb", picturePath, second, "--output", fromCli, "--name", "walk1"});
        QCOMPARE(contents(file("walk.h")), contents(fromCli));
    }

    // The window may be opened before there is a picture. It then disables saving and uses the
    // byte count label to say what is needed.
    void withNoPictureNothingCanBeSaved() {
        DisplayExportWindow& w = openWindow();
        settle(w);
        QVERIFY(!w.SaveButton->isEnabled());
        QCOMPARE(w.ByteCountLabel->text(), QString("No picture: open one first."));
    }
};

// Generates main() with a QApplication. The class has Q_OBJECT inside a .cpp file, so its moc
// output is included below; without it the meta-object code would be undefined at link time.
QTEST_MAIN(DisplayExportTest)
#include "display_export_test.moc"
