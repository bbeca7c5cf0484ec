// TForm1: the main window.
#include "ui/windows/Unit1.h"

#include "common/parallel.h"

#include "ui/windows/about.h"
#include "ui/windows/DisplayExportWindow.h"
#include "export/table.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "app/file_drop.h"
#include "app/open.h"
#include "app/program_arguments.h"
#include "app/raw_import.h"
#include "app/save_as.h"
#include "files/save.h"
#include "app/raw_finder.h"
#include "ui/windows/CArrayWindow.h"
#include "ui/windows/RawFinderWindow.h"
#include "ui/toolkit/BusyCursor.h"
#include "ui/toolkit/ErrorDisplay.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include <exception>

namespace quorvel {

using ui::place;

namespace {

// Builds the main window and turns its menus, buttons, depth lists and dropped files into calls on
// the app layer. Most handlers pass their work to handle(), which runs it, lets applyState() bring
// the controls in line with state_, and reports a failure last. state_, the picture in shown_ and
// undo_ are shared by the commands, while beforeRawOpen_ serves a raw file that waits for its
// depth. The graph, rotation, zoom and about windows come from outside through
// setSecondaryWindows, and their menu items show nothing until then. The display export, raw
// finder and C array windows are created on first use and kept.
QAction* addItem(QMenu* menu, const char* name, const QString& caption, TForm1* form, void (TForm1::*handler)()) {
    QAction* action = menu->addAction(caption, form, handler);
    action->setObjectName(name);
    return action;
}

// The parent owns the menu but does not show it: the caller still has to insert it with addMenu().
// The name goes to the menu's action too, which is the object that applyState enables and
// disables.
QMenu* addMenu(QWidget* parent, const char* name, const QString& caption) {
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

} // namespace

TForm1::TForm1(ui::Dialogs& dialogs, WorkingState& working)
    : Form("Form1", "Quorvel", kClientSize, QPoint(463, 129), Buttons::MinimizeMaximizeClose),
      dialogs_(dialogs),
      working_(working) {
    // The order matters up to the end of the constructor: applyState writes to the menu items and
    // controls and reads state_, so all of them must exist before it runs.
    buildMenu();
    buildControls();
    state_ = startState(working_.settings);
    OpenDialog1.title = "Open";
    SaveDialog1.title = "Save As";
    SaveDialog2.title = "Select output table file";
    SaveDialog2.defaultExtension = "c";
    SaveDialog2.fileName = "picture_table.c";
    setAcceptDrops(true);
    RawFinderDialog.title = "Find raw layout";
    // Captions and pattern lists alternate between the bars, with semicolons between the patterns
    // of one entry.
    RawFinderDialog.filter = "Raw dumps (*.raw *.bin *.rgb *.data)|*.raw; *.bin; *.rgb; *.data|All files (*)|*";
    CArrayDialog.title = "Open C array";
    CArrayDialog.filter = "C files (*.h *.c *.xbm *.dat)|*.h; *.c; *.xbm; *.dat|All files (*)|*";
    applyState();
}

// A window destroyed while shown hides itself and moves the focus on, and a
// depth list losing the focus reports a change: no handler may then run on
// the half-destroyed window.
TForm1::~TForm1() {
    client()->removeEventFilter(this);
    // findChildren searches the whole tree, so the controls inside the client area and the actions
    // inside the menus are cut off as well, not just the direct children.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

// Items appear in the order they are added, so moving a line here moves the entry in the menu.
void TForm1::buildMenu() {
    MainMenu1 = createMenuBar("MainMenu1");
    File1 = addMenu(MainMenu1, "File1", "&File");
    Open1 = addItem(File1, "Open1", "&Open", this, &TForm1::Open1Click);
    Saveas1 = addItem(File1, "Saveas1", "&Save as...", this, &TForm1::Saveas1Click);
    Exit1 = addItem(File1, "Exit1", "E&xit", this, &TForm1::Exit1Click);
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Saveas1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    Edit1 = addMenu(MainMenu1, "Edit1", "&Edit");
    Histogramtransformation1 = addMenu(Edit1, "Histogramtransformation1", "&Histogram transformation");
    Showactualhistogramgraph1 = addItem(Histogramtransformation1, "Showactualhistogramgraph1", "&Show actual histogram graph",
                                        this, &TForm1::Showactualhistogramgraph1Click);
    Equalize1 = addItem(Histogramtransformation1, "Equalize1", "&Equalize", this, &TForm1::Equalize1Click);
    Filter1 = addMenu(Edit1, "Filter1", "&Filter");
    Lowpass1 = addItem(Filter1, "Lowpass1", "&Low pass (LP2 matrix)", this, &TForm1::Lowpass1Click);
    Highpass1 = addItem(Filter1, "Highpass1", "&High pass (mean removal matrix)", this, &TForm1::Highpass1Click);
    Verticaledge1 = addItem(Filter1, "Verticaledge1", "&Vertical edge", this, &TForm1::Verticaledge1Click);
    Horizontaledge1 = addItem(Filter1, "Horizontaledge1", "H&orizontal edge", this, &TForm1::Horizontaledge1Click);
    Verticalhorizontaledge1 = addItem(Filter1, "Verticalhorizontaledge1", "Vertical/horizontal &edge",
                                      this, &TForm1::Verticalhorizontaledge1Click);
    // Being children of Edit1 does not put the submenus into it. They are inserted here, before
    // Undo is created, and therefore stand above it.
    Edit1->addMenu(Histogramtransformation1);
    Edit1->addMenu(Filter1);
    Undo1 = addItem(Edit1, "Undo1", "&Undo", this, &TForm1::Undo1Click);
    Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));

