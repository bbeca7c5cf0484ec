// Start-up: the application's title and look, and the five windows, created
// in order and alive for the whole run.
#pragma once

#include "ui/windows/Unit1.h"
#include "ui/windows/about.h"
#include "app/working_state.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "ui/toolkit/Dialogs.h"

#include <memory>

namespace quorvel {

inline constexpr const char* kApplicationTitle = "Quorvel";

// Sets the application title (the caption of message boxes and the error
// display) and the program's 11-pixel sans-serif font.
void setUpApplication();

// Form1, Form2, Form3, Form4 and AboutBox, created in this order; Form1 is the
// main window and closing it closes the others and ends the event loop.
class ProgramWindows {
public:
    ProgramWindows(ui::Dialogs& dialogs, WorkingState& working, AboutLinks links = defaultAboutLinks());
    ~ProgramWindows();

    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<TForm3> Form3;
    std::unique_ptr<TForm4> Form4;
    std::unique_ptr<TAboutBox> AboutBox;
};

} // namespace quorvel
