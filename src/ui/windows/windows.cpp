#include "ui/windows/windows.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>

namespace quorvel {

namespace {

// The program's icon in every size drawn from packaging/icons/quorvel.svg,
// the same pictures the desktop's icon theme gets.
QIcon programIcon() {
    QIcon icon;
    const QDir sizes(":/icons");
    for (const QString& size : sizes.entryList(QDir::Dirs)) icon.addFile(sizes.filePath(size + "/quorvel.png"));
    return icon;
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

ProgramWindows::ProgramWindows(ui::Dialogs& dialogs, WorkingState& working, AboutLinks links)
    : Form1(std::make_unique<TForm1>(dialogs, working)),
      Form2(std::make_unique<TForm2>()),
      Form3(std::make_unique<TForm3>(dialogs, working.settings, Form1->shownPicture())),
      Form4(std::make_unique<TForm4>(dialogs, working.settings, Form1->shownPicture())),
      AboutBox(std::make_unique<TAboutBox>(dialogs, std::move(links))) {
    Form1->setSecondaryWindows(Form2.get(), Form3.get(), Form4.get(), AboutBox.get());
    QObject::connect(Form1.get(), &TForm1::closed, [this] {
        for (QWidget* w : std::initializer_list<QWidget*>{Form2.get(), Form3.get(), Form4.get(), AboutBox.get()}) w->close();
        QCoreApplication::quit();
    });
}

ProgramWindows::~ProgramWindows() = default;

} // namespace quorvel
