// The histogram window, Equalize, the five filters and the two table exports,
// each driven through the main window with the fake dialogs; and the same
// results from quorvel-cli, byte for byte.
#include "WindowFixture.h"

#include "ui/windows/windows.h"
#include "export/table.h"
#include "files/bmp.h"
#include "imaging/filters.h"
#include "imaging/gray.h"
#include "support/bmp_builder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorvel;

// Triggers the main window's histogram, equalize, filter, export and undo commands, then checks
// the dialogs shown, the picture left behind and the files written. Input pictures are written to
// the test folder, opened through the window and compared with a copy kept beforehand, with
// applyFilter or with what quorvel-cli writes. The fixture supplies the windows and the fake
// dialogs; a file answer has to be queued before the command that asks for it, and an empty queue
// means the user cancelled. The windows are set up anew for each test, which the counts of
// messages rely on.
class GrayCommandsTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private:
    // The raw file just opened read at 8 bits as a user does it: the depth
    // typed, the width stepped up and back so the size check runs, Refresh.
    void readRawAtEightBits() {
        test::typeInto(form().ComboBox1, "8");
        // The click gives the width field the focus, so the arrow keys go to it.
        test::clickInto(form().Edit2);
        // The callers' files hold 120'000 bytes, which fits the starting 400 x 300 at one byte per
        // pixel. Up moves the width off that match and Down brings it back.
        test::pressKey(Qt::Key_Up);
        test::pressKey(Qt::Key_Down); // the size check passes
        QTest::mouseClick(form().Button1, Qt::LeftButton);
    }
    // A 24-bit BMP of w x h with a colour pattern, opened in the main window.
    QString openPattern(const QString& name, int w, int h) {
        test::BmpLayout s;
        s.width = w;
        s.height = h;
        // Each pixel adds three bytes, so a row holds w * 3 of them and no padding is added here.
        // The casts keep the low eight bits: x = 39 gives 351, stored as 95.
        for (int y = 0; y < h; ++y) {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < w; ++x) {
                row.push_back(static_cast<std::uint8_t>(x * 9));
                row.push_back(static_cast<std::uint8_t>(y * 13));
                row.push_back(static_cast<std::uint8_t>((x * y) & 255));
            }
            s.rows.push_back(row);
        }
        // The file has to be on disk before open() reads it. Its path is returned so that a test
        // can hand the same input to quorvel-cli.
        test::writeFile(file(name).toStdString(), test::buildBmp(s));
        open(file(name));
        return file(name);
    }
    void cli(const QStringList& args) {
        QProcess p;
        p.start(QUORVEL_CLI, args);
        // A check that fails in this helper marks the test as failed but returns from the helper
        // alone; the calling test goes on to its next line. The limit is one minute.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    }
    void saveShownAs(const QString& path) {
        // The answer is queued first because Saveas1Click asks for the file name while it runs.
        dialogs->fileAnswers.push_back(path);
        form().Saveas1Click();
    }

private slots:
    void initTestCase() { setUpApplication(); }
    // Qt Test runs init and cleanup around each test function, and around each row of one that has
    // data.
    void init() { setUpWindows(); }
    void cleanup() { tearDownWindows(); }

    void histogramShowsTheGraphWindowAndKeepsThePicture() {
        openPattern("p.bmp", 40, 30);
        // Kept from before the command, to show at the end that drawing the graph left the open
        // picture alone.
        const Bitmap before = *form().shownPicture().shownBitmap();
        form().Showactualhistogramgraph1->trigger();
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].icon, ui::Dialogs::Icon::Information);
        QCOMPARE(dialogs->messages[0].caption, QString("Histogram graph info"));
        QCOMPARE(dialogs->messages[0].text,
                 QString("This graph will be created for picture converted to grayscale.\nPicture will be not changed."));
        TForm2& graphWindow = *windows->Form2;
        QVERIFY(graphWindow.isVisible());
        QCOMPARE(graphWindow.client()->size(), QSize(255, 233));
        const QImage& graph = graphWindow.Image1->shownImage();
        // One pixel more each way than the client area of 255 x 233; the 256 columns stand for the
        // gray levels 0 to 255.
        QCOMPARE(graph.size(), QSize(256, 234));
        int blackPixels = 0;
        for (int y = 0; y < 234; ++y)
            for (int x = 0; x < 256; ++x) blackPixels += graph.pixel(x, y) == qRgb(0, 0, 0);
        // The top row stays white above a full bar, as the second run shows, so one bar has at
        // most 233 black pixels. More than 233 means that more than one level was drawn.
        QVERIFY(blackPixels > 233);
        screenshot(graphWindow, "histogram-window");
        QVERIFY(*form().shownPicture().shownBitmap() == before);
        std::int64_t total = 0;
        for (std::int32_t c : working->Histogram) total += c;
        // Each pixel is counted once: 40 x 30 = 1200.
        QCOMPARE(total, std::int64_t{1200});

        // A second run draws on a fresh white picture: one colour gives one bar.
        Bitmap plain(10, 10);
        // The new bitmap is left as it was made, all white, so its 100 pixels fall into level 255
        // and leave the other columns empty.
        test::writeFile(file("white.bmp").toStdString(), encodeBmp(plain));
        open(file("white.bmp"));
        form().Showactualhistogramgraph1->trigger();
        const QImage& second = graphWindow.Image1->shownImage();
        // A bar left over from the first picture would show as black in this bottom row.
        for (int x = 0; x < 255; ++x) QCOMPARE(second.pixel(x, 233), qRgb(255, 255, 255));
        QCOMPARE(second.pixel(255, 233), qRgb(0, 0, 0));
        // Even a bar that holds the whole picture stops below the top row.
        QCOMPARE(second.pixel(255, 0), qRgb(255, 255, 255));
    }

    void equalizeWarnsAndTurnsThePictureGray() {
        openPattern("p.bmp", 20, 10);
        form().Equalize1->trigger();
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].icon, ui::Dialogs::Icon::Warning);
        QCOMPARE(dialogs->messages[0].caption, QString("Warning"));
        QCOMPARE(dialogs->messages[0].text, QString("Warning! Output picture will be converted to grayscale 8bit"));
        const Bitmap& shown = *form().shownPicture().shownBitmap();
        // The picture turns gray in its values, not in its format: it keeps 24 bits, with the
        // three channels equal in each pixel.
        QCOMPARE(shown.format(), PixelFormat::Rgb24);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                const Colour c = shown.pixel(x, y);
                QVERIFY(red(c) == green(c) && green(c) == blue(c));
            }
        // HistogramMax ends up as the number of pixels, 20 x 10 = 200.
        QCOMPARE(working->HistogramMax, 200);
    }

    // The filter kind travels as an int, and the test casts it back to FilterKind. The first
    // column is the object name of the menu action.
    void filtersReplaceThePictureWithoutAWord_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("kind");
        QTest::newRow("low pass") << "Lowpass1" << int(FilterKind::LowPass);
        QTest::newRow("high pass") << "Highpass1" << int(FilterKind::HighPass);
        QTest::newRow("vertical") << "Verticaledge1" << int(FilterKind::VerticalEdge);
        QTest::newRow("horizontal") << "Horizontaledge1" << int(FilterKind::HorizontalEdge);
        // The item captioned as vertical/horizontal edge runs the kind called DiagonalEdge, which
        // quorvel-cli knows as diagonal-edge.
        QTest::newRow("diagonal") << "Verticalhorizontaledge1" << int(FilterKind::DiagonalEdge);
    }
    void filtersReplaceThePictureWithoutAWord() {
        QFETCH(QString, item);
        QFETCH(int, kind);
        openPattern("p.bmp", 12, 9);
        const Bitmap before = *form().shownPicture().shownBitmap();
        // A row has to give the object name of an existing action, since findChild returns null
        // for an unknown name.
        form().findChild<QAction*>(item)->trigger();
        QVERIFY(dialogs->messages.empty());
        // The expected picture is worked out from the copy taken before the command, so the menu
        // item must have run this kind exactly once.
        QVERIFY(*form().shownPicture().shownBitmap() == applyFilter(before, static_cast<FilterKind>(kind)));
        // The Edit menu stays enabled, so another command can follow on the result.
        QVERIFY(form().Edit1->menuAction()->isEnabled());
    }

    // The kind column serves twice: as the argument for quorvel-cli and to pick the prefix the
    // table must start with.
    void exportsShowTheirNoteAndWriteTheTable_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("hex") << "Exporttotablemonochromatic1" << kHexExportCaption << kHexExportText << "hex";
        QTest::newRow("bin") << "Exporttotable1byte8pix1" << kBinExportCaption << kBinExportText << "bin";
    }
    void exportsShowTheirNoteAndWriteTheTable() {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        const QString in = openPattern("p.bmp", 9, 7);
        // The answer ends in .dat although the dialog's default extension is c; the table must
        // land under the name as answered.
        dialogs->fileAnswers.push_back(file("table.dat"));
        form().findChild<QAction*>(item)->trigger();
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].icon, ui::Dialogs::Icon::Information);
        QCOMPARE(dialogs->messages[0].caption, caption);
        QCOMPARE(dialogs->messages[0].text, text);
        // This refers to the last recorded request, so it is read before the second trigger below
        // adds another one.
        const ui::FileDialogRequest& asked = dialogs->fileRequests.back();
        QCOMPARE(asked.title, QString("Select output table file"));
        QCOMPARE(asked.fileName, QString("picture_table.c"));
        QCOMPARE(asked.defaultExtension, QString("c"));
        QCOMPARE(asked.filter, QString("c (*.c)|*.c; |dat (*.dat) |*.dat"));
        // The program's table and quorvel-cli's are the same bytes.
        cli({"export", kind, in, file("cli-table.c")});
        QCOMPARE(contents(file("table.dat")), contents(file("cli-table.c")));
        // Two empty files would also compare equal. The prefix shows that a table was written, and
        // in the right notation.
        QVERIFY(contents(file("table.dat")).startsWith(kind == "hex" ? "0x" : "0b"));
        // The dialog offers the last name next time.
        form().findChild<QAction*>(item)->trigger();
        // No answer is queued for this second run, so it is cancelled, but the request it made is
        // still recorded.
        QCOMPARE(dialogs->fileRequests.back().fileName, file("table.dat"));
    }

    void exportToAFileThatCannotBeCreatedIsReported() {
        openPattern("p.bmp", 4, 4);
        // The folder no/such does not exist, so creating the file fails with the system's own
        // reason.
        dialogs->fileAnswers.push_back(file("no/such/t.c"));
        form().Exporttotablemonochromatic1->trigger();
        // The information comes first, as for an export that works, and the error follows it as
        // the second message.
        QCOMPARE(dialogs->messages.size(), std::size_t{2});
        QCOMPARE(dialogs->messages[1].text, "Cannot create file " + file("no/such/t.c") + ".\nNo such file or directory");
        QCOMPARE(dialogs->messages[1].caption, QString("Quorvel"));
    }

    void exportCancelledWritesNothingAfterItsInformation() {
        openPattern("p.bmp", 4, 4);
        form().Exporttotable1byte8pix1->trigger(); // cancelled
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].caption, QString(kBinExportCaption));
        // The input picture must be the sole file in the folder: a cancelled export leaves not
        // even an empty table.
        QCOMPARE(QDir(file("")).entryList(QDir::Files), QStringList{"p.bmp"});
    }

    // The command column holds the words that go before the input and output paths, as in "filter
    // lowpass p.bmp cli.bmp".
    void commandResultsMatchTheCommandLineByteForByte_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("command");
        QTest::newRow("equalize") << "Equalize1" << QStringList{"equalize"};
        QTest::newRow("low pass") << "Lowpass1" << QStringList{"filter", "lowpass"};
        QTest::newRow("high pass") << "Highpass1" << QStringList{"filter", "highpass"};
        QTest::newRow("diagonal") << "Verticalhorizontaledge1" << QStringList{"filter", "diagonal-edge"};
    }
    void commandResultsMatchTheCommandLineByteForByte() {
        QFETCH(QString, item);
        QFETCH(QStringList, command);
        // At 33 pixels a row takes 99 bytes, which a BMP pads to 100, so the comparison covers the
        // padding bytes as well.
        const QString in = openPattern("p.bmp", 33, 21);
        form().findChild<QAction*>(item)->trigger();
        saveShownAs(file("program.bmp"));
        cli(command + QStringList{in, file("cli.bmp")});
        QCOMPARE(contents(file("program.bmp")), contents(file("cli.bmp")));
        // The pixels alone take 2079 bytes, so a larger file shows that the two did not match
        // merely by being empty.
        QVERIFY(contents(file("cli.bmp")).size() > 33 * 21 * 3);
    }

    void undoBringsBackThePictureBeforeTheCommand_data() {
        QTest::addColumn<QString>("item");
        for (const char* item : {"Equalize1", "Lowpass1", "Highpass1", "Verticaledge1", "Horizontaledge1",
                                 "Verticalhorizontaledge1"})
            QTest::newRow(item) << item;
    }
    void undoBringsBackThePictureBeforeTheCommand() {
        QFETCH(QString, item);
        // Uneven, so that every filter changes it (the high pass keeps a plane).
        test::BmpLayout s;
        s.width = 40;
        s.height = 30;
        // The squares make the steps between neighbours grow: along the first row the first
        // channel goes 0, 7, 28, 63. The other two channels follow 50 and 100 higher, and sums
        // past 255 wrap.
        for (int y = 0; y < s.height; ++y) {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < s.width; ++x)
                for (int c = 0; c < 3; ++c) row.push_back(static_cast<std::uint8_t>((x * x * 7 + y * y * 3 + c * 50) & 255));
            s.rows.push_back(row);
        }
        test::writeFile(file("u.bmp").toStdString(), test::buildBmp(s));
        open(file("u.bmp"));
        QVERIFY(!form().Undo1->isEnabled());
        const Bitmap opened = *form().shownPicture().shownBitmap();
        // The image on screen is kept besides the bitmap, because undo has to bring back both.
        const QImage openedImage = form().Image1->shownImage();
        form().findChild<QAction*>(item)->trigger();
        // Without this check a command that did nothing would pass the comparison after the undo.
        QVERIFY(!(*form().shownPicture().shownBitmap() == opened));
        QVERIFY(form().Undo1->isEnabled());
        form().Undo1->trigger();
        QVERIFY(*form().shownPicture().shownBitmap() == opened);
        QCOMPARE(form().Image1->shownImage(), openedImage);
        QVERIFY(!form().Undo1->isEnabled()); // one level
    }

    void undoIsTheLastItemOfTheEditMenuWithCtrlZ() {
        const QList<QAction*> items = form().Edit1->actions();
        QCOMPARE(items.back(), form().Undo1);
        QCOMPARE(form().Undo1->text(), QString("&Undo"));
        QCOMPARE(form().Undo1->shortcut(), QKeySequence("Ctrl+Z"));
    }

    void undoGoesBackOneCommandOnly() {
        openPattern("p.bmp", 40, 30);
        form().Lowpass1->trigger();
        // Undo must return to this result of the first command, not to the picture as it was
        // opened.
        const Bitmap afterFirst = *form().shownPicture().shownBitmap();
        form().Highpass1->trigger();
        form().Undo1->trigger();
        QVERIFY(*form().shownPicture().shownBitmap() == afterFirst);
        QVERIFY(!form().Undo1->isEnabled());
    }

    void openAndRefreshLeaveNothingToUndo() {
        openPattern("p.bmp", 40, 30);
        form().Lowpass1->trigger();
        QVERIFY(form().Undo1->isEnabled());
        openPattern("q.bmp", 20, 10);
        QVERIFY(!form().Undo1->isEnabled());
        // Gives Undo something to hold, so that finding it disabled after the raw file is opened
        // means something.
        form().Lowpass1->trigger();
        // A raw picture: Refresh shows it from the file, with nothing to undo.
        const QString raw = file("r.raw");
        // 120'000 bytes are 400 x 300 at one byte per pixel, the size the form starts with.
        test::writeFile(raw.toStdString(), std::vector<std::uint8_t>(120'000, 7));
        open(raw);
        QVERIFY(!form().Undo1->isEnabled());
        readRawAtEightBits();
        QVERIFY(!form().Undo1->isEnabled());
        // Equalize enables Undo once more, so that the next press of Refresh has something to
        // drop.
        form().Equalize1->trigger();
        QVERIFY(form().Undo1->isEnabled());
        QTest::mouseClick(form().Button1, Qt::LeftButton);
        QVERIFY(!form().Undo1->isEnabled());
    }

    void ctrlZUndoesFromTheKeyboard() {
        const QString raw = file("k.raw");
        std::vector<std::uint8_t> bytes(120'000);
        // The values climb by 7 and wrap past 255 (252, then 3), which gives the edge filter jumps
        // to work on. A file of one value would not do for the check that the filter changed the
        // picture.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        test::writeFile(raw.toStdString(), bytes);
        open(raw);
        readRawAtEightBits();
        const Bitmap refreshed = *form().shownPicture().shownBitmap();
        form().Verticaledge1->trigger();
        QVERIFY(!(*form().shownPicture().shownBitmap() == refreshed));
        // With the focus in the width field, the shortcut has to reach the window's Undo from
        // inside a text control.
        test::clickInto(form().Edit2);
        test::pressKey(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(*form().shownPicture().shownBitmap() == refreshed);
        QVERIFY(!form().Undo1->isEnabled());
    }

    void ctrlZDoesNothingWhileTheEditMenuIsDisabled() {
        const QString raw = file("m.raw");
        test::writeFile(raw.toStdString(), std::vector<std::uint8_t>(120'000, 9));
        open(raw);
        readRawAtEightBits();
        form().Lowpass1->trigger();
        // The filtered picture is the one that must survive the key press, though an earlier one
        // is there to go back to.
        const Bitmap filtered = *form().shownPicture().shownBitmap();
        test::clickInto(form().Edit2);
        test::pressKey(Qt::Key_Up); // the size check fails: Edit is disabled
        QVERIFY(!form().Edit1->menuAction()->isEnabled());
        test::pressKey(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(*form().shownPicture().shownBitmap() == filtered);
    }
};

// QTEST_MAIN supplies main and runs the private slots as tests. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(GrayCommandsTest)
#include "gray_commands_test.moc"
