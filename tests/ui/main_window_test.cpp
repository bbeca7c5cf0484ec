// The windows built at start, the main window's layout and states, Open,
// About and Exit, driven through handlers, actions and the fake dialogs.
#include "WindowFixture.h"

#include "ui/windows/windows.h"
#include "ui/windows/DisplayExportWindow.h"
#include "ui/windows/RawFinderWindow.h"
#include "support/bmp_builder.h"
#include "support/jpeg_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorvel;

// Checks the windows as they are built at start and then works the main window as a user would:
// opening files of each kind, pressing shortcuts, resizing, and showing and closing the other
// windows. Tests act through handlers, menu actions and simulated mouse and key input, then read
// back geometry, captions, enabled states and the requests and messages the fake dialogs recorded.
// Controls and menu items are looked up by object name, so those names are part of what is tested.
// The fixture sets the windows up anew around each test and each data row.
class MainWindowTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private:
    template <class T = QWidget>
    T* control(const char* name) {
        // A wrong name ends the whole run through qFatal with the name printed, so callers can use
        // the result without a null check. A control of another type than T counts as not found.
        T* w = form().findChild<T*>(name);
        if (!w) qFatal("no control %s", name);
        return w;
    }
    QAction* menu(const char* name) {
        // The first match is taken if several actions share the name; like control(), an unknown
        // name ends the run.
        const auto actions = form().findChildren<QAction*>(name);
        if (actions.isEmpty()) qFatal("no menu item %s", name);
        return actions.front();
    }

