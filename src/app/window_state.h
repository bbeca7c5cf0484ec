// The main window's control states as data: one field per column of its state
// table, and one function per event that changes only what that event changes.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

struct MainWindowState {
    bool imageVisible = true;
    bool fileMenuEnabled = true;
    bool editMenusEnabled = false;   // Edit1 and Transformation1 together
    bool rawInputShown = false;      // Label3 with ComboBox1
    bool sizeGroupShown = false;     // Label1, Label2, Edit2, Edit3, CSpinButton1..4
    bool autosizeShown = false;      // Button2
    bool autosizeEnabled = false;
    bool refreshShown = false;       // Button1
    bool refreshEnabled = false;
    bool rawOutputShown = false;     // Label4 with ComboBox2
    bool undoEnabled = false;        // Undo1, within the Edit menu
    std::string statusText;
    // The numbers Edit2 and Edit3 show: the size after a spin step, the
    // proposal after Autosize.
    std::int32_t widthShown = 400;
    std::int32_t heightShown = 300;

    friend bool operator==(const MainWindowState&, const MainWindowState&) = default;
};

// The row every window starts in.
MainWindowState startState();

// Open: the first step for any confirmed file (the picture is emptied by the
// caller): menus of the picture off, size group and buttons hidden, the path
// in the status bar.
void openConfirmed(MainWindowState& state, const std::string& path);
// Open: a JPEG or BMP file loaded.
void pictureLoaded(MainWindowState& state);
// Open: a raw file chosen; the raw input choice shows, File waits for it.
void rawFileChosen(MainWindowState& state);

// Escape in the raw input choice: the import ends as for a raw file that could
// not be read (choice hidden, size group still hidden, File usable again).
// Nothing changes when the choice is not shown.
void rawInputDepthCancelled(MainWindowState& state);
// Escape in the raw output choice: the save ends unwritten (choice hidden,
// picture shown, File usable again). Nothing changes when it is not shown.
void rawOutputDepthCancelled(MainWindowState& state);

} // namespace quorvel
