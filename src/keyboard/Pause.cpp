// Pause and resume of the display, and the subsystem break.

#include "keyboard/Keyboard.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

namespace mv {

void Keyboard::StopStartButton_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    if (displayRunning_) {
        app_.render.ShowDisplayPaused(true);
        app_.comm.xmitchar(std::string(1, ctl::DC3), false);
        displayRunning_ = false;
    } else {
        app_.render.ShowDisplayPaused(false);
        app_.comm.xmitchar(std::string(1, ctl::DC1), false);
        displayRunning_ = true;
    }
    app_.formsInline.PauseButtonChanged(PauseActive());
    FocusTerminalWindow();
    app_.edit.ClearIgnoreNextClick();
}

void Keyboard::SubsysBreak_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    int ch = 25;
    TerminalWindow_KeyPress(ch);
}

} // namespace mv
