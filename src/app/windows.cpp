/*
 * Sets the application's name and font, then builds the five windows and ties them to the main
 * one. Form1 is given plain pointers to the other four, and its closed signal closes them and
 * quits the program.
 */
#include "app/windows.h"

#include <QApplication>
#include <QFont>

namespace quorvel {

void setUpApplication() {
    QCoreApplication::setApplicationName(kApplicationTitle);
    // The layout's font is not on Linux; an 11-pixel sans-serif takes its place.
    QFont font("Sans Serif");
    // The hint lets Qt pick another sans-serif face when no family has this exact name.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
}

ProgramWindows::ProgramWindows(ui::Dialogs& dialogs, WorkingState& working, AboutLinks links)
    : Form1(std::make_unique<TForm1>(dialogs, working)),
      Form2(std::make_unique<TForm2>()),
      Form3(std::make_unique<TForm3>()),
      Form4(std::make_unique<TForm4>()),
      AboutBox(std::make_unique<TAboutBox>(dialogs, std::move(links))) {
    Form1->setSecondaryWindows(Form2.get(), Form3.get(), Form4.get(), AboutBox.get());
    QObject::connect(Form1.get(), &TForm1::closed, [this] {
        // The element type is spelt out because the four pointers have different classes, from
        // which no common type would be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{Form2.get(), Form3.get(), Form4.get(), AboutBox.get()}) w->close();
        QCoreApplication::quit();
    });
}

ProgramWindows::~ProgramWindows() = default;

} // namespace quorvel
