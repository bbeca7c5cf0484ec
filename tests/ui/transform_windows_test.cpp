// The rotation and zoom windows, driven through their controls from the
// main window's Transformation menu.
#include "WindowFixture.h"

#include "ui/windows/windows.h"
#include "support/bmp_builder.h"
#include "ui/toolkit/ColourBox.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace quorvel;

// Drives the rotation and zoom windows against pictures opened in the main window, and checks the
// result together with the colour of the angle or factor box. Both windows follow one cycle: a
// changed setting turns the box yellow, a successful Button2Click turns it white, and a failed one
// leaves it yellow. Test pictures are written as BMP files and go through the normal open path: a
// colour pattern where pixels are compared, a 1-bit picture where the size must exceed a limit.
// Angle and zoom factor are also checked in the shared settings, which the windows write to.
class TransformWindowsTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private:
    TForm3& rotation() { return *windows->Form3; }
    TForm4& zoom() { return *windows->Form4; }

    // A 24-bit BMP of w x h, red rising to the right and green downward, opened.
    void openPattern(int w, int h) {
        test::BmpLayout s;
        s.width = w;
        s.height = h;
        for (int y = 0; y < h; ++y) {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < w; ++x) {
                // A 24-bit BMP stores blue, green, red, so the constant blue comes first.
                row.push_back(60);
                // Runs from 0 in the first row to 255 in the last: with 30 rows, row 1 gives 255 /
                // 29 = 8 and row 29 gives 255. The max avoids a division by zero for a single row;
                // the red line below does the same for a single column.
                row.push_back(static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1)));
                row.push_back(static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1)));
            }
            s.rows.push_back(row);
        }
        // The size is part of the name, so patterns of different sizes do not overwrite each
        // other.
        const QString path = file(QString("pattern%1x%2.bmp").arg(w).arg(h));
        test::writeFile(path.toStdString(), test::buildBmp(s));
        open(path);
        QVERIFY(!form().shownPicture().isEmpty());
    }
    // A 1-bit BMP of w x h: tiny on disk and in memory, however wide.
    void openOneBit(int w, int h) {
        test::BmpLayout s;
        s.width = w;
        s.height = h;
        s.bits = 1;
        s.table = {kBlack, kWhite};
        // Eight pixels to a byte, rounded up: 10 pixels need 2 bytes, 65536 need 8192. The value
        // 0x55 alternates its bits, so black and white pixels take turns.
        s.rows.assign(static_cast<std::size_t>(h), std::vector<std::uint8_t>(static_cast<std::size_t>((w + 7) / 8), 0x55));
        const QString path = file("onebit.bmp");
        test::writeFile(path.toStdString(), test::buildBmp(s));
        open(path);
        QVERIFY(!form().shownPicture().isEmpty());
    }
    static void press(QToolButton* arrow) { QTest::mouseClick(arrow, Qt::LeftButton); }
    static Colour colourOf(const QLineEdit* box) { return ui::boxColour(box); }
    // The keyboard tab stops of a window in order from `first`, a radio
    // group's items counted once by the group's name.
    static QStringList tabStops(QWidget* first) {
        // The focus chain is a ring, so the walk ends when it is back at the first widget, which
        // must belong to the chain. The test comes at the end of the loop because the walk also
        // starts there.
        QStringList names;
        QWidget* w = first;
        do {
            // isVisibleTo asks whether the widget would show if its window did, so the order can
            // also be read from a window that is still hidden.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window())) {
                QString name = w->objectName();
                if (qobject_cast<QRadioButton*>(w)) name = w->parentWidget()->objectName();
                // The items of a group follow each other in the chain, so comparing with the last
                // name is enough to count the group once.
                if (names.isEmpty() || names.back() != name) names << name;
            }
            w = w->nextInFocusChain();
        } while (w != first);
        return names;
    }

