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
}

void Keyboard::SoftReset()
{
    KeyPressBusy = false;
}

} // namespace mv