    Transformation1 = addMenu(MainMenu1, "Transformation1", "&Transformation");
    Rotation1 = addItem(Transformation1, "Rotation1", "&Rotation", this, &TForm1::Rotation1Click);
    Zoom1 = addItem(Transformation1, "Zoom1", "&Zoom", this, &TForm1::Zoom1Click);

    Tools1 = addMenu(MainMenu1, "Tools1", "T&ools");
    Exporttotablemonochromatic1 = addItem(Tools1, "Exporttotablemonochromatic1", "Export to table 1byte/pix (&monochromatic)",
                                          this, &TForm1::Exporttotablemonochromatic1Click);
    Exporttotable1byte8pix1 = addItem(Tools1, "Exporttotable1byte8pix1", "Export to table 1byte/8pix (&B/W)",
                                      this, &TForm1::Exporttotable1byte8pix1Click);
    Exportfordisplay1 = addItem(Tools1, "Exportfordisplay1", "Export for &display...", this, &TForm1::Exportfordisplay1Click);
    Findrawlayout1 = addItem(Tools1, "Findrawlayout1", "Find &raw layout...", this, &TForm1::Findrawlayout1Click);
    OpenCarray1 = addItem(Tools1, "OpenCarray1", "Open &C array...", this, &TForm1::OpenCarray1Click);

    Help1 = addMenu(MainMenu1, "Help1", "&Help");
    About1 = addItem(Help1, "About1", "&About", this, &TForm1::About1Click);
    About1->setShortcut(QKeySequence(Qt::Key_F1));

