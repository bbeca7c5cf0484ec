// Files named on the command line and files dropped on the main window: both
// open as a confirmed Open does. Drops go through the window's own handlers,
// delivered to its native window as the platform delivers them.
#include "UserInput.h"
#include "WindowFixture.h"

#include "ui/windows/windows.h"
#include "support/bmp_builder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <memory>

using namespace quorvel;

// Proves that files named at start and files dropped on the window end in the state a confirmed
// Open leaves. A test writes its files into the fixture's folder, passes them to
// openFilesGivenAtStart or dragAndDrop, then compares the status text, the shown bitmap, the menus
// and the messages recorded by the dialogs. The windows are set up before each test and torn down
// after it, so no picture or message is left over from an earlier test. The raw cases need a
// further step: typing a depth before the file is read and the File menu returns.
class StartAndDropTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private:
    // The bytes are all alike because the tests check just the size that arrives. The full path is
    // returned so that the call can stand inside open().
    QString writeRaw(const QString& name, int size) {
        test::writeFile(file(name).toStdString(), std::vector<std::uint8_t>(static_cast<std::size_t>(size), 0x55));
        return file(name);
    }
    // Takes complete addresses with their scheme, so that a web address can be dropped as well as
    // a file. A drag event holds just a pointer to the data, so the owner returned here must live
    // until the events are sent; a temporary in the argument of dragAndDrop does, up to the end of
    // that full expression.
    static std::unique_ptr<QMimeData> urls(const QStringList& addresses) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> list;
        for (const QString& a : addresses) list << QUrl(a);
        data->setUrls(list);
        return data;
    }
    // fromLocalFile adds the file scheme. A bare path given to QUrl would have none and would not
    // count as a local file.
    static std::unique_ptr<QMimeData> localFiles(const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> list;
        for (const QString& p : paths) list << QUrl::fromLocalFile(p);
        data->setUrls(list);
        return data;
    }
    // The events a drag over the picture and a drop there bring, sent to the
    // native window. Returns whether the drag was accepted before the drop.
    bool dragAndDrop(const QMimeData& data) {
        QWindow* window = form().windowHandle();
        // The events go to the native window, so the centre of the picture control is converted to
        // the form's coordinates.
        const QPointF at = form().Image1->mapTo(&form(), form().Image1->rect().center());
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        // Both answers count: a drag let in on entering can still be refused when it moves.
        const bool accepted = enter.isAccepted() && move.isAccepted();
        if (accepted) {
            // The drop carries the action that the move handler settled on, as a real drag would.
            QDropEvent drop(at, move.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &drop);
        } else {
            // A refused drag ends by leaving, so that the window's handlers see a complete
            // sequence and no drag stays half finished for the next call.
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
        }
        // Runs whatever the handlers may have queued, so that the caller's checks see the outcome.
        QCoreApplication::processEvents();
        return accepted;
    }
    // A drop that the platform delivers although the drag was refused (some
    // sources drop anyway).
    void dropRegardless(const QMimeData& data) {
        QWindow* window = form().windowHandle();
        const QPoint at = form().Image1->mapTo(&form(), form().Image1->rect().center());
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        // Sent without looking at the answer to the enter event, so the drop handler has to refuse
        // by itself.
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        QCoreApplication::processEvents();
    }
    void checkShows(const QString& path, QSize size) {
        // A failing check here returns from this helper alone; the calling test is marked failed
        // but runs on.
        QCOMPARE(form().statusText(), path);
        const Bitmap* shown = form().shownPicture().shownBitmap();
        // Must come before the size checks, which read through the pointer.
        QVERIFY(shown);
        QCOMPARE(shown->width(), size.width());
        QCOMPARE(shown->height(), size.height());
        QVERIFY(form().Edit1->menuAction()->isEnabled());
        QVERIFY(form().Transformation1->menuAction()->isEnabled());
    }
    // The next Open offers the file opened last, as after a confirmed dialog.
    void checkOpenOffers(const QString& path) {
        form().Open1Click();
        // back() is the request made by the click above. The helper adds a request of its own, so
        // a test that expects no requests has to check that first.
        QCOMPARE(dialogs->fileRequests.back().fileName, path);
    }

