// Faults the windows meet on disk: a file gone between the dialog and the
// read, a save or an export that runs out of room, a folder that is not
// there, names beyond ASCII. Each says which file and leaves the old one whole.
#include "WindowFixture.h"

#include "common/parallel.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/windows.h"
#include "support/bmp_builder.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QTest>

#include <csignal>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <sys/resource.h>

using namespace quorvel;

namespace {

// While alive, files may grow to `bytes` only; a write past it fails with
// EFBIG instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

// What the windows show of each kind of exception a step may throw.
struct InjectedFault {
    std::function<void()> raise;
    QString shown;
};

const std::vector<InjectedFault>& injectedFaults() {
    static const std::vector<InjectedFault> all = {
        {[] { throw std::bad_alloc(); }, "Out of memory."},
        {[] { throw std::system_error(EAGAIN, std::generic_category()); }, "Resource temporarily unavailable."},
        {[] { throw std::runtime_error("the step gave up"); }, "the step gave up."},
        {[] { throw 42; }, QString()}, // an error of no known class: the empty text
    };
    return all;
}

// What the main window shows: its picture's pixels, status and menus.
struct MainWindowLook {
    Bitmap picture;
    QString status;
    bool file, edit, transformation, undo;
    bool operator==(const MainWindowLook&) const = default;
};

} // namespace

class FaultsTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private:
    QString writePattern(const QString& name, int w, int h) {
        test::BmpLayout s;
        s.width = w;
        s.height = h;
        for (int y = 0; y < h; ++y) s.rows.emplace_back(static_cast<std::size_t>(w) * 3, static_cast<std::uint8_t>(y));
        test::writeFile(file(name).toStdString(), test::buildBmp(s));
        return file(name);
    }
    bool noTemporaryFile() const { return QDir(dir->path()).entryList({"*.quorvel-*"}, QDir::Files).isEmpty(); }
    QString lastMessage() const { return dialogs->messages.empty() ? QString() : dialogs->messages.back().text; }

    MainWindowLook look() {
        const Bitmap* b = form().shownPicture().shownBitmap();
        return {b ? *b : Bitmap(), form().statusText(), form().File1->menuAction()->isEnabled(),
                form().Edit1->menuAction()->isEnabled(), form().Transformation1->menuAction()->isEnabled(),
                form().Undo1->isEnabled()};
    }

