// Tools > "Find raw layout...": the file dialog, the window of candidates, the
// fields and their preview, and "Use", driven as a user drives them.
#include "WindowFixture.h"

#include "files/rawlayout.h"
#include "ui/windows/RawFinderWindow.h"
#include "support/bmp_builder.h"
#include "support/scene_picture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <set>

using namespace quorvel;

// Drives the raw layout finder through its menu action, mouse and keyboard, and checks what the
// widgets, the ranked candidates and the main form then show. A typical test writes a dump whose
// layout is known, hands its path to findIn, which queues it as the file dialog's answer and
// triggers the menu item, and then acts on the window that finder() returns. The scene dump has a
// certain order of red and blue and leads to one preview; the hue wheel is ambiguous and leads to
// two readings side by side. Windows are set up and torn down around each test function and each
// data row, so state carries over only within one test.
class RawFinderTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private:
    // The scene as a 5-6-5 dump behind a 54-byte header: the finder's first candidate.
    const RawLayout truth{RawFormat::Rgb565le, 203, 141, 54, 406};

    // Rows are packed, 203 pixels of 2 bytes making the stride of 406, so the file holds 54 + 141
    // * 406 = 57300 bytes. The heights expected after a field changes follow from that size.
    // Calling it again in one test writes the same file anew.
    QString sceneDump() {
        const std::string path = file("scene.raw").toStdString();
        test::writeFile(path, encodeRawLayout(test::scenePicture(203, 141, 5), truth.format, truth.offset, truth.stride));
        return file("scene.raw");
    }
    // A wheel of hues in rgb24: nothing in it tells red from blue.
    QString wheelDump() {
        // The stride of 600 is 200 pixels of 3 bytes with no padding, and the data starts at byte
        // 0.
        const std::string path = file("wheel.raw").toStdString();
        test::writeFile(path, encodeRawLayout(test::hueWheel(200, 200, true), RawFormat::Rgb24, 0, 600));
        return file("wheel.raw");
    }
    // Dereferences the form's pointer, so the window must have been created by an earlier findIn.
    // Where it may not exist, tests look at rawFinderWindow() itself first.
    TRawFinderForm& finder() { return *form().rawFinderWindow(); }
    // The picture the reading of candidate `index` makes of the file at `path`.
    Bitmap readingOf(const QString& path, std::size_t index) {
        // Decodes the file apart from the window, using the layout the finder listed at that
        // index, so a test can compare the picture Use put on the main form with an independent
        // result. The index must lie within the current candidates.
        const QByteArray bytes = contents(path);
        return decodeRawLayout(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()),
                               finder().view().candidates[index].layout, "");
    }
    // The window shows one reading, or both with the one of `side` chosen
    // (its thumbnail, fields, line and what Use reads).
    void showsOneReading() {
        // QVERIFY and QCOMPARE return from the function they stand in, so these checking helpers
        // return void, and a failure is recorded while the calling test goes on.
        QVERIFY(finder().Preview->isVisible());
        QVERIFY(!finder().ReadingsPanel->isVisible());
        QVERIFY(!finder().LayoutLabel->text().contains("red/blue"));
    }
    // The side is 0 for left or 1 for right, which makes 1 - index the other one. It also serves
    // as the candidate's index, so this holds only where the two readings are the first two
    // candidates, as with the wheel dump.
    void showsBothWithChosen(int side) {
        QVERIFY(!finder().Preview->isVisible());
        QVERIFY(finder().ReadingsPanel->isVisible());
        const std::size_t index = static_cast<std::size_t>(side);
        QVERIFY(finder().ReadingButtons[index]->isChecked());
        QVERIFY(!finder().ReadingButtons[1 - index]->isChecked());
        QVERIFY(finder().Candidates[index]->isChecked());
        const QRect frame = finder().ChosenReadingFrame->geometry();
        // Passing true asks for proper containment: the picture may not touch the frame's edge, so
        // the frame shows on all four sides of the chosen picture and reaches no part of the
        // other.
        QVERIFY(frame.contains(finder().ReadingPreviews[index]->geometry(), true));
        QVERIFY(!frame.intersects(finder().ReadingPreviews[1 - index]->geometry()));
        const RawLayout& chosen = finder().view().candidates[index].layout;
        QCOMPARE(finder().FormatBox->currentText(), QString(rawFormatName(chosen.format)));
        // The label carries the plain layout text on its first line and the hint on a second, so
        // two lines have to fit, which shownWhole checks next.
        QCOMPARE(finder().LayoutLabel->text(), QString::fromStdString(rawLayoutText(chosen)) + "\nred/blue order uncertain: pick a reading");
        shownWhole(finder().LayoutLabel);
    }
    // The label's text fits its box, every line of it.
    static void shownWhole(QLabel* label) {
        // Without word wrap a long line could run past the label's width while its height still
        // fitted, so the height alone would not prove that the text is whole.
        QVERIFY(label->wordWrap());
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->text()));
    }
    void findIn(const QString& path) {
        // The answer is queued before the trigger because the dialog takes it while the action
        // runs. With nothing queued the dialog counts as cancelled, which
        // aCancelledDialogOpensNothing relies on.
        dialogs->fileAnswers.push_back(path);
        form().Findrawlayout1->trigger();
    }
    void activateFinder() {
        // Qt reports a focus widget only while one of the application's windows is active, so
        // tests that press keys wait for activation first.
        finder().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&finder()));
    }
    // Click into the field, select what it holds and type over it.
    void retype(QLineEdit* edit, const QString& text) {
        finder().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&finder()));
        QTest::mouseClick(edit, Qt::LeftButton);
        // The compare stops the helper if the click did not give the field the focus; the keys
        // below would otherwise go to another widget or to a null pointer.
        QWidget* focused = QApplication::focusWidget();
        QCOMPARE(focused, static_cast<QWidget*>(edit));
        // Ctrl+A selects the old text so that the first typed character replaces it. The
        // characters arrive one by one, so typing 202 takes the field through 2 and 20 on the way.
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused, text);
    }