private slots:
    void initTestCase() { setUpApplication(); }
    void init() { setUpWindows(); }
    void cleanup() {
        // One test makes the fixture's folder the current directory. The process moves out before
        // the folder is torn down, and later tests do not inherit the setting.
        QDir::setCurrent(QDir::tempPath());
        tearDownWindows();
    }

    void aFileGivenAtStartOpensByItsFullPath() {
        writeBmp("a.bmp", 6, 4);
        QDir::setCurrent(dir->path());
        // The name is relative and resolves just from the folder set above; the status text must
        // still show the full path, without the dot.
        form().openFilesGivenAtStart({"./a.bmp"});
        checkShows(file("a.bmp"), QSize(6, 4));
        QVERIFY(dialogs->messages.empty());
        QVERIFY(dialogs->fileRequests.empty());
        checkOpenOffers(file("a.bmp"));
    }

    void ofSeveralFilesTheFirstOpensAndOneMessageNamesTheRest() {
        writeBmp("a.bmp", 6, 4);
        writeBmp("b.bmp", 3, 3);
        // The second file exists in the fixture's folder and the third is not created here. A
        // single message, with no load error, shows that neither was tried, and the names appear
        // in it as they were given.
        form().openFilesGivenAtStart({file("a.bmp").toStdString(), "b.bmp", "/elsewhere/c.raw"});
        checkShows(file("a.bmp"), QSize(6, 4));
        QCOMPARE(dialogs->messages.size(), std::size_t(1));
        QCOMPARE(dialogs->messages[0].caption, QString("Quorvel"));
        QCOMPARE(dialogs->messages[0].text,
                 QString("Quorvel shows one picture at a time, so these files were not opened:\nb.bmp\n/elsewhere/c.raw"));
    }

    void aFileGivenAtStartThatFailsShowsTheLoadersError() {
        form().openFilesGivenAtStart({file("missing.jpg").toStdString()});
        QCOMPARE(dialogs->messages.size(), std::size_t(1));
        QCOMPARE(dialogs->messages[0].icon, ui::Dialogs::Icon::Error);
        QVERIFY2(dialogs->messages[0].text.startsWith("Cannot open file " + file("missing.jpg")),
                 qPrintable(dialogs->messages[0].text));
        // The path stays in the status text after the failure, while no bitmap is shown and the
        // Edit menu is off.
        QCOMPARE(form().statusText(), file("missing.jpg"));
        QVERIFY(!form().shownPicture().shownBitmap());
        QVERIFY(!form().Edit1->menuAction()->isEnabled());
    }

    // The raw import reads the file from where a confirmed Open keeps it.
    void aRawFileGivenAtStartWaitsForItsDepthAndIsReadFromThere() {
        writeRaw("dump.raw", 120'000);
        form().openFilesGivenAtStart({file("dump.raw").toStdString()});
        QVERIFY(form().ComboBox1->isVisible());
        QVERIFY(!form().File1->menuAction()->isEnabled());
        test::typeInto(form().ComboBox1, "8");
        // Equal to the size written above, which shows that the import found the file by the path
        // given at start.
        QCOMPARE(working->RawFileSize, 120'000);
        QVERIFY(form().File1->menuAction()->isEnabled());
        QVERIFY(form().Button2->isVisible());
    }

    void aDroppedFileOpens() {
        writeBmp("first.bmp", 2, 2);
        writeBmp("dropped.bmp", 5, 7);
        open(file("first.bmp"));
        // Gives the form something to undo; otherwise the check after the drop would hold without
        // proving anything.
        form().Lowpass1Click();
        QVERIFY(form().Undo1->isEnabled());
        QVERIFY(dragAndDrop(*localFiles({file("dropped.bmp")})));
        checkShows(file("dropped.bmp"), QSize(5, 7));
        QVERIFY(!form().Undo1->isEnabled()); // as after Open, nothing to undo
        QVERIFY(dialogs->messages.empty());
        checkOpenOffers(file("dropped.bmp"));
    }

    void aDroppedRawFileWaitsForItsDepthAndIsReadFromThere() {
        writeRaw("dropped.raw", 60'000);
        QVERIFY(dragAndDrop(*localFiles({file("dropped.raw")})));
        QVERIFY(form().ComboBox1->isVisible());
        test::typeInto(form().ComboBox1, "8");
        QCOMPARE(working->RawFileSize, 60'000);
    }

    void aDroppedFileThatFailsShowsTheLoadersError() {
        QFile text(file("notes.bmp"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a bitmap");
        // Closing flushes the text to disk before the loader opens the file.
        text.close();
        QVERIFY(dragAndDrop(*localFiles({file("notes.bmp")})));
        QCOMPARE(dialogs->messages.size(), std::size_t(1));
        QCOMPARE(dialogs->messages[0].icon, ui::Dialogs::Icon::Error);
        QCOMPARE(dialogs->messages[0].text, "Bitmap image is not valid.\n" + file("notes.bmp"));
        QCOMPARE(form().statusText(), file("notes.bmp"));
    }

    void dropsThatAreNotOneLocalFileSayWhatIsAccepted_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("two files") << QStringList{"file:///p/a.jpg", "file:///p/b.bmp"}
                                   << "Quorvel opens one file at a time, and 2 were dropped.";
        QTest::newRow("a web address") << QStringList{"https://pictures.example/cat.jpg"}
                                       << "What was dropped is not a file of this computer.";
        // The empty list marks the row that drops plain text; the test adds the text itself.
        QTest::newRow("text") << QStringList{} << "What was dropped is not a file of this computer.";
    }
    void dropsThatAreNotOneLocalFileSayWhatIsAccepted() {
        QFETCH(QStringList, addresses);
        QFETCH(QString, firstLine);
        writeBmp("shown.bmp", 4, 4);
        // With a picture already open, the last check can show that a rejected drop leaves it in
        // place.
        open(file("shown.bmp"));
        std::unique_ptr<QMimeData> data = urls(addresses);
        if (addresses.isEmpty()) data->setText("a picture of a cat");
        // The drag is accepted although the content is unsuitable, because the explanation comes
        // with the drop.
        QVERIFY(dragAndDrop(*data));
        QCOMPARE(dialogs->messages.size(), std::size_t(1));
        QCOMPARE(dialogs->messages[0].caption, QString("Quorvel"));
        QCOMPARE(dialogs->messages[0].text,
                 firstLine + "\n\nDrop one picture file of this computer here: a BMP, JPEG or raw file.");
        checkShows(file("shown.bmp"), QSize(4, 4));
    }

    void aFolderDroppedSaysWhatIsAccepted() {
        // The folder carries a picture's extension, so its name alone does not give it away.
        QVERIFY(QDir(dir->path()).mkdir("holiday.jpg"));
        QVERIFY(dragAndDrop(*localFiles({file("holiday.jpg")})));
        QCOMPARE(dialogs->messages.size(), std::size_t(1));
        QVERIFY(dialogs->messages[0].text.startsWith(file("holiday.jpg") + " is a folder."));
        QCOMPARE(form().statusText(), QString());
    }

    void dropsAreRefusedWhileARawDepthIsAwaited() {
        writeBmp("a.bmp", 4, 4);
        open(writeRaw("dump.raw", 1000));
        QVERIFY(!form().File1->menuAction()->isEnabled());
        QVERIFY(!dragAndDrop(*localFiles({file("a.bmp")})));
        // This address is accepted and explained at other times; while the depth is awaited it is
        // refused without a message.
        QVERIFY(!dragAndDrop(*urls({"https://pictures.example/cat.jpg"})));
        dropRegardless(*localFiles({file("a.bmp")}));
        QVERIFY(dialogs->messages.empty());
        QCOMPARE(form().statusText(), file("dump.raw"));
        QVERIFY(form().ComboBox1->isVisible());
        QVERIFY(!form().shownPicture().shownBitmap());

        test::typeInto(form().ComboBox1, "8");
        // The same file that was refused above is accepted once the depth is given, so the refusal
        // ends with the wait.
        QVERIFY(dragAndDrop(*localFiles({file("a.bmp")})));
        checkShows(file("a.bmp"), QSize(4, 4));
    }
};

QTEST_MAIN(StartAndDropTest)
#include "start_and_drop_test.moc"
