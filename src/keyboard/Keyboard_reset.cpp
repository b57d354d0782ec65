// Keyboard's working state as the main window's load starts it.
#include "keyboard/Keyboard.h"

namespace mv {

void Keyboard::ResetWorkingState()
{
    KeyPressBusy = false;
    SwallowNextKeyPress = false;
    EnterKeyBusy = false;
    FuncKeyDepth = 0;
    ArrowKeyRepeat = false;
    CursorKeyBusy = false;
    ExtendCharState = 0;
    ExtendCharCode = -1;
    DisplayRunning = true;
    StrapA = false;
    keyboardLocked_ = false;
}

void Keyboard::SoftReset()
{
    KeyPressBusy = false;
    // The indicators go with the modes they show.
    keyboardLocked_ = false;
    insertMode_ = false;
}

} // namespace mv
