// DisplayExportWindow: the shown picture made into a display library's
// bytes, with a live preview of what the display shows and the self-check.
#pragma once

#include "app/display_export_window.h"
#include "files/picture.h"
#include "ui/toolkit/Dialogs.h"
#include "ui/toolkit/Form.h"

#include <QImage>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;

namespace quorvel {

// A picture drawn `scale` times enlarged, only where painted; from scale 4 up
// each pixel is outlined by a grid.
class DisplayPreview : public QWidget {
    Q_OBJECT
public:
    DisplayPreview(int scale, QWidget* parent = nullptr);
    void setImage(const QImage& image);
    int scale() const { return scale_; }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int scale_;
    QImage image_;
};

class DisplayExportWindow : public ui::Form {
    Q_OBJECT
public:
    explicit DisplayExportWindow(ui::Dialogs& dialogs);
    ~DisplayExportWindow() override;

    // Shows the window for a copy of `shown`; `picturePath` names it.
    // `shown` is read again when the panel changes: it must outlive the window.
    void open(const Picture& shown, const std::string& picturePath);
    // While the window is shown: takes the shown picture when it is another
    // than the one it shows (after Open, a filter, Undo ...), without raising it.
    void follow(const Picture& shown, const std::string& picturePath);

    void LayoutListChange();
    void ThresholdSliderChange();
    void ThresholdBoxChange();
    void AutomaticButtonClick();
    void DitherBoxChange();
    void OptionBoxClick();
    void NameEditChange();
    void PanelChange();
    void AddFrameButtonClick();
    void RemoveFrameButtonClick();
    void SaveButtonClick();

    const DisplayExportSettings& settings() const { return settings_; }
    const DisplayExportFrames& frames() const { return frames_; }
    const DisplayExportView& view() const { return view_; }
    // A preview waits to be drawn: changes that come quickly are drawn once.
    bool viewPending() const { return viewPending_; }
    // Draws a waiting preview now.
    void drawPendingView();

    inline static const QString kSaveFilter =
        "C header (*.h)|*.h|XBM picture (*.xbm)|*.xbm|Bytes (*.bin)|*.bin|C source with its header (*.c)|*.c";
    inline static const QString kFrameFilter =
        "Pictures (*.bmp *.jpg *.jpeg *.png)|*.bmp; *.jpg; *.jpeg; *.png|All files (*)|*";
    inline static constexpr int kEnlargement = 8;
    // Pictures from this many pixels on show the busy cursor while drawn.
    inline static constexpr std::size_t kBusyPixels = std::size_t{1} << 21;

    QListWidget* LayoutList;
    QSlider* ThresholdSlider;
    QSpinBox* ThresholdBox;
    QPushButton* AutomaticButton;
    QLabel* ThresholdLabel;
    QComboBox* DitherBox;
    QCheckBox* InvertBox;
    QCheckBox* SwapBytesBox;
    QCheckBox* ProgmemBox;
    QCheckBox* RamBox;
    QCheckBox* LvglBox;
    QLineEdit* NameEdit;
    QSpinBox* PanelWidthBox;
    QSpinBox* PanelHeightBox;
    QComboBox* FitBox;
    QComboBox* TurnBox;
    QComboBox* MirrorBox;
    QComboBox* BackgroundBox;
    QComboBox* ShownAsBox;
    QLabel* NamesLabel;
    QLabel* ByteCountLabel;
    QLabel* CheckLabel;
    QListWidget* FrameList;
    QPushButton* AddFrameButton;
    QPushButton* RemoveFrameButton;
    QPushButton* SaveButton;
    QPushButton* CloseButton;
    QScrollArea* ActualSizeArea;
    QScrollArea* EnlargedArea;
    DisplayPreview* ActualSizePreview;
    DisplayPreview* EnlargedPreview;

    ui::FileDialogRequest SaveDialog;
    ui::FileDialogRequest FrameDialog;

protected:
    // Insert and Delete in the frame list add and remove frames.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFrames();
    // Pushes the settings onto the controls and asks for a new preview.
    void applySettings();
    void scheduleView();

    ui::Dialogs& dialogs_;
    void take(const Picture& shown, const std::string& picturePath);
    // The source from the picture as the panel's settings make it.
    void takePanelPicture();

    // The main window's shown picture, read in place: while this window is
    // shown, follow() takes every change of it before the panel can change.
    const Picture* shown_ = nullptr;

    DisplaySource source_;
    std::string picturePath_;
    struct Followed {
        const std::uint8_t* pixels = nullptr;
        int width = 0, height = 0;
        std::string path;
        friend bool operator==(const Followed&, const Followed&) = default;
    } followed_;
    DisplayExportSettings settings_;
    DisplayExportFrames frames_;
    DisplayExportView view_;
    bool viewPending_ = false;
    bool applying_ = false;
};

} // namespace quorvel
