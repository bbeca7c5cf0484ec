// TAboutBox: the About window.
#include "ui/windows/about.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace quorvel {

namespace {

// A label sized to its caption within `room` pixels from its layout place.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int room) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    // Comes after setGeometry, since the fitting starts from the label's place.
    ui::fitLabel(label, room);
    return label;
}

// Only gives a label the look of a link: underlined, blue, with a hand cursor. The click itself is
// caught in eventFilter(), so a new link also needs the filter installed and a branch there.
QLabel* makeLink(QWidget* parent, const char* name, const QString& text, QRect geometry, int room) {
    QLabel* label = makeLabel(parent, name, text, geometry, room);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

QStringList TAboutBox::memoLines(const AboutLinks& links) {
    return {
        "Program *Quorvel* konwertuje obrazy pomiędzy kilkoma formatami",
        "oraz eksportuje obraz monochromatyczny do tablicy szesnastkowej.",
        "",
        "Możliwości:",
        "- pliki BMP, JPEG oraz raw 8, 16 i 24 bit (16-bitowe w standardzie",
        "  5-6-5), z pełną konwersją pomiędzy tymi formatami;",
        "- półautomatyczne szacowanie wymiarów obrazów raw na podstawie",
        "  rozmiaru pliku i liczby bitów na piksel;",
        "- wyświetlanie i wyrównywanie histogramu obrazu;",
        "- kilka prostych filtrów splotowych;",
        "- dwa algorytmy obrotu;",
        "- algorytm skalowania z opcjonalnym filtrowaniem *dwuliniowym*.",
        "",
        "2006-03-06: dodano eksport obrazu monochromatycznego do tablic",
        "hex (1 bajt/piksel) i bin (1 bit/piksel, czarno-biały, próg 128/255).",
        "",
        "*Uwaga!* Program nie konwertuje pliku bajt po bajcie, a jedynie jego",
        "zawartość, czyli sam obraz.",
        "",
        "Sugestie i informacje o błędach proszę przesyłać na adres autora.",
        "Każda uwaga jest mile widziana.",
        "",
        QString::fromStdString(links.copyright) + ", " + QString::fromStdString(links.webAddress),
    };
}

// No start position is given; the first showEvent() works it out. `links` is moved into links_, so
// the body must read links_ and not the emptied parameter.
TAboutBox::TAboutBox(ui::Dialogs& dialogs, AboutLinks links)
    : Form("AboutBox", "About", QSize(460, 359), std::nullopt, Buttons::CloseOnly),
      dialogs_(dialogs),
      links_(std::move(links)) {
    QWidget* c = client();
    Panel1 = new QFrame(c);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(8, 8, 441, 313);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);

    ProductName = new QLabel("Quorvel", Panel1);
    ProductName->setObjectName("ProductName");
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPixelSize(19);
    ProductName->setFont(bold);
    ProductName->move(16, 8);
    ProductName->adjustSize();
    // The panel's width less a margin of 8, which is 433. Each label's room is what remains to the
    // right of its left edge: 417 for those at 16, 217 for the mail link at 216.
    constexpr int kPanelRoom = 441 - 8;
    Version = makeLabel(Panel1, "Version", "Version 0.01", QRect(16, 40, 59, 13), kPanelRoom - 16);
    Copyright = makeLabel(Panel1, "Copyright", QString::fromStdString(links_.copyright), QRect(16, 272, 196, 13),
                          kPanelRoom - 16);
    Comments = makeLink(Panel1, "Comments", QString::fromStdString(links_.mailAddress), QRect(216, 288, 46, 13),
                        kPanelRoom - 216);
    // Its room ends 4 pixels before the mail link on the same row: 216 - 96 - 4 = 116, so it
    // reaches 212 at most and the two never overlap.
    URLlabel = makeLink(Panel1, "URLlabel", QString::fromStdString(links_.webAddress), QRect(96, 288, 94, 13),
                        216 - 96 - 4);
    Comments->setWordWrap(true);
    URLlabel->setWordWrap(true);
    // A QLabel has no clicked signal, so the window watches both links' events itself.
    Comments->installEventFilter(this);
    URLlabel->installEventFilter(this);

    Memo1 = new QPlainTextEdit(c);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(24, 72, 409, 193);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(memoLines(links_).join('\n'));

    OKButton = new QPushButton("OK", c);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(375, 324, 75, 25);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OnOKClick);
    closeOnEscape([this] { OnOKClick(); });
}

void TAboutBox::OnOKClick() { close(); }

void TAboutBox::OnMailClick() { dialogs_.openUrl(QString::fromStdString(mailtoLink(links_))); }

void TAboutBox::OnURLClick() { dialogs_.openUrl(QString::fromStdString(links_.webAddress)); }

void TAboutBox::showEvent(QShowEvent* event) {
    // Centred the first time only; afterwards it comes back where it was.
    if (!shownBefore_) {
        // Set before the screen is looked up, so the centring is tried once, even when there is no
        // primary screen.
        shownBefore_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Half the window's size is taken off the area's centre. For an area of 1920 by 1040
            // at the origin the centre is (959, 519), so a window of 460 by 359 goes to (729,
            // 340).
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    // Runs after the move, so the base class sees the window in its final place.
    Form::showEvent(event);
    // Enter and Space press OK at once, and Tab reaches the memo.
    OKButton->setFocus(Qt::ActiveWindowFocusReason);
}

// Enter anywhere in the window presses OK, the default button, as in a
// dialog; the memo, read-only, leaves Enter to the window.
void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // Return is the main key and Enter the one on the keypad, which carries the keypad modifier;
    // that one is masked out so both count. With Ctrl, Shift or Alt held the key goes on to Form.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        // Goes through the button, so Enter takes the same path as a mouse click: clicked,
        // OnOKClick(), close().
        OKButton->click();
        return;
    }
    Form::keyPressEvent(event);
}

// Acts on the release, as a button does, and returns true so the label does not handle that event
// as well. Everything else, including releases on other watched objects, is left to Form.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Comments) {
            OnMailClick();
            return true;
        }
        if (watched == URLlabel) {
            OnURLClick();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

} // namespace quorvel