    // Inserted in one place, which sets the order of the titles along the bar.
    for (QMenu* menu : {File1, Edit1, Transformation1, Tools1, Help1}) MainMenu1->addMenu(menu);
}

// Places the controls for a client area of kClientSize, then records those places so that
// eventFilter can derive the layout of any larger window from them. Signals are connected last.
void TForm1::buildControls() {
    QWidget* c = client();
    // The size 620 by 380 is repeated in eventFilter as the base for growing, so both have to
    // change together.
    Image1 = place(new ui::PictureBox(ui::PictureBox::Mode::Proportional, c), "Image1", 0, 0, 620, 380);
    // The two captions of the size group read as one line in one font: the
    // one that fits the width's caption before the height's, on the height's line.
    Label1 = ui::addLabel(c, "Label1", "Width  +/-10 +/-1", 91, 392, 183 - 91 - 2);
    Label2 = ui::addLabel(c, "Label2", "Height  +/-10 +/-1", 183, 392, 622 - 183);
    Label2->setFont(Label1->font());
    // The label was sized for its former font, so it is measured again after taking over the
    // other's.
    Label2->adjustSize();
    Label3 = ui::addLabel(c, "Label3", "Select .raw file type (bits/pixel):", 16, 352, 167 - 16 - 2);
    Label4 = ui::addLabel(c, "Label4", "Select .raw type to save (bits/pixel):", 16, 328, 189 - 16 - 2);

    RawNote = place(new QLabel(c), "RawNote", 352, 383, 622 - 352 - 4, 46);
    RawNote->setWordWrap(true);
    RawNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    RawNote->hide();

    StatusBar1 = place(new QStatusBar(c), "StatusBar1", 0, 431, 622, 19);
    StatusBar1->setSizeGripEnabled(false);
    statusLabel_ = new QLabel(StatusBar1);
    statusLabel_->setObjectName("StatusBar1Text");
    // The stretch of 1 lets the text take the full width of the bar.
    StatusBar1->addWidget(statusLabel_, 1);

    Button1 = place(new QPushButton("&Refresh", c), "Button1", 279, 404, 65, 20);
    Button2 = place(new QPushButton("&Autosize", c), "Button2", 16, 404, 57, 20);
    Edit2 = place(new QLineEdit(c), "Edit2", 90, 404, 33, 21);
    // The width is changed through the spin buttons or the keys tied to them, and applyState
    // writes the result here.
    Edit2->setReadOnly(true);
    CSpinButton1 = place(new ui::SpinButton(c), "CSpinButton1", 123, 404, 26, 19);
    CSpinButton2 = place(new ui::SpinButton(c), "CSpinButton2", 149, 404, 26, 19);
    Edit3 = place(new QLineEdit(c), "Edit3", 184, 404, 32, 21);
    // Nothing reads the height back, so typing into it would only mislead.
    Edit3->setReadOnly(true);
    CSpinButton3 = place(new ui::SpinButton(c), "CSpinButton3", 216, 404, 27, 20);
    CSpinButton4 = place(new ui::SpinButton(c), "CSpinButton4", 243, 404, 28, 20);
    ComboBox1 = place(new ui::CompletingComboBox(c), "ComboBox1", 167, 349, 54, 21);
    ComboBox2 = place(new ui::CompletingComboBox(c), "ComboBox2", 189, 324, 49, 21);
    // The handlers read the text of the box, not an index, so what they receive can also be
    // something outside this list.
    for (ui::CompletingComboBox* box : {ComboBox1, ComboBox2}) box->setItems({"8", "16", "24"});
    for (QLineEdit* edit : {Edit2, Edit3}) edit->setTextMargins(0, 0, 0, 0);

    // The window grows and maximizes: the picture with it, the controls below
    // it keeping their places against the bottom edge, the status bar along it.
    allowGrowing();
    // A control added below the picture has to be listed here too, or it stays put while the
    // others move down with the bottom edge.
    for (QWidget* control : std::initializer_list<QWidget*>{Label1, Label2, Label3, Label4, RawNote, StatusBar1, Button1,
                                                            Button2, Edit2, CSpinButton1, CSpinButton2, Edit3,
                                                            CSpinButton3, CSpinButton4, ComboBox1, ComboBox2})
        layoutPlaces_.emplace_back(control, control->geometry());
    // Installed after the places are recorded, so that a resize handled by the filter finds the
    // list complete.
    c->installEventFilter(this);

    // For each list changed and entered lead to the same handler, so a depth is taken in the same
    // way by either signal.
    connect(ComboBox1, &ui::CompletingComboBox::changed, this, &TForm1::ComboBox1Change);
    connect(ComboBox2, &ui::CompletingComboBox::changed, this, &TForm1::ComboBox2Change);
    connect(ComboBox1, &ui::CompletingComboBox::cancelled, this, &TForm1::ComboBox1Cancel);
    connect(ComboBox2, &ui::CompletingComboBox::cancelled, this, &TForm1::ComboBox2Cancel);
    connect(ComboBox1, &ui::CompletingComboBox::entered, this, &TForm1::ComboBox1Change);
    connect(ComboBox2, &ui::CompletingComboBox::entered, this, &TForm1::ComboBox2Change);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(CSpinButton1, &ui::SpinButton::upClick, this, &TForm1::CSpinButton1UpClick);
    connect(CSpinButton1, &ui::SpinButton::downClick, this, &TForm1::CSpinButton1DownClick);
    connect(CSpinButton2, &ui::SpinButton::upClick, this, &TForm1::CSpinButton2UpClick);
    connect(CSpinButton2, &ui::SpinButton::downClick, this, &TForm1::CSpinButton2DownClick);
    connect(CSpinButton3, &ui::SpinButton::upClick, this, &TForm1::CSpinButton3UpClick);
    connect(CSpinButton3, &ui::SpinButton::downClick, this, &TForm1::CSpinButton3DownClick);
    connect(CSpinButton4, &ui::SpinButton::upClick, this, &TForm1::CSpinButton4UpClick);
    connect(CSpinButton4, &ui::SpinButton::downClick, this, &TForm1::CSpinButton4DownClick);
    // The button that steps by 1 is passed first and the one that steps by 10 second, for the
    // width here and for the height below.
    ui::stepWithKeys(Edit2, CSpinButton2, CSpinButton1);
    ui::stepWithKeys(Edit3, CSpinButton4, CSpinButton3);

    // Each call puts its second control directly after its first, so the chain has to be built
    // from front to back.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client() && event->type() == QEvent::Resize) {
        // Measured against the original size and not against the last one, so repeated resizing
        // cannot add up errors. A client area 100 wider and 50 taller gives a picture box of 720
        // by 430.
        const QSize grown = client()->size() - kClientSize;
        // A resize that leaves the box as it is skips the fitting of the picture.
        if (Image1->size() != QSize(620, 380) + grown) {
            Image1->resize(QSize(620, 380) + grown);
            Image1->setPicture(shown_.shownBitmap()); // fitted to the new size
        }
        // The control keeps its left edge and moves down by the growth in height: Button1, placed
        // at top 404, stands at 454 when the window is 50 taller. The status bar is widened as
        // well.
        for (auto [control, place] : layoutPlaces_) {
            const QRect moved = place.translated(0, grown.height());
            control->setGeometry(control == StatusBar1 ? moved.adjusted(0, 0, grown.width(), 0) : moved);
        }
    }
    // The resize is observed, not consumed, so the base class still gets to decide.
    return Form::eventFilter(watched, event);
}

