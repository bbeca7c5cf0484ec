/*
 * Gives the application its name, font and drawn icon, and builds and owns the program's five
 * windows. setUpApplication draws on a QPixmap, so a QApplication must exist before it runs.
 * ProgramWindows hands the four secondary windows to Form1, and closing Form1 closes them and
 * quits the event loop.
 */
#include "ui/windows.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace quorvel {

namespace {

// The program's icon, drawn rather than shipped: a gray ramp under a "Q".
QIcon programIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QLinearGradient ramp(0, 0, 32, 32);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    painter.fillRect(2, 2, 28, 28, ramp);
    painter.setPen(QPen(QColor(200, 30, 30), 3));
    painter.drawEllipse(8, 7, 16, 16);
    painter.drawLine(19, 19, 27, 28);
    return QIcon(pixmap);
}

} // namespace

void setUpApplication() {
    QCoreApplication::setApplicationName(kApplicationTitle);
    // The layout's font is not on Linux; an 11-pixel sans-serif takes its place.
    QFont font("Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
    QApplication::setWindowIcon(programIcon());
}

// Form3 and Form4 are given Form1's shown picture, so Form1 must be built before them; the order
// in which the members are declared decides that, not the order of this list.
ProgramWindows::ProgramWindows(ui::Dialogs& dialogs, WorkingState& working, AboutLinks links)
    : Form1(std::make_unique<TForm1>(dialogs, working)),
      Form2(std::make_unique<TForm2>()),
      Form3(std::make_unique<TForm3>(dialogs, working.settings, Form1->shownPicture())),
      Form4(std::make_unique<TForm4>(dialogs, working.settings, Form1->shownPicture())),
      AboutBox(std::make_unique<TAboutBox>(dialogs, std::move(links))) {
    Form1->setSecondaryWindows(Form2.get(), Form3.get(), Form4.get(), AboutBox.get());
    // The lambda holds this object's address, so the object must not move while Form1 can still
    // emit closed.
    QObject::connect(Form1.get(), &TForm1::closed, [this] {
        for (QWidget* w : std::initializer_list<QWidget*>{Form2.get(), Form3.get(), Form4.get(), AboutBox.get()}) w->close();
        QCoreApplication::quit();
    });
}

ProgramWindows::~ProgramWindows() = default;

} // namespace quorvel
