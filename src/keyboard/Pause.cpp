// Pause and resume of the display, and the subsystem break.

#include "keyboard/Keyboard.h"
#include "host/ControlChars.h"
#include "shell/WindowPorts.h"
#include "comm/Comm.h"
#include "display/Rendering.h"
#include "edit/Edit.h"
#include "forms_inline/FormsInline.h"

namespace mv {

void Keyboard::StopStartButton_Click()
{
    // A pending extended-character entry is ended before the pause state changes.
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    if (displayRunning_) {
        links_.view->ShowDisplayPaused(true);
        // DC3 asks the host to stop sending and DC1 below lets it go on.
        links_.line->xmitchar(std::string(1, ctl::DC3), false);
        displayRunning_ = false;
    } else {
        links_.view->ShowDisplayPaused(false);
        links_.line->xmitchar(std::string(1, ctl::DC1), false);
        displayRunning_ = true;
    }
    // Called after displayRunning_ has changed, so PauseActive() reports the new state.
    links_.inlineForm->PauseButtonChanged(PauseActive());
    FocusTerminalWindow();
    links_.edit->ClearIgnoreNextClick();
}

void Keyboard::SubsysBreak_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    // The handler takes its code by reference, so it needs a variable.
    int ch = 25;
    TerminalWindow_KeyPress(ch);
}

} // namespace mv