// Keeps the pointers as given. The handlers test each one before using it, so a null leaves its
// command without a window instead of crashing.
void TForm1::setSecondaryWindows(TForm2* form2, TForm3* form3, TForm4* form4, TAboutBox* aboutBox) {
    form2_ = form2;
    form3_ = form3;
    form4_ = form4;
    aboutBox_ = aboutBox;
}

QString TForm1::statusText() const { return statusLabel_->text(); }

// Runs the work of a command and brings the window up to date whether or not it succeeds. A return
// inside the body leaves just the lambda, so a cancelled dialog still ends in applyState.
void TForm1::handle(const std::function<void()>& body) {
    std::exception_ptr failure;
    try {
        body();
    } catch (...) {
        // The exception is held back so that the controls are already refreshed when it is
        // reported; it is thrown again inside runGuarded, which deals with it there.
        failure = std::current_exception();
    }
    applyState();
    if (failure) ui::runGuarded(dialogs_, this, [&] { std::rethrow_exception(failure); });
}

// Copies state_ into the controls, one way. Whatever a command changes directly on a control set
// here is overwritten by the next call, so lasting changes belong in state_.
void TForm1::applyState() {
    const MainWindowState& s = state_;
    Image1->setVisible(s.imageVisible);
    Image1->setPicture(shown_.shownBitmap());
    // An open export window is told of each new picture here, so the commands need not know about
    // it.
    if (displayExport_) displayExport_->follow(shown_, s.statusText);
    File1->menuAction()->setEnabled(s.fileMenuEnabled);
    // A shortcut reaches past a disabled menu: its items go off with it.
    for (QAction* item : {Open1, Saveas1, Exit1}) item->setEnabled(s.fileMenuEnabled);
    Edit1->menuAction()->setEnabled(s.editMenusEnabled);
    Transformation1->menuAction()->setEnabled(s.editMenusEnabled);
    // Off with its menu too, so that Ctrl+Z does not reach past a disabled Edit menu.
    Undo1->setEnabled(s.undoEnabled && s.editMenusEnabled);
    Label3->setVisible(s.rawInputShown);
    ComboBox1->setVisible(s.rawInputShown);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Edit2, Edit3, CSpinButton1, CSpinButton2,
                                                      CSpinButton3, CSpinButton4})
        w->setVisible(s.sizeGroupShown);
    RawNote->setText(QString::fromStdString(s.rawNote));
    // The note belongs to the size group, so it goes when the group is hidden, even if it has a
    // text.
    RawNote->setVisible(s.sizeGroupShown && !s.rawNote.empty());
    Button2->setVisible(s.autosizeShown);
    Button2->setEnabled(s.autosizeEnabled);
    Button1->setVisible(s.refreshShown);
    Button1->setEnabled(s.refreshEnabled);
    Label4->setVisible(s.rawOutputShown);
    ComboBox2->setVisible(s.rawOutputShown);
    statusLabel_->setText(QString::fromStdString(s.statusText));
    for (auto [edit, number] : {std::pair{Edit2, s.widthShown}, std::pair{Edit3, s.heightShown}}) {
        edit->setText(QString::number(number));
        edit->setCursorPosition(0); // a number wider than the box shows its leading digits
    }
    // Stands after the visibility settings, so that the list is already shown when it takes the
    // focus. focusTaken then reports the wish as met; left pending, it would pull the focus back
    // on each later refresh.
    if (s.focusWanted != FocusedList::None) {
        (s.focusWanted == FocusedList::RawInput ? ComboBox1 : ComboBox2)->takeFocusWithTextSelected();
        focusTaken(state_);
    }
}