private slots:
    void initTestCase() { setUpApplication(); }
    void init() { setUpWindows(); }
    void cleanup() { tearDownWindows(); }

    void fiveWindowsAreCreatedWithTheirCaptionsAndSizes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("client");
        QTest::newRow("main") << "Form1" << "Quorvel" << QSize(622, 450);
        QTest::newRow("histogram") << "Form2" << "Histogram graph" << QSize(255, 233);
        QTest::newRow("rotation") << "Form3" << "Rotation" << QSize(559, 467);
        QTest::newRow("zoom") << "Form4" << "Zoom window" << QSize(573, 418);
        QTest::newRow("about") << "AboutBox" << "About" << QSize(460, 359);
    }
    void fiveWindowsAreCreatedWithTheirCaptionsAndSizes() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QSize, client);
        // These pointers are borrowed for the search; the windows stay owned by the fixture's set.
        ui::Form* forms[] = {windows->Form1.get(), windows->Form2.get(), windows->Form3.get(), windows->Form4.get(),
                             windows->AboutBox.get()};
        ui::Form* found = nullptr;
        // The window is matched by object name, so a row does not depend on the order of the
        // array.
        for (ui::Form* f : forms)
            if (f->objectName() == name) found = f;
        QVERIFY(found);
        QCOMPARE(found->windowTitle(), caption);
        QCOMPARE(found->client()->size(), client);
        // Of the five windows only the main one is on screen at start; the others exist but wait
        // to be shown.
        QCOMPARE(found->isVisible(), name == "Form1");
        QCOMPARE(QCoreApplication::applicationName(), QString("Quorvel"));
    }

    // Places are measured in the client area of 622 x 450. The parts of a group touch: Edit2 ends
    // at 90 + 33 = 123, where CSpinButton1 starts, and that one ends at 149, where CSpinButton2
    // starts.
    void controlsSitAtTheirLayoutPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Image1") << "Image1" << QRect(0, 0, 620, 380);
        // The status bar closes off the client area at the bottom: 431 + 19 = 450.
        QTest::newRow("StatusBar1") << "StatusBar1" << QRect(0, 431, 622, 19);
        QTest::newRow("Button1") << "Button1" << QRect(279, 404, 65, 20);
        QTest::newRow("Button2") << "Button2" << QRect(16, 404, 57, 20);
        QTest::newRow("Edit2") << "Edit2" << QRect(90, 404, 33, 21);
        QTest::newRow("CSpinButton1") << "CSpinButton1" << QRect(123, 404, 26, 19);
        QTest::newRow("CSpinButton2") << "CSpinButton2" << QRect(149, 404, 26, 19);
        QTest::newRow("Edit3") << "Edit3" << QRect(184, 404, 32, 21);
        QTest::newRow("CSpinButton3") << "CSpinButton3" << QRect(216, 404, 27, 20);
        QTest::newRow("CSpinButton4") << "CSpinButton4" << QRect(243, 404, 28, 20);
        QTest::newRow("ComboBox1") << "ComboBox1" << QRect(167, 349, 54, 21);
        QTest::newRow("ComboBox2") << "ComboBox2" << QRect(189, 324, 49, 21);
    }
    void controlsSitAtTheirLayoutPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QCOMPARE(control(name.toLatin1().constData())->geometry(), geometry);
    }

    // The last column is the x position the label has to stay clear of: the left edge of the next
    // label or list, or the client width of 622 where nothing follows.
    void labelsStartAtTheirPlacesWithTheirCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("nextControlLeft");
        QTest::newRow("Label1") << "Label1" << QPoint(91, 392) << "Width  +/-10 +/-1" << 183; // on Height's line
        QTest::newRow("Label2") << "Label2" << QPoint(183, 392) << "Height  +/-10 +/-1" << 622;
        QTest::newRow("Label3") << "Label3" << QPoint(16, 352) << "Select .raw file type (bits/pixel):" << 167;
        QTest::newRow("Label4") << "Label4" << QPoint(16, 328) << "Select .raw type to save (bits/pixel):" << 189;
    }
    void labelsStartAtTheirPlacesWithTheirCaptions() {
        QFETCH(QString, name);
        QFETCH(QPoint, position);
        QFETCH(QString, caption);
        QFETCH(int, nextControlLeft);
        auto* label = control<QLabel>(name.toLatin1().constData());
        QCOMPARE(label->pos(), position);
        QCOMPARE(label->text(), caption);
        // The caption shows whole with our font, and stops before the control on its right.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(caption));
        // right() is the last pixel column inside the label, hence the strict comparison. Label1
        // starts at 91 and may be up to 92 wide, which puts its last column at 182, just before
        // 183.
        QVERIFY(label->geometry().right() < nextControlLeft);
    }

    // Width and Height read as one line, so a change to the font or place of one label has to be
    // made to the other too.
    void theSizeCaptionsShareTheirFontAndLine() {
        auto* width = control<QLabel>("Label1");
        auto* height = control<QLabel>("Label2");
        QCOMPARE(width->font(), height->font());
        QCOMPARE(width->y(), height->y());
        QCOMPARE(width->height(), height->height());
    }

    // The icon the desktop's theme gets is the one every window shows.
    void windowsShowTheInstalledIcon() {
        const QIcon icon = QApplication::windowIcon();
        const QList<QSize> sizes = icon.availableSizes();
        // Each size has to be present in its own right; a scaled neighbour does not appear in
        // availableSizes().
        for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        const QImage large = icon.pixmap(QSize(256, 256)).toImage();
        // pixmap() may return a smaller picture than asked for, so the size is checked before
        // pixels are read at fixed places.
        QCOMPARE(large.size(), QSize(256, 256));
        QCOMPARE(QColor(large.pixel(128, 56)), QColor(200, 30, 30)); // the top of the lens
        QCOMPARE(qAlpha(large.pixel(4, 4)), 0);                        // outside the ramp
        // Equal cache keys mean that the form carries the application's icon itself and not a
        // second one that looks the same.
        QCOMPARE(form().windowIcon().cacheKey(), icon.cacheKey());
    }

    void startState() {
        // These belong to the raw file input and output and stay hidden until a raw file calls for
        // them.
        for (const char* hidden : {"Label1", "Label2", "Label3", "Label4", "Edit2", "Edit3", "CSpinButton1", "CSpinButton2",
                                   "CSpinButton3", "CSpinButton4", "ComboBox1", "ComboBox2", "Button1", "Button2"})
            QVERIFY2(!control(hidden)->isVisible(), hidden);
        QVERIFY(!control("Button1")->isEnabled());
        QVERIFY(!control("Button2")->isEnabled());
        // isVisible() is also false for a child of a hidden window. The visible picture area
        // proves that the checks above found controls hidden in their own right.
        QVERIFY(control("Image1")->isVisible());
        // 400 x 300 is the size a raw file is first tried at.
        QCOMPARE(control<QLineEdit>("Edit2")->text(), QString("400"));
        QCOMPARE(control<QLineEdit>("Edit3")->text(), QString("300"));
        // The width cannot be typed in; it changes in steps.
        QVERIFY(control<QLineEdit>("Edit2")->isReadOnly());
        QCOMPARE(form().statusText(), QString());
        QVERIFY(menu("File1")->isEnabled());
        // Edit and Transformation need a picture, so they start disabled, while File, Tools and
        // Help work without one.
        QVERIFY(!menu("Edit1")->isEnabled());
        QVERIFY(!menu("Transformation1")->isEnabled());
        QVERIFY(menu("Tools1")->isEnabled());
        QVERIFY(menu("Help1")->isEnabled());
    }

    void menuCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // The ampersand marks the access key and is part of the text compared, so moving a key to
        // another letter needs a change here.
        const std::pair<const char*, const char*> items[] = {
            {"File1", "&File"},
            {"Open1", "&Open"},
            {"Saveas1", "&Save as..."},
            {"Exit1", "E&xit"},
            {"Edit1", "&Edit"},
            {"Histogramtransformation1", "&Histogram transformation"},
            {"Showactualhistogramgraph1", "&Show actual histogram graph"},
            {"Equalize1", "&Equalize"},
            {"Filter1", "&Filter"},
            {"Lowpass1", "&Low pass (LP2 matrix)"},
            {"Highpass1", "&High pass (mean removal matrix)"},
            {"Verticaledge1", "&Vertical edge"},
            {"Horizontaledge1", "H&orizontal edge"},
            {"Verticalhorizontaledge1", "Vertical/horizontal &edge"},
            {"Undo1", "&Undo"},
            {"Transformation1", "&Transformation"},
            {"Rotation1", "&Rotation"},
            {"Zoom1", "&Zoom"},
            {"Tools1", "T&ools"},
            {"Exporttotablemonochromatic1", "Export to table 1byte/pix (&monochromatic)"},
            {"Exporttotable1byte8pix1", "Export to table 1byte/8pix (&B/W)"},
            {"Help1", "&Help"},
            {"About1", "&About"},
        };
        for (auto [name, caption] : items) QTest::newRow(name) << name << caption;
    }
    void menuCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(menu(name.toLatin1().constData())->text(), caption);
    }

    // Every menu and item can be reached with its Alt letter, one letter per
    // item within its menu.
    void everyMenuItemHasAnAccessKeyOfItsOwn() {
        // Each menu is a scope of its own, the menu bar included: a letter may come back in
        // another menu but not within the same one.
        std::vector<QWidget*> menus = {form().MainMenu1};
        for (QMenu* m : form().MainMenu1->findChildren<QMenu*>()) menus.push_back(m);
        for (QWidget* m : menus) {
            QString letters;
            for (QAction* item : m->actions()) {
                // A separator has no caption and so no letter to check.
                if (item->isSeparator()) continue;
                const QString text = item->text();
                const qsizetype at = text.indexOf('&');
                QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(item->objectName() + ": " + text));
                // Case makes no difference to an access key, so letters are compared in lower
                // case: "E&xit" gives x, and "H&orizontal edge" gives o because "&High pass" in
                // the same menu has h.
                const QChar letter = text[at + 1].toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(m->objectName() + ": " + text));
                letters += letter;
            }
        }
    }

    // The shortcuts, pressed where the keyboard delivers them; File's go off
    // while its menu is disabled.
    void shortcutsRunTheirCommands() {
        // Shortcuts fire in the active window, so the test waits for the activation before it
        // presses anything.
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
            // A key goes to the control with the focus, or to the active window when no control
            // has it.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            QTest::keyClick(target, key, modifiers);
        };
        press(Qt::Key_O); // cancelled
        QCOMPARE(dialogs->fileRequests.size(), std::size_t{1});
        QCOMPARE(dialogs->fileRequests.back().title, QString("Open"));
        // Opens a picture, so that Save As has something to save.
        open(writeBmp("p.bmp", 8, 8));
        press(Qt::Key_S);
        QCOMPARE(dialogs->fileRequests.back().title, QString("Save As"));
        press(Qt::Key_F1, Qt::NoModifier);
        QVERIFY(windows->AboutBox->isVisible());
        windows->AboutBox->close();
        // The About window had taken the activation; without giving it back, the next keys would
        // not go to the main window.
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        // Opening a raw file leaves the window waiting for a depth, with the File menu disabled.
        test::writeFile(file("r.raw").toStdString(), std::vector<std::uint8_t>(100));
        open(file("r.raw"));
        // The count stays the same if neither Open nor Save As asks for a file, and the window
        // still being visible shows that Ctrl+Q was ignored too.
        const std::size_t asked = dialogs->fileRequests.size();
        for (Qt::Key key : {Qt::Key_O, Qt::Key_S, Qt::Key_Q}) press(key);
        QCOMPARE(dialogs->fileRequests.size(), asked);
        QVERIFY(form().isVisible());
        press(Qt::Key_Escape, Qt::NoModifier); // the depth list gives up: File works again
        press(Qt::Key_Q);
        QVERIFY(!form().isVisible());
    }

    // Names are compared in order, so an item added, removed or moved shows up here.
    void menuBarOrderAndSubmenus() {
        QStringList top;
        for (QAction* a : form().MainMenu1->actions()) top << a->objectName();
        QCOMPARE(top, (QStringList{"File1", "Edit1", "Transformation1", "Tools1", "Help1"}));
        QStringList edit;
        for (QAction* a : form().Edit1->actions()) edit << a->objectName();
        QCOMPARE(edit, (QStringList{"Histogramtransformation1", "Filter1", "Undo1"}));
        QCOMPARE(form().Filter1->actions().size(), 5);
    }

    void tabOrderSkipsHiddenControls() {
        // Walk the focus chain from Button1; an editable list's line edit stands for the list.
        QList<QWidget*> chain;
        // The focus chain is a ring that leads back to its start, so the walk stops by count, once
        // it has the six controls.
        for (QWidget* w = form().Button1; w && chain.size() < 6; w = w->nextInFocusChain()) {
            // Controls the Tab key passes over are left out of the chain; the picture and labels
            // do not take part.
            if (!(w->focusPolicy() & Qt::TabFocus)) continue;
            QWidget* owner = qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget() : w;
            // A list and its line edit both appear in the ring but map to one owner, which is
            // added once.
            if (!chain.contains(owner)) chain << owner;
        }
        QCOMPARE(chain, (QList<QWidget*>{form().Button1, form().Button2, form().Edit2, form().Edit3, form().ComboBox1,
                                         form().ComboBox2}));
        // The spin buttons take no focus at all, so a click on one leaves it where it was.
        for (const char* spin : {"CSpinButton1", "CSpinButton2", "CSpinButton3", "CSpinButton4"})
            QCOMPARE(control(spin)->focusPolicy(), Qt::NoFocus);
    }

    void openCancelledChangesNothing() {
        // The whole state is kept and compared, so a cancelled Open may not alter any part the
        // state covers.
        const MainWindowState before = form().windowState();
        form().Open1Click();
        QCOMPARE(dialogs->fileRequests.size(), std::size_t{1});
        QVERIFY(form().windowState() == before);
        QVERIFY(dialogs->messages.empty());
    }

    void openUsesTheFilterAndRemembersTheChoice() {
        open(writeBmp("a.bmp", 4, 4));
        // The filter is written as pairs of caption and patterns split by bars, with stray
        // semicolons and blanks in some of them.
        QCOMPARE(dialogs->fileRequests[0].filter, QString("Bmp (*.bmp)|*.bmp; |Jpg (*.jpg *.jpeg *.jpe *.jfif) |*.jpg; *.jpeg; *.jpe; *.jfif; |Raw (*.raw)|*.raw"
                                                          "|Png (*.png)|*.png|All pictures|*.bmp; *.jpg; *.jpeg; *.jpe; *.jfif; *.raw; *.png"));
        // For Qt the patterns go into brackets with blanks between them. The last entry is checked
        // as it joins the patterns of all four kinds.
        QCOMPARE(ui::qtNameFilters(dialogs->fileRequests[0].filter).back(),
                 QString("All pictures (*.bmp *.jpg *.jpeg *.jpe *.jfif *.raw *.png)"));
        QCOMPARE(dialogs->fileRequests[0].filterIndex, 1);
        form().Open1Click(); // cancelled
        // The second request is cancelled, but it already carries the path chosen the first time.
        QCOMPARE(dialogs->fileRequests[1].fileName, file("a.bmp"));
    }

    // The picture area is 620 x 380. For 800 x 600 the height is the tighter limit: 380 / 600 of
    // 800 is 506.67, cut to 506. The smaller picture is not enlarged to fill the area.
    void openBmpShowsItProportionally_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("800x600 scaled down") << QSize(800, 600) << QSize(506, 380);
        QTest::newRow("300x200 at its own size") << QSize(300, 200) << QSize(300, 200);
    }
    void openBmpShowsItProportionally() {
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        const QString path = writeBmp("p.bmp", picture.width(), picture.height());
        open(path);
        QVERIFY(dialogs->messages.empty());
        QCOMPARE(form().Image1->shownImage().size(), shown);
        QCOMPARE(form().statusText(), path);
        QVERIFY(menu("Edit1")->isEnabled());
        QVERIFY(menu("Transformation1")->isEnabled());
        // The button belongs to raw files and stays disabled for a BMP.
        QVERIFY(!control("Button1")->isEnabled());
        screenshot(form(), "main-window-picture");
    }

    void openJpegShowsIt() {
        // The extension is in capitals on purpose: the kind of file is chosen without regard to
        // case.
        test::writeFile(file("photo.JPG").toStdString(),
                        test::encodeTestJpeg({64, 48, false, false, 90, [](int, int) { return 0x00336699u; }}));
        open(file("photo.JPG"));
        QVERIFY(dialogs->messages.empty());
        QVERIFY(form().shownPicture().isJpeg());
        QCOMPARE(form().Image1->shownImage().size(), QSize(64, 48));
        QVERIFY(menu("Edit1")->isEnabled());
    }

    void openRawShowsTheInputChoiceAndBlocksTheFileMenu() {
        // No file of this name is written here, yet no error appears: a raw file is not read until
        // its depth is chosen.
        open(file("dump.raw"));
        QVERIFY(control("Label3")->isVisible());
        QVERIFY(control("ComboBox1")->isVisible());
        // File stays blocked while the choice is open, so another file cannot be opened half way
        // through it. Tools and Help remain usable.
        QVERIFY(!menu("File1")->isEnabled());
        QVERIFY(menu("Tools1")->isEnabled());
        QVERIFY(menu("Help1")->isEnabled());
        QVERIFY(!menu("Edit1")->isEnabled());
        QVERIFY(form().shownPicture().isEmpty());
        QVERIFY(dialogs->messages.empty());
        screenshot(form(), "main-window-raw-choice");
    }

    void otherJpegNamesOpenAsJpeg_data() {
        QTest::addColumn<QString>("name");
        // JPE is in capitals to cover case here as well.
        for (const char* name : {"photo.jpeg", "photo.JPE", "photo.jfif"}) QTest::newRow(name) << name;
    }
    void otherJpegNamesOpenAsJpeg() {
        QFETCH(QString, name);
        test::writeFile(file(name).toStdString(),
                        test::encodeTestJpeg({32, 24, false, false, 90, [](int, int) { return 0x00336699u; }}));
        open(file(name));
        QVERIFY(dialogs->messages.empty());
        QVERIFY(form().shownPicture().isJpeg());
        QCOMPARE(form().Image1->shownImage().size(), QSize(32, 24));
        QVERIFY(menu("Edit1")->isEnabled());
    }

    void openUnknownExtensionNamesIt() {
        // A good picture is opened first, so the empty picture and disabled Edit menu below are
        // the work of the failed open and not just the start state.
        open(writeBmp("p.bmp", 10, 10));
        // These four bytes are the start of a real TIFF file; the message still goes by the
        // extension.
        test::writeFile(file("photo.tif").toStdString(), {'I', 'I', '*', 0});
        open(file("photo.tif"));
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].text, "Unknown picture file extension (.tif)\n" + file("photo.tif"));
        QCOMPARE(dialogs->messages[0].icon, ui::Dialogs::Icon::Error);
        QVERIFY(form().shownPicture().isEmpty());
        QVERIFY(form().Image1->shownImage().isNull());
        QVERIFY(!menu("Edit1")->isEnabled());
        QVERIFY(menu("File1")->isEnabled());
        // The status bar names the file that was tried, even though nothing is shown.
        QCOMPARE(form().statusText(), file("photo.tif"));
    }

    void openFailuresShowTheLoadersMessage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        // Empty content means that the test writes no file at all. In the text, %1 stands for the
        // full path, known only once the test folder exists.
        QTest::newRow("missing") << "gone.bmp" << QByteArray() << "Cannot open file %1.";
        QTest::newRow("damaged bmp") << "bad.bmp" << QByteArray("BMxx") << "Bitmap image is not valid.";
        // Just the start of the message is given, as the number after the sign is left open.
        QTest::newRow("not a jpeg") << "bad.jpg" << QByteArray("BMxx") << "JPEG error #";
        // The extension has to match as a whole: .bmp2 is unknown although it begins like .bmp and
        // the content starts with BM.
        QTest::newRow("bmp2") << "x.bmp2" << QByteArray("BM") << "Unknown picture file extension (.bmp2)";
    }
    void openFailuresShowTheLoadersMessage() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        if (!content.isEmpty()) test::writeFile(file(name).toStdString(), {content.begin(), content.end()});
        // As a picture is already shown, the failing open has to clear it.
        open(writeBmp("first.bmp", 8, 8));
        open(file(name));
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        const auto& m = dialogs->messages[0];
        QCOMPARE(m.caption, QString("Quorvel"));
        QCOMPARE(m.icon, ui::Dialogs::Icon::Error);
        // The start alone is compared, because a reason or the file name may follow on the next
        // line.
        QVERIFY2(m.text.startsWith(text.contains("%1") ? text.arg(file(name)) : text), qPrintable(m.text));
        // The file is named: in the message, or on the line after it.
        if (!text.contains("%1")) QCOMPARE(m.text.split('\n').value(1), file(name));
        // The path must appear exactly once, so a loader's message that names the file already
        // does not get it added again.
        QCOMPARE(m.text.count(file(name)), 1);
        QVERIFY(form().shownPicture().isEmpty());
        QVERIFY(!menu("Edit1")->isEnabled());
        QCOMPARE(form().statusText(), file(name));
    }

    void openErrorsGiveTheReasonOnTheirSecondLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "gone.jpg" << "No such file or directory";
        QTest::newRow("folder") << "folder.bmp" << "not a regular file";
    }
    void openErrorsGiveTheReasonOnTheirSecondLine() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // The folder's name ends in .bmp so that it passes the check of the extension and fails
        // when it is opened as a file.
        QDir(dir->path()).mkdir("folder.bmp");
        open(file(name));
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].text, "Cannot open file " + file(name) + ".\n" + reason);
    }

    // The window grows: the picture area with it, the controls below it
    // keeping their places against the bottom edge; it cannot shrink below
    // its layout size, the size it starts with.
    void theWindowGrowsAndThePictureWithIt() {
        open(writeBmp("big.bmp", 1600, 1200));
        // 1600 x 1200 has the shape of 800 x 600 and fits in the same way, at 506 x 380.
        QCOMPARE(form().Image1->shownImage().size(), QSize(506, 380));
        QVERIFY(form().maximumWidth() > 2000);
        form().resize(form().size() + QSize(300, 200));
        // The window system may apply a resize later, so the size is polled: 622 + 300 = 922 and
        // 450 + 200 = 650.
        QTRY_COMPARE(form().client()->size(), QSize(922, 650));
        // The picture area takes up the whole growth: 620 + 300 wide and 380 + 200 high.
        QCOMPARE(form().Image1->geometry(), QRect(0, 0, 920, 580));
        // The picture is scaled anew from its original, not from the smaller view: 580 / 1200 of
        // 1600 is 773.3, cut to 773.
        QCOMPARE(form().Image1->shownImage().size(), QSize(773, 580));
        // Controls below the picture move down with the bottom edge, 404 + 200 = 604, and keep
        // their left edge and size.
        QCOMPARE(control("Button1")->geometry(), QRect(279, 604, 65, 20));
        QCOMPARE(control("ComboBox2")->geometry(), QRect(189, 524, 49, 21));
        QCOMPARE(control("StatusBar1")->geometry(), QRect(0, 631, 922, 19));
        // The request lies far below the minimum, so the window stops at its layout size and the
        // starting geometry comes back.
        form().resize(100, 100);
        QTRY_COMPARE(form().client()->size(), QSize(622, 450));
        QCOMPARE(form().Image1->geometry(), QRect(0, 0, 620, 380));
        QCOMPARE(control("Button1")->geometry(), QRect(279, 404, 65, 20));
        form().showMaximized();
        // The maximized size depends on the screen, so the check asks just for more than the
        // layout width.
        QTRY_VERIFY(form().client()->width() > 622);
    }

    void aboutShowsOnceAndOkHidesIt() {
        TAboutBox& about = *windows->AboutBox;
        form().About1Click();
        QVERIFY(about.isVisible());
        // Moved away from where it opened, so that the checks below can tell whether showing it
        // again puts it back.
        about.move(10, 20);
        // With the window already open, a second call must leave both the window and its place
        // alone.
        form().About1Click();
        QVERIFY(about.isVisible());
        QCOMPARE(about.pos(), QPoint(10, 20));
        QTest::mouseClick(about.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        // The place also has to survive being hidden by OK and shown again.
        form().About1Click();
        QVERIFY(about.isVisible());
        QCOMPARE(about.pos(), QPoint(10, 20));
        screenshot(about, "about");
    }

    // About as the keyboard meets it: OK has the focus when the window
    // opens, so Enter and Space press it with no click; Enter and Escape also
    // close it from the memo.
    void aboutClosesFromTheKeyboard_data() {
        // An empty control name means that no click comes first and the key goes wherever the
        // window put the focus. Keys and modifiers travel as ints and are cast back.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter at once") << "" << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The keypad's Enter is a key code of its own and arrives with the keypad modifier, so it
        // needs its own row.
        QTest::newRow("keypad Enter at once") << "" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space at once") << "" << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("Escape at once") << "" << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Enter in the memo") << "Memo1" << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Escape in the memo") << "Memo1" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    }
    void aboutClosesFromTheKeyboard() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TAboutBox& about = *windows->AboutBox;
        for (int round = 0; round < 2; ++round) { // the second showing too
            menu("About1")->trigger();
            QVERIFY(about.isVisible());
            about.activateWindow(); // as the window manager does with a new window
            QVERIFY(QTest::qWaitForWindowActive(&about));
            // In the second round this also shows that the focus returns to OK after a round that
            // ended in the memo.
            QCOMPARE(test::focusWidget()->objectName(), QString("OKButton"));
            if (!control.isEmpty()) test::clickInto(about.findChild<QWidget*>(control));
            test::pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QVERIFY(!about.isVisible());
        }
    }

    // Escape closes each tool window as its Close does, with no click first:
    // the keys go where the window manager's activation puts the focus.
    void escapeClosesEveryToolWindow_data() {
        // The names are object names. The first three windows are built at start; the last two are
        // fetched from the main window after their command has run.
        QTest::addColumn<QString>("window");
        for (const char* name : {"Form2", "Form3", "Form4", "DisplayExportWindow", "RawFinderForm"})
            QTest::newRow(name) << name;
    }
    void escapeClosesEveryToolWindow() {
        QFETCH(QString, window);
        // The histogram, rotation and zoom items sit in menus that are enabled once a picture is
        // open.
        open(writeBmp("p.bmp", 64, 48));
        QWidget* tool = nullptr;
        if (window == "Form2") {
            form().Showactualhistogramgraph1->trigger();
            tool = windows->Form2.get();
        } else if (window == "Form3") {
            form().Rotation1->trigger();
            tool = windows->Form3.get();
        } else if (window == "Form4") {
            form().Zoom1->trigger();
            tool = windows->Form4.get();
        } else if (window == "DisplayExportWindow") {
            form().Exportfordisplay1->trigger();
            tool = form().displayExportWindow();
        } else {
            // The dump is 64 x 48 bytes with a ramp along each row of 64. The largest value is 63
            // * 3 + 47 = 236, so nothing wraps and neighbouring rows differ by one.
            std::vector<std::uint8_t> dump(64 * 48);
            for (std::size_t i = 0; i < dump.size(); ++i) dump[i] = static_cast<std::uint8_t>(i % 64 * 3 + i / 64);
            test::writeFile(file("dump.raw").toStdString(), dump);
            // Queued before the trigger, because the command asks for its file while it runs.
            dialogs->fileAnswers.push_back(file("dump.raw"));
            form().Findrawlayout1->trigger();
            tool = form().rawFinderWindow();
        }
        QVERIFY(tool && tool->isVisible());
        // Makes sure that the branch above fetched the window the row names.
        QCOMPARE(tool->objectName(), window);
        tool->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tool));
        // The key goes to the control that got the focus on activation, or to the window itself if
        // none did.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : tool;
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!tool->isVisible());
        // Escape closes the tool window alone and must not reach the main window.
        QVERIFY(form().isVisible());
    }

    void aboutTextAndLinks() {
        TAboutBox& about = *windows->AboutBox;
        const AboutLinks links = defaultAboutLinks();
        auto* memo = about.findChild<QPlainTextEdit*>("Memo1");
        QVERIFY(memo->isReadOnly());
        // The line count guards the memo's text against lost or added lines without repeating it
        // here.
        QCOMPARE(memo->toPlainText().split('\n').size(), 23);
        QCOMPARE(about.findChild<QLabel*>("ProductName")->text(), QString("Quorvel"));
        QCOMPARE(about.findChild<QLabel*>("Version")->text(), QString("Version 0.01"));
        about.show();
        QTest::mouseClick(about.findChild<QLabel*>("URLlabel"), Qt::LeftButton);
        QTest::mouseClick(about.findChild<QLabel*>("Comments"), Qt::LeftButton);
        // The fake dialogs record the addresses in the order of the clicks, the web page first and
        // then the mail link, and no browser is opened.
        QCOMPARE(dialogs->urls, (std::vector<QString>{QString::fromStdString(links.webAddress),
                                                     QString::fromStdString(mailtoLink(links))}));
        QVERIFY(dialogs->urls[1].startsWith("mailto:" + QString::fromStdString(links.mailAddress) + "?subject="));
    }

    void exitClosesEveryWindow() {
        // The other windows are shown first, since a hidden window would pass the check below
        // without Exit doing anything.
        windows->AboutBox->show();
        windows->Form2->show();
        windows->Form3->show();
        windows->Form4->show();
        menu("Exit1")->trigger();
        for (QWidget* w : std::initializer_list<QWidget*>{windows->Form1.get(), windows->Form2.get(), windows->Form3.get(),
                                                          windows->Form4.get(), windows->AboutBox.get()})
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void everyControlShowsItsCaptionWhole() {
        screenshot(form(), "main-window");
        // Show every control at once, as no single state does, to look at them all.
        for (QWidget* w : form().client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->show();
        screenshot(form(), "main-window-all-controls");
        for (const char* name : {"Button1", "Button2"}) {
            auto* button = control<QPushButton>(name);
            // The ampersand marks the access key and is not drawn, so it is taken out before
            // measuring. text() returns a copy, and the button keeps its caption.
            const int textWidth = button->fontMetrics().horizontalAdvance(button->text().remove('&'));
            // The four extra pixels leave room for two on each side of the caption.
            QVERIFY2(textWidth + 4 <= button->width(), name);
        }
    }
};

// QTEST_MAIN supplies main and runs the slots in the order they are declared; the moc output has
// to follow because the class is defined in this source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