private slots:
    void initTestCase() { setUpApplication(); }
    void init() { setUpWindows(); }
    void cleanup() { tearDownWindows(); }

    void rotationWindowStartsAt45OnYellowWithVeltrin() {
        TForm3& f = rotation();
        QVERIFY(!f.isVisible());
        auto* angle = f.findChild<QLineEdit*>("Edit1");
        QVERIFY(angle);
        QCOMPARE(angle->text(), QString("45"));
        QVERIFY(angle->isReadOnly()); // not typed into, but the arrow keys work there
        QCOMPARE(colourOf(angle), clYellow);
        auto* group = f.findChild<ui::RadioGroup*>("RadioGroup1");
        QCOMPARE(group->title(), QString("Algorithm"));
        QCOMPARE(group->item(0)->text(), QString("Veltrin"));
        QCOMPARE(group->item(1)->text(), QString("Own"));
        QCOMPARE(group->itemIndex(), 0);
        QCOMPARE(f.client()->size(), QSize(559, 467));
        QCOMPARE(f.findChild<QWidget*>("Image1")->geometry(), QRect(0, 0, 467, 467));
        QCOMPARE(f.findChild<QWidget*>("Panel1")->geometry(), QRect(472, 94, 81, 195));
        QCOMPARE(f.findChild<QPushButton*>("Button2")->text(), QString("Accept"));
        QCOMPARE(f.findChild<QPushButton*>("Button1")->text(), QString("Close"));
        // The group appears once although it has two items, and the arrows are missing because
        // they take no focus.
        QCOMPARE(tabStops(f.findChild<QPushButton*>("Button1")),
                 QStringList({"Button1", "Button2", "RadioGroup1", "Edit1"}));
        QCOMPARE(f.findChild<ui::SpinButton*>("CSpinButton1")->upButton()->focusPolicy(), Qt::NoFocus);
    }

    // The steps and their limits are the core's (stepAngle); here each arrow
    // is wired once: a press writes the box and turns it yellow.
    void eachAngleArrowWritesTheBoxAndTurnsItYellow() {
        TForm3& f = rotation();
        auto* big = f.findChild<ui::SpinButton*>("CSpinButton1");
        auto* small = f.findChild<ui::SpinButton*>("CSpinButton2");
        openPattern(40, 30);
        const struct {
            QToolButton* arrow;
            // Each angle builds on the press before it: 45 - 10 = 35, 35 + 10 = 45, 45 - 1 = 44,
            // 44 + 1 = 45. Reordering the rows changes the expected values.
            int angle;
        } presses[] = {{big->downButton(), 35}, {big->upButton(), 45}, {small->downButton(), 44}, {small->upButton(), 45}};
        for (const auto& p : presses) {
            // Accepting first turns the box white, so the yellow checked below can come from this
            // press alone.
            f.Button2Click();
            QCOMPARE(colourOf(f.Edit1), clWhite);
            press(p.arrow);
            QCOMPARE(f.Edit1->text(), QString::number(p.angle));
            QCOMPARE(working->settings.Angle, p.angle);
            QCOMPARE(colourOf(f.Edit1), clYellow);
        }
    }

    void angleKeysActAsTheArrows_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("angle");
        QTest::newRow("Up steps 1") << 45 << int(Qt::Key_Up) << 46;
        QTest::newRow("Down steps 1") << 45 << int(Qt::Key_Down) << 44;
        QTest::newRow("Page Up steps 10") << 45 << int(Qt::Key_PageUp) << 55;
        QTest::newRow("Page Down steps 10") << 45 << int(Qt::Key_PageDown) << 35;
        QTest::newRow("Down stops at 1") << 1 << int(Qt::Key_Down) << 1;
        // A step that would leave the range is dropped, not shortened: 10 - 10 = 0 is below 1, so
        // the angle stays at 10 and does not become 1. In the next row 350 + 10 = 360 is dropped
        // in the same way.
        QTest::newRow("Page Down stops above 10") << 10 << int(Qt::Key_PageDown) << 10;
        QTest::newRow("Page Up stops below 350") << 350 << int(Qt::Key_PageUp) << 350;
        QTest::newRow("Up stops at 359") << 359 << int(Qt::Key_Up) << 359;
    }
    void angleKeysActAsTheArrows() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, angle);
        // Set before the menu opens the window, so that the window starts from this angle.
        working->settings.Angle = start;
        openPattern(40, 30);
        form().Rotation1->trigger();
        TForm3& f = rotation();
        f.Button2Click();
        QCOMPARE(colourOf(f.Edit1), clWhite);
        // The key goes to whichever widget has the focus, so the click has to be seen to reach the
        // angle box first.
        QCOMPARE(test::clickInto(f.Edit1), f.Edit1);
        test::pressKey(Qt::Key(key));
        QCOMPARE(working->settings.Angle, angle);
        QCOMPARE(f.Edit1->text(), QString::number(angle));
        QCOMPARE(colourOf(f.Edit1), clYellow); // as after an arrow, also one that changes nothing
    }

    void rotationMenuOpensTheWindowEmptyAndAcceptShowsTheTurnScaledDown() {
        // The diagonal of 400 x 300 is exactly 500, which gives the side of the square the turned
        // picture is made in.
        openPattern(400, 300);
        form().Rotation1->trigger();
        TForm3& f = rotation();
        QVERIFY(f.isVisible());
        QVERIFY(f.Image1->shownImage().isNull());
        f.Button2Click();
        // 500 x 500 shown in the 467 x 467 control.
        QCOMPARE(f.Image1->shownImage().size(), QSize(467, 467));
        // At 45 degrees the turned picture does not reach the corners of the square, so this pixel
        // is background. It is white here and black for the other algorithm below, which tells the
        // two results apart.
        QCOMPARE(f.Image1->shownImage().pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(colourOf(f.Edit1), clWhite);
        screenshot(f, "rotation-veltrin");

        f.RadioGroup1->item(1)->click();
        QCOMPARE(colourOf(f.Edit1), clWhite); // choosing an algorithm changes nothing
        // The new algorithm takes effect with this click, not with the choice above.
        QTest::mouseClick(f.findChild<QPushButton*>("Button2"), Qt::LeftButton);
        QCOMPARE(f.Image1->shownImage().pixel(0, 0), qRgb(0, 0, 0));
        screenshot(f, "rotation-own");

        // Opening again empties the picture and keeps angle and algorithm.
        form().Rotation1->trigger();
        QVERIFY(f.Image1->shownImage().isNull());
        QCOMPARE(colourOf(f.Edit1), clYellow);
        QCOMPARE(f.RadioGroup1->itemIndex(), 1);
        QTest::mouseClick(f.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(form().shownPicture().width(), 400); // the shown picture never changes
        QVERIFY(dialogs->messages.empty());
    }

    void aRotationTooLargeToMakeSaysSoAndLeavesTheWindowEmpty() {
        // The diagonal is the root of 65536 squared plus 1, just above 65536, and rounds up to
        // 65537. With one bit a pixel, the source still needs just 8192 bytes.
        openOneBit(65536, 1);
        form().Rotation1->trigger();
        TForm3& f = rotation();
        f.Button2Click();
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].icon, ui::Dialogs::Icon::Error);
        QVERIFY(dialogs->messages[0].text.startsWith("The rotated picture would be 65537 x 65537 pixels"));
        QVERIFY(f.Image1->shownImage().isNull());
        // No result was made for the current angle, so the box keeps the colour of a setting not
        // yet applied.
        QCOMPARE(colourOf(f.Edit1), clYellow);
        // An override cursor applies to the whole application, so one left behind by the failure
        // would stay after the message.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void zoomWindowStartsAtOneInTheWindowColourWithNone() {
        TForm4& f = zoom();
        auto* factor = f.findChild<QLineEdit*>("Edit1");
        QCOMPARE(factor->text(), QString("1.0"));
        // Disabled, unlike the read-only angle box, so it is absent from the tab stops below.
        QVERIFY(!factor->isEnabled());
        QCOMPARE(colourOf(factor), clWindow);
        auto* bar = f.findChild<QSlider*>("TrackBar1");
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 20);
        // The middle of the range stands for factor 1. The values in these tests fit 10 to the
        // power (position - 10) / 10, so position 0 gives 0.1 and position 20 gives 10.
        QCOMPARE(bar->value(), 10);
        QCOMPARE(bar->pageStep(), 2);
        QCOMPARE(bar->tickPosition(), QSlider::TicksBelow);
        QCOMPARE(f.findChild<ui::RadioGroup*>("RadioGroup1")->itemIndex(), 1);
        QCOMPARE(f.findChild<ui::RadioGroup*>("RadioGroup1")->item(0)->text(), QString("bilinear"));
        QCOMPARE(f.findChild<QWidget*>("Image1")->size(), QSize(281, 137));
        QCOMPARE(f.findChild<QScrollArea*>("ScrollBox1")->geometry(), QRect(3, 3, 465, 412));
        QCOMPARE(tabStops(f.findChild<QPushButton*>("Button1")),
                 QStringList({"Button1", "TrackBar1", "Button2", "RadioGroup1"}));
    }

    void trackBarSetsTheFactorTextOnYellow() {
        TForm4& f = zoom();
        // The keys below need a window that is shown and can take the focus.
        f.show();
        test::clickInto(f.TrackBar1); // on the handle, which stays at 10
        QCOMPARE(f.TrackBar1->value(), 10);
        test::pressKey(Qt::Key_Right);
        // One step to position 11: 10 to the power 0.1 is 1.259.
        QCOMPARE(f.Edit1->text(), QString("1.259"));
        test::pressKey(Qt::Key_Left);
        QCOMPARE(f.Edit1->text(), QString("1.0"));
        // The factor is back at its starting value, yet the box is yellow and not in the window
        // colour: moving the bar marks it, whatever the value.
        QCOMPARE(colourOf(f.Edit1), clYellow);
        test::pressKey(Qt::Key_PageUp);
        QCOMPARE(f.TrackBar1->value(), 12);
        // Page Up moves two positions to 12, and 10 to the power 0.2 is 1.585.
        QCOMPARE(f.Edit1->text(), QString("1.585"));
        f.TrackBar1->setValue(0);
        QCOMPARE(f.Edit1->text(), QString("0.1"));
        // The setting holds the exact factor for the position, not the rounded text in the box.
        QCOMPARE(working->settings.ZoomFactor, zoomFactorAt(0));
    }

    // The factor box is disabled, yet reads at a contrast of 4.5 : 1 or more
    // in each of its colours (the relative luminances of the sRGB colours).
    void theFactorBoxReadsInEveryColour() {
        const auto luminance = [](const QColor& c) {
            // Undoes the sRGB encoding of one channel, which is linear near black and a power
            // curve above that.
            const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        TForm4& f = zoom();
        for (Colour c : {clWindow, clYellow, clWhite}) {
            ui::setBoxColour(f.Edit1, c);
            const QPalette p = f.Edit1->palette();
            // The box is disabled, so the palette's Disabled group is the one that is drawn; the
            // other groups would give colours the user does not see here.
            const double text = luminance(p.color(QPalette::Disabled, QPalette::Text));
            const double base = luminance(p.color(QPalette::Disabled, QPalette::Base));
            // The lighter colour goes on top, so the ratio is at least 1 whichever way round text
            // and background are. Black on white gives 1.05 / 0.05 = 21.
            const double contrast = (std::max(text, base) + 0.05) / (std::min(text, base) + 0.05);
            QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        }
    }

    void zoomMenuCopiesTheShownPictureAndUpdateScalesIt() {
        openPattern(40, 30);
        form().Zoom1->trigger();
        TForm4& f = zoom();
        QVERIFY(f.isVisible());
        // The control takes the size of the picture, in place of the 281 x 137 it has at the
        // start.
        QCOMPARE(f.Image1->size(), QSize(40, 30));
        QCOMPARE(colourOf(f.Edit1), clYellow);
        f.TrackBar1->setValue(20);
        QTest::mouseClick(f.findChild<QPushButton*>("Button2"), Qt::LeftButton);
        QCOMPARE(f.Image1->size(), QSize(400, 300));
        // Without interpolation each source pixel becomes a 10 x 10 block, so column 399 comes
        // from 399 / 10 = 39 and row 299 from 29.
        QCOMPARE(f.Image1->picture()->pixel(399, 299), form().shownPicture().shownBitmap()->pixel(39, 29));
        QCOMPARE(colourOf(f.Edit1), clWhite);
        f.RadioGroup1->item(0)->click(); // the result shown is no longer the setting's
        QCOMPARE(colourOf(f.Edit1), clYellow);
        f.Button2Click();
        QCOMPARE(colourOf(f.Edit1), clWhite);
        // Bilinear at 10 blends toward the white beyond the right edge.
        QCOMPARE(f.Image1->picture()->pixel(399, 0), rgb(255, 255, 255));
        QTest::mouseClick(f.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QVERIFY(!f.isVisible());
        // Closing lets go of the picture, so a large result does not stay with the hidden window.
        QVERIFY(!f.Image1->picture());
        QVERIFY(dialogs->messages.empty());
    }

    void aZoomTooLargeToMakeSaysSoAndKeepsThePreviousPicture() {
        // Ten times this size breaks both limits: 81920 is more than 65536 a side, and 81920 x
        // 40960 is about 3.4 thousand million pixels. The 1-bit source itself takes 4 MB.
        openOneBit(8192, 4096);
        form().Zoom1->trigger();
        TForm4& f = zoom();
        // Kept as a pointer: the comparison at the end shows that the very same bitmap is still in
        // place, not merely an equal one.
        const Bitmap* before = f.Image1->picture();
        f.TrackBar1->setValue(20);
        f.Button2Click();
        QCOMPARE(dialogs->messages.size(), std::size_t{1});
        QCOMPARE(dialogs->messages[0].text,
                 QString("The zoomed picture would be 81920 x 40960 pixels; the limit is 65536 pixels a side and "
                         "268435456 pixels in all."));
        QCOMPARE(f.Image1->picture(), before);
        // Still yellow, because the picture shown does not belong to the factor now set.
        QCOMPARE(colourOf(f.Edit1), clYellow);
    }

    void aTenfoldRawSizedPictureScrollsAndPaintsItsFarCorner() {
        // The tenfold result has 130 million pixels with sides of 13000 and 10000, which stays
        // within both limits named in the message of the test above.
        openPattern(1300, 1000);
        form().Zoom1->trigger();
        TForm4& f = zoom();
        f.TrackBar1->setValue(20);
        f.Button2Click();
        QCOMPARE(f.Image1->size(), QSize(13000, 10000));
        // Both bars go to their ends so that the bottom right corner of the picture comes into
        // view.
        f.ScrollBox1->horizontalScrollBar()->setValue(f.ScrollBox1->horizontalScrollBar()->maximum());
        f.ScrollBox1->verticalScrollBar()->setValue(f.ScrollBox1->verticalScrollBar()->maximum());
        // Grabs the visible part alone; its last pixel is then the last pixel of the zoomed
        // picture.
        const QImage shown = f.ScrollBox1->viewport()->grab().toImage();
        // The zoomed pixel (12999, 9999) comes from (1299, 999), since 12999 / 10 = 1299 and 9999
        // / 10 = 999 with the starting choice of no interpolation.
        const Colour corner = form().shownPicture().shownBitmap()->pixel(1299, 999);
        const QPoint last(shown.width() - 1, shown.height() - 1);
        // The channels are taken apart and packed again because Colour and QRgb are separate
        // types.
        QCOMPARE(shown.pixel(last), qRgb(red(corner), green(corner), blue(corner)));
        screenshot(f, "zoom-tenfold");
    }
};

QTEST_MAIN(TransformWindowsTest)
#include "transform_windows_test.moc"