void TForm1::showMessage(const QString& text) {
    dialogs_.message(this, ui::Dialogs::Icon::None, QCoreApplication::applicationName(), text);
}

void TForm1::Open1Click() {
    OpenDialog1.filter = kOpenFilter;
    const std::optional<QString> path = dialogs_.openFile(this, OpenDialog1);
    if (!path) return;
    openFile(*path);
}

void TForm1::openFile(const QString& path) {
    // Remembered before the file is opened, because a raw file may have to wait for its depth and
    // ComboBox1Change then takes the path from here.
    OpenDialog1.fileName = path;
    handle([&] { openInWindow(working_, state_, shown_, undo_, path.toStdString(), beforeRawOpen_); });
    // Asked after handle(), so the picture is already in the window when the warning covers it.
    if (const std::string warning = damageWarning(shown_, path.toStdString()); !warning.empty())
        dialogs_.message(this, ui::Dialogs::Icon::Warning, QCoreApplication::applicationName(),
                         QString::fromStdString(warning));
}

void TForm1::openFilesGivenAtStart(const std::vector<std::string>& files) {
    if (files.empty()) return;
    openFile(QString::fromStdString(fullPath(files.front())));
    // One file is opened and the others are named in a single message: of three files given, the
    // second and third are listed.
    if (files.size() > 1) showMessage(QString::fromStdString(filesNotOpenedMessage({files.begin() + 1, files.end()})));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (dropsAccepted(state_)) event->acceptProposedAction();
    else event->ignore();
}

