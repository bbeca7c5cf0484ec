// TForm1: the main window: the shown picture, the menus and the raw controls.
#pragma once

#include "app/working_state.h"
#include "app/window_state.h"
#include "files/picture.h"
#include "app/commands.h"
#include "app/open.h"
#include "app/undo.h"
#include "files/rawsize.h"
#include "ui/toolkit/CompletingComboBox.h"
#include "ui/toolkit/Dialogs.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/PictureBox.h"
#include "ui/toolkit/SpinButton.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;

namespace quorvel {

class TForm2;
class TRawFinderForm;
class TCArrayForm;
class TForm3;
class TForm4;
class TAboutBox;
class DisplayExportWindow;

class TForm1 : public ui::Form {
    Q_OBJECT
public:
    TForm1(ui::Dialogs& dialogs, WorkingState& working);
    ~TForm1() override;
    // The windows created after this one, which its commands show.
    void setSecondaryWindows(TForm2* form2, TForm3* form3, TForm4* form4, TAboutBox* aboutBox);

    void Open1Click();
    void Saveas1Click();
    void Exit1Click();
    void About1Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox1Cancel();
    void ComboBox2Cancel();
    void Button1Click();
    void Button2Click();
    void CSpinButton1UpClick();
    void CSpinButton1DownClick();
    void CSpinButton2UpClick();
    void CSpinButton2DownClick();
    void CSpinButton3UpClick();
    void CSpinButton3DownClick();
    void CSpinButton4UpClick();
    void CSpinButton4DownClick();
    void Showactualhistogramgraph1Click();
    void Equalize1Click();
    void Lowpass1Click();
    void Highpass1Click();
    void Verticaledge1Click();
    void Horizontaledge1Click();
    void Verticalhorizontaledge1Click();
    void Exporttotablemonochromatic1Click();
    void Exporttotable1byte8pix1Click();
    void Rotation1Click();
    void Zoom1Click();
    void Undo1Click();
    void Exportfordisplay1Click();
    // The display export window, once Tools has opened it.
    DisplayExportWindow* displayExportWindow() const { return displayExport_.get(); }
    void Findrawlayout1Click();
    // "Use" in the raw layout finder's window.
    void RawFinderUseClick();
    TRawFinderForm* rawFinderWindow() const { return rawFinder_.get(); }
    void OpenCarray1Click();
    void CArrayUseClick();
    TCArrayForm* cArrayWindow() const { return cArray_.get(); }

    // Opens `path` as Open does once its dialog is confirmed with it; the
    // dialog offers it the next time.
    void openFile(const QString& path);
    // The files named on the command line: the first is opened, the others
    // are named in one message.
    void openFilesGivenAtStart(const std::vector<std::string>& files);

    const MainWindowState& windowState() const { return state_; }
    const Picture& shownPicture() const { return shown_; }
    QString statusText() const;

    inline static const QString kPictureFilter =
        "Bmp (*.bmp)|*.bmp; |Jpg (*.jpg *.jpeg *.jpe *.jfif) |*.jpg; *.jpeg; *.jpe; *.jfif; |Raw (*.raw)|*.raw|"
        "Png (*.png)|*.png";
    // Open's: the same, then every kind at once.
    inline static const QString kOpenFilter =
        kPictureFilter + "|All pictures|*.bmp; *.jpg; *.jpeg; *.jpe; *.jfif; *.raw; *.png";

    // Controls and menu items, by their layout names.
    ui::PictureBox* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* RawNote; // beside the size group: why Refresh cannot come on
    QStatusBar* StatusBar1;
    QPushButton* Button1;
    QPushButton* Button2;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    ui::SpinButton* CSpinButton1;
    ui::SpinButton* CSpinButton2;
    ui::SpinButton* CSpinButton3;
    ui::SpinButton* CSpinButton4;
    ui::CompletingComboBox* ComboBox1;
    ui::CompletingComboBox* ComboBox2;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Open1;
    QAction* Saveas1;
    QAction* Exit1;
    QMenu* Edit1;
    QMenu* Histogramtransformation1;
    QAction* Showactualhistogramgraph1;
    QAction* Equalize1;
    QMenu* Filter1;
    QAction* Lowpass1;
    QAction* Highpass1;
    QAction* Verticaledge1;
    QAction* Horizontaledge1;
    QAction* Verticalhorizontaledge1;
    QAction* Undo1;
    QMenu* Transformation1;
    QAction* Rotation1;
    QAction* Zoom1;
    QMenu* Tools1;
    QAction* Exporttotablemonochromatic1;
    QAction* Exporttotable1byte8pix1;
    QAction* Exportfordisplay1;
    QAction* Findrawlayout1;
    QAction* OpenCarray1;
    QMenu* Help1;
    QAction* About1;

    ui::FileDialogRequest OpenDialog1;
    ui::FileDialogRequest SaveDialog1;
    ui::FileDialogRequest SaveDialog2;
    ui::FileDialogRequest RawFinderDialog;
    ui::FileDialogRequest CArrayDialog;

    // The client area at start, the smallest the window can be made.
    static constexpr QSize kClientSize{622, 450};

signals:
    // The main window closed: the program ends.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenu();
    void buildControls();
    // Runs a handler's body; then pushes the state onto the widgets, and only
    // then shows an error the body raised.
    void handle(const std::function<void()>& body);
    // The one place that enables and shows controls and draws the picture.
    void applyState();
    // A program message box: OK only, no icon, the application title as caption.
    void showMessage(const QString& text);
    void spin(SizeStep step);
    void filter(FilterKind kind);
    void exportTo(TableKind kind, const QString& caption, const QString& text);

    ui::Dialogs& dialogs_;
    WorkingState& working_;
    MainWindowState state_ = startState();
    Picture shown_;
    UndoLevel undo_;
    std::optional<WindowBeforeRawOpen> beforeRawOpen_; // while the raw input list waits
    QLabel* statusLabel_ = nullptr;
    TForm2* form2_ = nullptr;
    TForm3* form3_ = nullptr;
    TForm4* form4_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    std::unique_ptr<DisplayExportWindow> displayExport_;
    std::unique_ptr<TRawFinderForm> rawFinder_; // made on first use
    std::unique_ptr<TCArrayForm> cArray_;       // made on first use
    std::vector<std::pair<QWidget*, QRect>> layoutPlaces_; // the controls below the picture, at the start size
};

} // namespace quorvel