private slots:
    void initTestCase() { setUpApplication(); }
    void init() { setUpWindows(); }
    void cleanup() { tearDownWindows(); }

    // A fault at each loop of each command, of each kind in turn: the window
    // says what failed and keeps its picture, its state and the files.
    void aFaultAtAnyStepOfACommandIsShownAndTheWindowGoesOnAsItWas() {
        setThreadCount(3);
        open(writePattern("shown.bmp", 97, 61));
        form().Lowpass1Click(); // an Undo level to keep
        const QString saved = file("saved.raw"), table = file("table.c");
        struct Command {
            const char* name;
            std::function<void()> run;
        };
        const std::vector<Command> commands = {
            {"filter", [&] { form().Highpass1Click(); }},
            {"equalize", [&] { form().Equalize1Click(); }},
            {"histogram graph", [&] { form().Showactualhistogramgraph1Click(); }},
            {"raw save", [&] {
                 dialogs->fileAnswers.push_back(saved);
                 form().Saveas1Click();
                 form().ComboBox2->setCurrentText("16");
                 form().ComboBox2Change();
             }},
            {"export table", [&] {
                 dialogs->fileAnswers.push_back(table);
                 form().Exporttotablemonochromatic1Click();
             }},
            {"rotation", [&] {
                 windows->Form3->open();
                 windows->Form3->Button2Click();
             }},
            {"zoom", [&] {
                 windows->Form4->open();
                 windows->Form4->TrackBar1->setValue(13);
                 windows->Form4->Button2Click();
                 windows->Form4->Button2Click(); // the same size again, into the last result's memory
             }},
        };
        for (const Command& c : commands) {
            // Each command's last run succeeds, so what the zoom makes is known only now.
            commands.back().run();
            const Bitmap zoomed = *windows->Form4->Image1->picture();
            for (std::uint64_t turn = 0;; ++turn) {
                const std::uint64_t at = turn / injectedFaults().size();
                const MainWindowLook before = look();
                const InjectedFault& fault = injectedFaults()[turn % injectedFaults().size()];
                dialogs->messages.clear();
                injectLoopFault(at, fault.raise);
                const std::uint64_t loopsBefore = loopCount();
                c.run();
                const bool struck = loopCount() - loopsBefore > at;
                injectLoopFault(0, {});
                QFile::remove(saved);
                QFile::remove(table);
                if (!struck) break;
                const QString what = QString("%1, fault at loop %2: ").arg(c.name).arg(at) + lastMessage();
                QVERIFY2(fault.shown.isEmpty() ? lastMessage().isEmpty() : lastMessage().contains(fault.shown), qPrintable(what));
                QCOMPARE(dialogs->messages.back().icon, ui::Dialogs::Icon::Error);
                QVERIFY2(look() == before, qPrintable(what));
                QVERIFY2(noTemporaryFile(), qPrintable(what));
                // The zoom window shows a whole picture: the one it opened with, or an Update's.
                const Bitmap* zoomShown = windows->Form4->Image1->picture();
                if (std::string(c.name) == "zoom")
                    QVERIFY2(zoomShown && (*zoomShown == zoomed || *zoomShown == before.picture), qPrintable(what));
            }
        }
        setThreadCount(1);
    }

    void aPictureRemovedAfterTheDialogIsReportedByName() {
        const QString path = writePattern("gone.bmp", 20, 10);
        dialogs->afterAnswer = [](const QString& answered) { QFile::remove(answered); };
        open(path);
        QCOMPARE(lastMessage(), "Cannot open file " + path + ".\nNo such file or directory");
        QVERIFY(form().shownPicture().isEmpty());
        QVERIFY(form().File1->menuAction()->isEnabled());
    }

    void aSaveThatRunsOutOfRoomKeepsTheOldFileAndSaysWhy() {
        open(writePattern("big.bmp", 400, 300));
        const QString target = writePattern("old.bmp", 7, 3);
        const QByteArray before = contents(target);
        {
            const FileSizeLimit limit(4096);
            dialogs->fileAnswers.push_back(target);
            form().Saveas1Click();
        }
        // No closing ".": the display adds one only after a character that sorts after it.
        QCOMPARE(lastMessage(), "Cannot write file " + target + ": the write failed (File too large)");
        QCOMPARE(contents(target), before);
        QVERIFY(noTemporaryFile());
        QCOMPARE(form().shownPicture().width(), 400); // the window goes on as it was
    }

    void anExportThatRunsOutOfRoomWritesNothing() {
        open(writePattern("big.bmp", 400, 300));
        const QString table = file("table.c");
        {
            const FileSizeLimit limit(4096);
            dialogs->fileAnswers.push_back(table);
            form().Exporttotablemonochromatic1Click();
        }
        QVERIFY(lastMessage().startsWith("Cannot write file " + table + ": the write failed"));
        QVERIFY(!QFile::exists(table));
        QVERIFY(noTemporaryFile());
    }

    void aSaveIntoAFolderThatIsNotThereNamesTheFile() {
        open(writePattern("small.bmp", 20, 10));
        const QString target = file("no/such/folder/out.jpg");
        dialogs->fileAnswers.push_back(target);
        form().Saveas1Click();
        QCOMPARE(lastMessage(), "Cannot create file " + target + ".\nNo such file or directory");
    }

    // After a failed Open nothing is shown: a save or an export must not
    // replace a good file with an empty one.
    void withNoPictureSaveAndExportsSaySoAndWriteNothing_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("target");
        QTest::newRow("Save as BMP") << "Saveas1" << "good.bmp";
        QTest::newRow("Save as JPEG") << "Saveas1" << "good.jpg";
        QTest::newRow("Save as raw") << "Saveas1" << "good.raw";
        QTest::newRow("hex table") << "Exporttotablemonochromatic1" << "good.c";
        QTest::newRow("bin table") << "Exporttotable1byte8pix1" << "good.c";
    }
    void withNoPictureSaveAndExportsSaySoAndWriteNothing() {
        QFETCH(QString, item);
        QFETCH(QString, target);
        const QString good = writePattern(target, 8, 4);
        const QByteArray before = contents(good);
        test::writeFile(file("broken.bmp").toStdString(), {'B', 'M', 0, 0});
        open(file("broken.bmp"));
        QVERIFY(form().shownPicture().isEmpty());
        dialogs->messages.clear();
        dialogs->fileRequests.clear();
        dialogs->fileAnswers.push_back(good);
        form().findChild<QAction*>(item)->trigger();
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(lastMessage(), QString("There is no picture to save."));
        QVERIFY(dialogs->fileRequests.empty()); // no name asked for nothing to write
        QCOMPARE(contents(good), before);
        QVERIFY(!form().ComboBox2->isVisible());
        QVERIFY(form().File1->menuAction()->isEnabled());
        QVERIFY(noTemporaryFile());
    }

    void namesWithSpacesAndLettersBeyondAsciiOpenAndSave() {
        const QString path = writePattern(QString::fromUtf8("zdjęcie z łodzi ż.bmp"), 20, 10);
        open(path);
        QVERIFY(dialogs->messages.empty());
        QCOMPARE(form().statusText(), path);
        QCOMPARE(form().shownPicture().width(), 20);
        const QString saved = file(QString::fromUtf8("wynik — łódź.jpg"));
        dialogs->fileAnswers.push_back(saved);
        form().Saveas1Click();
        QVERIFY(dialogs->messages.empty());
        QVERIFY(QFile::exists(saved));
        open(saved);
        QCOMPARE(form().shownPicture().height(), 10);
    }
};

QTEST_MAIN(FaultsTest)
#include "faults_test.moc"