// Asked again on each move, since the state can change while the drag hovers over the window.
void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (dropsAccepted(state_)) event->acceptProposedAction();
    else event->ignore();
}

void TForm1::dropEvent(QDropEvent* event) {
    std::vector<DroppedItem> items;
    // Items that are not local files are passed on too, with an empty path and the flag false, so
    // that decideDrop judges the drop as a whole.
    for (const QUrl& url : event->mimeData()->urls())
        items.push_back({url.isLocalFile(), url.toLocalFile().toStdString()});
    const DropDecision decision = decideDrop(state_, items);
    if (decision.outcome == DropOutcome::Refused) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Carried out once the drop has ended, so the program the file came from
    // is not kept waiting by a message box or a long load.
    QMetaObject::invokeMethod(
        this,
        [this, decision] {
            // Other events can run between the drop and this call, so the window may have stopped
            // accepting files by now. The decision is captured by value because dropEvent has
            // returned, and the call is dropped if the window is destroyed first.
            if (!dropsAccepted(state_)) return;
            if (decision.outcome == DropOutcome::Open) openFile(QString::fromStdString(decision.path));
            else showMessage(QString::fromStdString(decision.message));
        },
        Qt::QueuedConnection);
}

void TForm1::Saveas1Click() {
    // With nothing to save the requirement is checked inside handle(), so its failure is reported
    // like any other and no file dialog opens.
    if (!hasPictureToSave(shown_)) return handle([&] { requirePictureToSave(shown_); });
    // Set on every call, so the dialog starts from the same type whatever was picked the last
    // time.
    SaveDialog1.defaultExtension = "jpg";
    SaveDialog1.filter = kPictureFilter;
    SaveDialog1.filterIndex = 1;
    const std::optional<QString> path = dialogs_.saveFile(this, SaveDialog1);
    if (!path) return;
    handle([&] { saveAsConfirmed(state_, shown_, path->toStdString()); });
}

void TForm1::ComboBox1Change() {
    handle([&] {
        const std::string text = ComboBox1->currentText().toStdString();
        const DepthChoice choice = rawInputDepthChosen(working_, state_, text, OpenDialog1.fileName.toStdString());
        // Shown from within the body, so the message is answered before applyState refreshes the
        // controls.
        if (choice == DepthChoice::Invalid) showMessage(kIncorrectRawType);
    });
    // Kept out of the body, which an exception could leave before reaching it.
    forgetWindowBeforeRawOpenUnlessWaiting(state_, beforeRawOpen_); // a depth taken, or a file that could not be read
}

void TForm1::ComboBox2Change() {
    handle([&] {
        const std::string text = ComboBox2->currentText().toStdString();
        // The depth is chosen after the save dialog has closed, so the target is taken from the
        // name kept in SaveDialog1.
        if (rawOutputDepthChosen(working_, state_, text, shown_, SaveDialog1.fileName.toStdString()) ==
            DepthChoice::Invalid)
            showMessage(kIncorrectRawType);
    });
}

void TForm1::ComboBox1Cancel() {
    // Gets the same state, picture, undo and earlier window that openInWindow was given, which is
    // what going back needs.
    handle([&] { rawOpenCancelled(working_, state_, shown_, undo_, beforeRawOpen_); });
}

void TForm1::ComboBox2Cancel() {
    handle([&] { rawOutputDepthCancelled(state_); });
}

void TForm1::Button1Click() {
    handle([&] {
        // Lives as long as the body, so the busy cursor is gone before applyState runs and before
        // an error message appears, even when the work throws.
        const ui::BusyCursor busy;
        refreshClicked(working_, state_, shown_);
        // Reached after a successful refresh; if refreshClicked throws, the undo picture stays
        // available.
        undoForgotten(state_, undo_);
    });
}

