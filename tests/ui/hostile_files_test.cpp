// Files the main window must neither wait on nor crash over: a FIFO named
// like a picture, a damaged JPEG, a raw file of more than 2 GiB.
#include "UserInput.h"
#include "WindowFixture.h"

#include "support/jpeg_fixture.h"
#include "support/bmp_builder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <sys/stat.h>

using namespace quorvel;

// Hands the main window files it cannot read in the normal way and checks that it answers with a
// message and stays usable. Each test puts a file into place, opens it through the fixture, then
// reads the last message the fake dialogs recorded and the state of the form. Raw files need one
// step more, since they are read only once a depth is typed into ComboBox1.
class HostileFilesTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private:
    // An empty list gives an empty string, so a check fails with text instead of reading past the
    // list.
    QString lastMessage() const { return dialogs->messages.empty() ? QString() : dialogs->messages.back().text; }

private slots:
    void initTestCase() { setUpApplication(); }
    void init() { setUpWindows(); }
    void cleanup() { tearDownWindows(); }

    // A FIFO would block the open for ever; the window says it is no file.
    void aFifoNamedLikeAPictureIsRefusedAtOnce() {
        for (const QString name : {"x.bmp", "x.jpg"}) {
            const QString path = file(name);
            // A failed mkfifo would leave no file, and opening nothing gives the same start of
            // message, so the FIFO must be proved to exist first.
            QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
            open(path);
            QVERIFY2(lastMessage().startsWith("Cannot open file " + path), qPrintable(lastMessage()));
            QVERIFY(form().shownPicture().isEmpty());
            QVERIFY(form().File1->menuAction()->isEnabled());
        }
        const QString raw = file("x.raw");
        QCOMPARE(::mkfifo(raw.toLocal8Bit().constData(), 0600), 0);
        open(raw);
        // The depth typed here starts the reading of a raw file, so the refusal comes now and not
        // at the open.
        test::typeInto(form().ComboBox1, "8");
        QVERIFY2(lastMessage().startsWith("Cannot open file " + raw), qPrintable(lastMessage()));
        QVERIFY(form().File1->menuAction()->isEnabled());
    }

    // The picture as decoded, the filler in it, and a warning that says so.
    void aDamagedJpegIsShownWithAWarning() {
        const std::vector<std::uint8_t> whole =
            test::encodeTestJpeg({320, 240, false, false, 90, [](int x, int y) { return rgb(x & 255, y, 90); }});
        const QString path = file("cut.jpg");
        // Half the bytes keep the header, so the width is still known while the end of the picture
        // data is gone.
        test::writeFile(path.toStdString(), std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
        open(path);
        QCOMPARE(form().shownPicture().width(), 320);
        QVERIFY(form().Edit1->menuAction()->isEnabled());
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(int(dialogs->messages.back().icon), int(ui::Dialogs::Icon::Warning));
        QCOMPARE(lastMessage(),
                 "The file " + path + " is damaged; part of the picture is filler (Premature end of JPEG file)");
        const QString whole_path = file("whole.jpg");
        test::writeFile(whole_path.toStdString(), whole);
        open(whole_path);
        // Still one message: the undamaged file adds none.
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
    }

    // 5 GiB, sparse: Autosize answers every click with the true length.
    void autosizeOnARawFileOfFiveGibibytesSaysNoSizeFits() {
        const QString path = file("big.raw");
        test::writeFile(path.toStdString(), {1, 2, 3});
        // 5 x 1024^3 bytes; a 32-bit length would keep only 1073741824 of them.
        std::filesystem::resize_file(path.toStdString(), 5'368'709'120);
        open(path);
        test::typeInto(form().ComboBox1, "8");
        QCOMPARE(working->RawFileSize, std::int64_t{5'368'709'120});
        for (int click = 1; click <= 4; ++click) {
            QTest::mouseClick(form().Button2, Qt::LeftButton);
            QCOMPARE(dialogs->messages.size(), std::size_t(click));
            // The limit is 1300 x 1000 x 3 bytes, the 24-bit size, though the depth typed was 8.
            QVERIFY2(lastMessage().startsWith("The raw file holds 5368709120 bytes; a raw picture of at most 1300 x 1000 "
                                              "pixels holds at most 3900000"),
                     qPrintable(lastMessage()));
            QVERIFY(!form().Button1->isEnabled());
        }
        QCOMPARE(form().Edit2->text(), QString("400"));
    }
};

QTEST_MAIN(HostileFilesTest)
#include "hostile_files_test.moc"