private slots:
    void initTestCase() { setUpApplication(); }
    // Qt Test runs this before each test function and each row of a data-driven one, so
    // keysStepTheFields starts from new windows for every row.
    void init() { setUpWindows(); }
    void cleanup() { tearDownWindows(); }

    void theItemComesAfterTheDisplayExportInTools() {
        const QList<QAction*> items = form().Tools1->actions();
        // The count is checked before the index is used, and pins the item as the fourth of five.
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[3], form().Findrawlayout1);
        QCOMPARE(items[3]->text(), QString("Find &raw layout..."));
    }

    // The ranking runs under a progress box; Cancel gives it up, and nothing
    // opens or is said.
    void aCancelledRankingOpensNothingAndSaysNothing() {
        dialogs->cancelProgress = true;
        findIn(sceneDump());
        QCOMPARE(dialogs->progressTexts.size(), std::size_t{1});
        QVERIFY(dialogs->progressTexts[0].startsWith("Finding the raw layouts of "));
        // After a cancel the window may be absent or merely hidden, and both are accepted. The
        // pointer is tested first because finder() would dereference null.
        QVERIFY(!form().rawFinderWindow() || !finder().isVisible());
        QVERIFY(dialogs->messages.empty());
        // The second search runs on the same form with the cancel switched off, showing that a
        // ranking given up does not block the next one.
        dialogs->cancelProgress = false;
        findIn(sceneDump());
        QVERIFY(form().rawFinderWindow() && finder().isVisible());
        QVERIFY(finder().Candidates[0]->text().startsWith("203x141+54\nrgb565le "));
    }

    void theWindowShowsNineRankedThumbnailsBestFirst() {
        findIn(sceneDump());
        QCOMPARE(dialogs->fileRequests.size(), std::size_t{1});
        QCOMPARE(dialogs->fileRequests[0].title, QString("Find raw layout"));
        QVERIFY(form().rawFinderWindow() && finder().isVisible());
        // A null override cursor means that any busy cursor set during the search has been taken
        // off again.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        for (QToolButton* thumb : finder().Candidates) {
            QVERIFY(thumb->isVisible());
            QVERIFY(!thumb->icon().isNull());
        }
        QVERIFY(finder().Candidates[0]->text().startsWith("203x141+54\nrgb565le "));
        QVERIFY(finder().Candidates[0]->isChecked());
        QCOMPARE(finder().WidthEdit->text(), QString("203"));
        QCOMPARE(finder().OffsetEdit->text(), QString("54"));
        QCOMPARE(finder().StrideEdit->text(), QString("406"));
        // The label reads format:width x height + offset / stride. The height of 141 has no field
        // checked here; it comes from the bytes after the offset, 57246 / 406 = 141.
        QCOMPARE(finder().LayoutLabel->text(), QString("rgb565le:203x141+54/406"));
        QVERIFY(!finder().Preview->shownImage().isNull());
        showsOneReading();
        screenshot(finder(), "raw-finder");
    }

    // The two orders of red and blue side by side, each a picture over its
    // format's button, the finder's first on the left and chosen.
    void anUncertainOrderShowsBothReadingsSideBySide() {
        const QString path = wheelDump();
        findIn(path);
        showsBothWithChosen(0);
        // A set compares without regard to order, so either format may rank first. The next check
        // then ties the left button to candidate 0; the ampersand is stripped because it only
        // marks the Alt letter.
        const std::set<QString> formats = {finder().ReadingButtons[0]->text(), finder().ReadingButtons[1]->text()};
        QCOMPARE(formats, (std::set<QString>{"&rgb24", "&bgr24"}));
        QCOMPARE(finder().ReadingButtons[0]->text().remove('&'), QString(rawFormatName(finder().view().candidates[0].layout.format)));
        for (std::size_t side = 0; side < 2; ++side) {
            const ui::PictureBox* picture = finder().ReadingPreviews[side];
            QVERIFY(picture->isVisible() && !picture->shownImage().isNull());
            // Side by side within the preview's room, the button just below its picture.
            QVERIFY(finder().ReadingsPanel->geometry().contains(picture->geometry().translated(finder().ReadingsPanel->pos())));
            QCOMPARE(finder().ReadingButtons[side]->x(), picture->x());
            QVERIFY(finder().ReadingButtons[side]->y() > picture->geometry().bottom());
            QVERIFY(finder().ReadingsPanel->rect().contains(finder().ReadingButtons[side]->geometry()));
        }
        // QRect::right() is the last column inside the rectangle, so a strict less-than means the
        // two pictures share no column.
        QVERIFY(finder().ReadingPreviews[0]->geometry().right() < finder().ReadingPreviews[1]->x());
        QVERIFY(finder().ReadingPreviews[0]->shownImage() != finder().ReadingPreviews[1]->shownImage());
        screenshot(finder(), "raw-finder-red-blue");
        QTest::mouseClick(finder().UseButton, Qt::LeftButton);
        QVERIFY(*form().shownPicture().shownBitmap() == readingOf(path, 0));
    }

    // The other reading picked by its Alt letter, arrows between the two,
    // Tab to them from the fields; Use reads the one picked.
    void theKeyboardPicksEitherReading() {
        const QString path = wheelDump();
        findIn(path);
        activateFinder();
        const QString right = finder().ReadingButtons[1]->text();
        // Which format stands on the right is up to the ranking, so the letter is read from the
        // button: R for rgb24, B for bgr24.
        const Qt::Key letter = right.startsWith("&r") ? Qt::Key_R : Qt::Key_B;
        test::pressKey(letter, Qt::AltModifier);
        QTRY_VERIFY(finder().ReadingButtons[1]->isChecked()); // a button's Alt letter clicks it a moment later
        showsBothWithChosen(1);
        QCOMPARE(test::focusWidget(), static_cast<QWidget*>(finder().ReadingButtons[1]));
        test::pressKey(Qt::Key_Left);
        showsBothWithChosen(0);
        test::clickInto(finder().WidthEdit);
        // Two steps back from the width field reach the readings. The focus lands on the left
        // button because that is the checked one, and the arrow key then moves the choice to the
        // right.
        test::pressKey(Qt::Key_Backtab);
        test::pressKey(Qt::Key_Backtab);
        QCOMPARE(test::focusWidget(), static_cast<QWidget*>(finder().ReadingButtons[0]));
        test::pressKey(Qt::Key_Right);
        showsBothWithChosen(1);
        test::pressKey(Qt::Key_U, Qt::AltModifier);
        // Alt+U may also take effect a moment later, so the test waits for a picture to appear
        // before it dereferences the pointer.
        QTRY_VERIFY(form().shownPicture().shownBitmap() != nullptr);
        QVERIFY(*form().shownPicture().shownBitmap() == readingOf(path, 1));
    }

    // A click on a picture picks its reading; a thumbnail of certain order,
    // a field typed into, or another dump brings back the one preview.
    void aClickOnAReadingPicksItAndOtherLayoutsShowOne() {
        const QString path = wheelDump();
        findIn(path);
        activateFinder();
        // The left reading is already chosen when the window opens, so the right one is clicked
        // first; a click on the left would change nothing and prove nothing.
        QTest::mouseClick(finder().ReadingPreviews[1], Qt::LeftButton);
        showsBothWithChosen(1);
        QTest::mouseClick(finder().ReadingPreviews[0], Qt::LeftButton);
        showsBothWithChosen(0);
        QTest::mouseClick(finder().ReadingPreviews[1], Qt::LeftButton);
        const auto& candidates = finder().view().candidates;
        // A candidate of certain order, or one whose counterpart is not listed.
        const auto certain = std::find_if(candidates.begin(), candidates.end(), [&](const RawCandidate& c) {
            // The counterpart is optional, and the test for an empty one comes before the none_of
            // that dereferences it. A counterpart counts as listed when its format matches and
            // width, stride and offset are equal.
            const auto other = redBlueCounterpart(c.layout.format);
            return c.reason.find("red/blue") == std::string::npos || !other ||
                   std::none_of(candidates.begin(), candidates.end(), [&](const RawCandidate& d) {
                       return d.layout.format == *other && d.layout.width == c.layout.width && d.layout.stride == c.layout.stride &&
                              d.layout.offset == c.layout.offset;
                   });
        });
        // Checked before the iterator is turned into an index, since thumbnails and candidates
        // share their numbering and the end position has no thumbnail.
        QVERIFY(certain != candidates.end());
        QTest::mouseClick(finder().Candidates[static_cast<std::size_t>(certain - candidates.begin())], Qt::LeftButton);
        showsOneReading();
        QTest::mouseClick(finder().Candidates[1], Qt::LeftButton);
        showsBothWithChosen(1);
        // The wheel is already 200 pixels wide, so the layout stays equal to candidate 1's. Typing
        // alone turns it into a typed layout, which drops the second reading and the red/blue
        // hint, while Use still reads candidate 1's order.
        retype(finder().WidthEdit, "200");
        showsOneReading();
        QCOMPARE(finder().LayoutLabel->text(), QString::fromStdString(rawLayoutText(candidates[1].layout)));
        QTest::mouseClick(finder().UseButton, Qt::LeftButton);
        QVERIFY(*form().shownPicture().shownBitmap() == readingOf(path, 1));
        // The next dump, of certain order, in the same window.
        QTest::mouseClick(finder().Candidates[1], Qt::LeftButton);
        showsBothWithChosen(1);
        findIn(sceneDump());
        showsOneReading();
    }

    void aThumbnailClickedFillsTheFields() {
        findIn(sceneDump());
        QToolButton* second = finder().Candidates[1];
        QTest::mouseClick(second, Qt::LeftButton);
        const RawLayout& l = finder().view().candidates[1].layout;
        QCOMPARE(finder().LayoutLabel->text(), QString::fromStdString(rawLayoutText(l)));
        QCOMPARE(finder().WidthEdit->text(), QString::number(l.width));
        QCOMPARE(finder().FormatBox->currentText(), QString(rawFormatName(l.format)));
        QVERIFY(second->isChecked() && !finder().Candidates[0]->isChecked());
    }

    void typedFieldsPreviewAtOnceAndBadOnesDisableUse() {
        findIn(sceneDump());
        const QImage before = finder().Preview->shownImage();
        retype(finder().WidthEdit, "202");
        // At 2 bytes a pixel, 202 pixels give a stride of 404, and 57246 / 404 still leaves 141
        // whole rows.
        QCOMPARE(finder().LayoutLabel->text(), QString("rgb565le:202x141+54/404")); // the stride follows
        // A typed layout is no candidate's: no thumbnail stays checked.
        for (QToolButton* thumb : finder().Candidates) QVERIFY(!thumb->isChecked());
        QVERIFY(finder().Preview->shownImage() != before);
        QVERIFY(finder().UseButton->isEnabled());
        // A row of 202 pixels needs 404 bytes, so 10 is refused: the preview empties and Use is
        // disabled along with the message.
        retype(finder().StrideEdit, "10");
        QCOMPARE(finder().LayoutLabel->text(), QString("a stride of 10 bytes is shorter than a row of 404 bytes"));
        shownWhole(finder().LayoutLabel);
        QVERIFY(finder().Preview->shownImage().isNull());
        QVERIFY(!finder().UseButton->isEnabled());
        // The stride of 10 is still in its field, yet the message is now about whole numbers: text
        // that is no number is reported ahead of a stride that is too short.
        retype(finder().OffsetEdit, "x");
        QCOMPARE(finder().LayoutLabel->text(), QString("width, offset and stride are whole numbers of pixels and bytes"));
        retype(finder().OffsetEdit, "54");
        // The stride was set by hand, so it no longer follows the width and has to be typed back
        // as 406 itself.
        retype(finder().StrideEdit, "406");
        retype(finder().WidthEdit, "203");
        QCOMPARE(finder().LayoutLabel->text(), QString("rgb565le:203x141+54/406"));
        QVERIFY(finder().UseButton->isEnabled());
    }

    // The stride follows the width, typed or stepped, until the stride is set
    // by hand; a thumbnail chosen lets it follow again.
    void theStrideFollowsTheWidthUntilSetByHand() {
        findIn(sceneDump());
        retype(finder().WidthEdit, "202");
        QCOMPARE(finder().StrideEdit->text(), QString("404"));
        // The keys go to the width field, which keeps the focus after retype. Each step moves the
        // stride by 2 bytes a pixel: 203 gives 406, and ten less, 193, gives 386.
        test::pressKey(Qt::Key_Up);
        QCOMPARE(finder().WidthEdit->text(), QString("203"));
        QCOMPARE(finder().StrideEdit->text(), QString("406"));
        test::pressKey(Qt::Key_PageDown);
        QCOMPARE(finder().WidthEdit->text(), QString("193"));
        QCOMPARE(finder().StrideEdit->text(), QString("386"));
        QCOMPARE(finder().LayoutLabel->text().section('/', 1), QString("386"));
        retype(finder().StrideEdit, "500");
        // A width of 200 needs only 400 bytes, so the hand-set 500 remains valid and stays, also
        // when Page Up takes the width to 210.
        retype(finder().WidthEdit, "200");
        QCOMPARE(finder().StrideEdit->text(), QString("500"));
        test::pressKey(Qt::Key_PageUp);
        QCOMPARE(finder().WidthEdit->text(), QString("210"));
        QCOMPARE(finder().StrideEdit->text(), QString("500"));
        // Choosing a thumbnail refills the fields, stride included, and ends the hand-set state,
        // so the width of 100 typed next gives 200 again.
        QTest::mouseClick(finder().Candidates[0], Qt::LeftButton);
        QCOMPARE(finder().StrideEdit->text(), QString("406"));
        retype(finder().WidthEdit, "100");
        QCOMPARE(finder().StrideEdit->text(), QString("200"));
    }

    // Up, Down, Page Up and Page Down step each field by 1 and 10, and the
    // preview follows; the offset stops at 0, width and stride at 1.
    void keysStepTheFields_data() {
        // The field column holds the object name that findChild looks up, so it must match the
        // widget's name exactly. The key travels as an int and is cast back to Qt::Key when
        // pressed.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("layout");
        // From offset 55 there are 57245 bytes left, one short of 141 rows of 406, so the height
        // drops to 140.
        QTest::newRow("offset Up") << "OffsetEdit" << int(Qt::Key_Up) << 1 << "rgb565le:203x140+55/406";
        QTest::newRow("offset Page Down") << "OffsetEdit" << int(Qt::Key_PageDown) << 1 << "rgb565le:203x141+44/406";
        // Six presses go 44, 34, 24, 14, 4, 0, the last cut short at the lower limit, and the
        // seventh must leave it at 0.
        QTest::newRow("offset Page Down to 0") << "OffsetEdit" << int(Qt::Key_PageDown) << 7 << "rgb565le:203x141+0/406";
        // With a stride of 408, 141 rows would need 57528 bytes and only 57246 are there, so 140
        // rows remain.
        QTest::newRow("stride Up") << "StrideEdit" << int(Qt::Key_Up) << 2 << "rgb565le:203x140+54/408";
        QTest::newRow("width Down") << "WidthEdit" << int(Qt::Key_Down) << 1 << "rgb565le:202x141+54/404";
    }
    void keysStepTheFields() {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(QString, layout);
        findIn(sceneDump());
        const QImage before = finder().Preview->shownImage();
        finder().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&finder()));
        test::clickInto(finder().findChild<QLineEdit*>(field));
        for (int i = 0; i < presses; ++i) test::pressKey(Qt::Key(key));
        QCOMPARE(finder().LayoutLabel->text(), layout);
        QVERIFY(finder().Preview->shownImage() != before);
    }

    void useShowsThePictureAsRefreshDoes() {
        const QString path = sceneDump();
        findIn(path);
        // The Edit menu is disabled while no picture is shown, which gives the check after Use a
        // starting point to differ from.
        QVERIFY(!form().Edit1->menuAction()->isEnabled());
        QTest::mouseClick(finder().UseButton, Qt::LeftButton);
        const QByteArray bytes = contents(path);
        // The expected picture is decoded with the layout the dump was written with, not with the
        // finder's candidate, so a wrong first candidate would fail here.
        const Bitmap expected = decodeRawLayout(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                static_cast<std::size_t>(bytes.size()), truth, "");
        QVERIFY(form().shownPicture().shownBitmap() != nullptr);
        QVERIFY(*form().shownPicture().shownBitmap() == expected);
        QVERIFY(form().Edit1->menuAction()->isEnabled());
        QVERIFY(form().Transformation1->menuAction()->isEnabled());
        QCOMPARE(form().statusText(), path);
        QVERIFY(dialogs->messages.empty());
    }

    // A BMP file lists its own header's layout first and shows upright,
    // also after a field is typed; the format list holds every layout.
    void aBmpFileShowsItsRowsUprightByItsHeader() {
        const Bitmap scene = test::scenePicture(61, 37, 4);
        test::BmpLayout bmp;
        bmp.width = 61, bmp.height = 37;
        // Rows are packed at 61 * 3 = 183 bytes and cut apart below for the builder. BMP rows are
        // padded to a multiple of 4, hence the stride of 184 in the expected layout.
        const std::vector<std::uint8_t> packed = encodeRawLayout(scene, RawFormat::Bgr24, 0, 183);
        for (int y = 0; y < 37; ++y) bmp.rows.emplace_back(packed.begin() + y * 183, packed.begin() + (y + 1) * 183);
        test::writeFile(file("picture.bmp").toStdString(), test::buildBmp(bmp));
        findIn(file("picture.bmp"));
        QCOMPARE(finder().FormatBox->count(), static_cast<int>(kAllRawFormats.size()));
        QVERIFY(finder().FormatBox->findText("bgrx32") >= 0 && finder().FormatBox->findText("xbgr32") >= 0);
        QCOMPARE(finder().LayoutLabel->text(), QString("bgr24:61x37+54/184,bottom-up"));
        QVERIFY(finder().Candidates[0]->text().startsWith("61x37+54\nbgr24 bottom-up "));
        // The same stride is typed again so that the layout now comes from the fields. The
        // bottom-up order has to survive that, or the picture would come out upside down after
        // Use.
        retype(finder().StrideEdit, "184");
        QCOMPARE(finder().LayoutLabel->text(), QString("bgr24:61x37+54/184,bottom-up"));
        QTest::mouseClick(finder().UseButton, Qt::LeftButton);
        QVERIFY(form().shownPicture().shownBitmap() != nullptr);
        QVERIFY(*form().shownPicture().shownBitmap() == scene);
    }

    void aCancelledDialogOpensNothing() {
        form().Findrawlayout1->trigger();
        QCOMPARE(dialogs->fileRequests.size(), std::size_t{1});
        // Compares the pointer itself, since finder() would dereference null when no window was
        // made.
        QCOMPARE(form().rawFinderWindow(), nullptr);
        QVERIFY(dialogs->messages.empty());
    }

    void anUnreadableOrEmptyFileIsReportedByName() {
        // No file of this name is written, so reading it fails: one message names it, and the busy
        // cursor must not be left on after the failure.
        findIn(file("missing.raw"));
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QVERIFY(dialogs->messages[0].text.contains("missing.raw"));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        test::writeFile(file("empty.raw").toStdString(), {});
        // An empty file is read without trouble, so the window does open, but with no thumbnail,
        // the reason in the label and Use disabled.
        findIn(file("empty.raw"));
        QVERIFY(finder().isVisible());
        QVERIFY(!finder().Candidates[0]->isVisible());
        QVERIFY(finder().LayoutLabel->text().startsWith("no layout of 8 to 4096 pixels a row fits its 0 bytes"));
        QVERIFY(!finder().UseButton->isEnabled());
        shownWhole(finder().LayoutLabel);
    }
};

// Supplies main(), which creates the application object before the tests run. The moc output is
// included after the class because Q_OBJECT is used in a source file and the generated code needs
// the full definition.
QTEST_MAIN(RawFinderTest)
#include "raw_finder_test.moc"