void TForm1::Button2Click() {
    handle([&] { Autosize(working_, state_); });
}

void TForm1::spin(SizeStep step) {
    handle([&] { stepSize(working_, state_, step); });
}

// Buttons 1 and 2 step the width by 10 and by 1, buttons 3 and 4 the height in the same way.
void TForm1::CSpinButton1UpClick() { spin(SizeStep::WidthUp10); }
void TForm1::CSpinButton1DownClick() { spin(SizeStep::WidthDown10); }
void TForm1::CSpinButton2UpClick() { spin(SizeStep::WidthUp1); }
void TForm1::CSpinButton2DownClick() { spin(SizeStep::WidthDown1); }
void TForm1::CSpinButton3UpClick() { spin(SizeStep::HeightUp10); }
void TForm1::CSpinButton3DownClick() { spin(SizeStep::HeightDown10); }
void TForm1::CSpinButton4UpClick() { spin(SizeStep::HeightUp1); }
void TForm1::CSpinButton4DownClick() { spin(SizeStep::HeightDown1); }

void TForm1::Showactualhistogramgraph1Click() {
    handle([&] {
        dialogs_.message(this, ui::Dialogs::Icon::Information, "Histogram graph info",
                         "This graph will be created for picture converted to grayscale.\nPicture will be not changed.");
        // Created after the message has been answered, so the user does not meet a busy cursor
        // over a box that waits for a click.
        const ui::BusyCursor busy;
        const Bitmap graph = histogramGraphOf(working_, shown_);
        if (form2_) form2_->showGraph(graph);
    });
}

void TForm1::Equalize1Click() {
    handle([&] {
        dialogs_.message(this, ui::Dialogs::Icon::Warning, "Warning",
                         "Warning! Output picture will be converted to grayscale 8bit");
        const ui::BusyCursor busy;
        // The new picture is computed as an argument, before showCommandResult is entered. If the
        // computation throws, the result is not shown and no undo step is recorded for it.
        showCommandResult(state_, undo_, shown_, equalizedPicture(working_, shown_));
    });
}

void TForm1::filter(FilterKind kind) {
    handle([&] {
        const ui::BusyCursor busy;
        showCommandResult(state_, undo_, shown_, filteredPicture(shown_, kind));
    });
}

void TForm1::Lowpass1Click() { filter(FilterKind::LowPass); }
void TForm1::Highpass1Click() { filter(FilterKind::HighPass); }
void TForm1::Verticaledge1Click() { filter(FilterKind::VerticalEdge); }
void TForm1::Horizontaledge1Click() { filter(FilterKind::HorizontalEdge); }
// The entry called "Vertical/horizontal edge" is carried out by the DiagonalEdge filter.
void TForm1::Verticalhorizontaledge1Click() { filter(FilterKind::DiagonalEdge); }

// Shared by both table exports, which differ in the kind of table and in the notice shown
// beforehand.
void TForm1::exportTo(TableKind kind, const QString& caption, const QString& text) {
    handle([&] {
        // Comes first, so that without a picture neither the notice nor the file dialog appears.
        requirePictureToSave(shown_);
        dialogs_.message(this, ui::Dialogs::Icon::Information, caption, text);
        SaveDialog2.filter = "c (*.c)|*.c; |dat (*.dat) |*.dat";
        SaveDialog2.defaultExtension = "c";
        const std::optional<QString> path = dialogs_.saveFile(this, SaveDialog2);
        if (!path) return;
        const ui::BusyCursor busy;
        exportTable(working_, shown_, kind, path->toStdString(), state_.statusText);
    });
}

// Hex serves the entry with one byte per pixel, Bin the one with one byte for eight pixels.
void TForm1::Exporttotablemonochromatic1Click() { exportTo(TableKind::Hex, kHexExportCaption, kHexExportText); }
void TForm1::Exporttotable1byte8pix1Click() { exportTo(TableKind::Bin, kBinExportCaption, kBinExportText); }

// Does not go through handle(): the form is merely opened, and state_ is left as it is.
void TForm1::Rotation1Click() {
    if (form3_) form3_->open();
}

void TForm1::Zoom1Click() {
    if (form4_) form4_->open();
}

void TForm1::Undo1Click() {
    handle([&] { undoChosen(state_, undo_, shown_); });
}

void TForm1::Exportfordisplay1Click() {
    // Made once and kept, so a later call opens the same window again. From then on applyState
    // passes it each change of the picture.
    if (!displayExport_) displayExport_ = std::make_unique<DisplayExportWindow>(dialogs_);
    displayExport_->open(shown_, state_.statusText);
}

void TForm1::Findrawlayout1Click() {
    handle([&] {
        const std::optional<QString> path = dialogs_.openFile(this, RawFinderDialog);
        if (!path) return;
        // Read and ranked with a box that can give it up: a dump of gigabytes takes seconds from a cold disk.
        RawFinderView view;
        try {
            dialogs_.runWithProgress(this, "Finding the raw layouts of " + *path + "...", [&](const std::atomic<bool>& cancelled) {
                // Ties the flag of the progress box to the loops run while this object exists, so
                // it has to be created before the reading starts.
                const CancellableLoops cancellable(cancelled);
                view = openRawFinderView(path->toStdString());
            });
        } catch (const LoopsCancelled&) {
            return;
        }
        if (!rawFinder_) {
            rawFinder_ = std::make_unique<TRawFinderForm>();
            // Connected once, at creation. A connection for each opened dump would run
            // RawFinderUseClick several times for one click on "Use".
            connect(rawFinder_.get(), &TRawFinderForm::used, this, &TForm1::RawFinderUseClick);
        }
        rawFinder_->showView(std::move(view));
    });
}

void TForm1::RawFinderUseClick() {
    handle([&] {
        const ui::BusyCursor busy;
        // If this throws, the line below is skipped and the window from before a waiting raw file
        // can still be restored.
        useChosenRawLayout(rawFinder_->view(), state_, undo_, shown_);
        beforeRawOpen_.reset(); // its picture is shown now: Escape keeps it
    });
}

void TForm1::OpenCarray1Click() {
    handle([&] {
        const std::optional<QString> path = dialogs_.openFile(this, CArrayDialog);
        if (!path) return;
        // Read before the window is created or touched, so a file that fails to load leaves an
        // array window already open as it was.
        CArrayView view = openCArrayView(path->toStdString());
        if (!cArray_) {
            cArray_ = std::make_unique<TCArrayForm>();
            connect(cArray_.get(), &TCArrayForm::used, this, &TForm1::CArrayUseClick);
        }
        cArray_->showView(std::move(view));
    });
}

void TForm1::CArrayUseClick() {
    handle([&] {
        useCArrayPicture(cArray_->view(), state_, undo_, shown_);
        // As with the raw finder, the new picture replaces a raw file that was waiting for its
        // depth, so cancelling must not bring back the window from before it.
        beforeRawOpen_.reset();
    });
}

void TForm1::Exit1Click() { close(); }

void TForm1::About1Click() {
    // A box that is already visible is left alone.
    if (aboutBox_ && !aboutBox_->isVisible()) aboutBox_->show();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The base class decides first whether the window may close. If it refuses, the windows opened
    // from here stay open and closed() is not emitted.
    Form::closeEvent(event);
    if (event->isAccepted() && displayExport_) displayExport_->close();
    if (event->isAccepted() && rawFinder_) rawFinder_->close();
    if (event->isAccepted() && cArray_) cArray_->close();
    // Emitted last, when the three windows created here have already been asked to close.
    if (event->isAccepted()) emit closed();
}

} // namespace quorvel
