// Keyboard's working state as the main window's load starts it.
#include "keyboard/Keyboard.h"

namespace mv {

void Keyboard::ResetWorkingState()
{
    keyPressBusy_ = false;
    swallowNextKeyPress_ = false;
    enterKeyBusy_ = false;
    funcKeyDepth_ = 0;
    arrowKeyRepeat_ = false;
    cursorKeyBusy_ = false;
    extendCharState_ = 0;
    extendCharCode_ = -1;
    displayRunning_ = true;
    strapA_ = false;
    keyboardLocked_ = false;
}

void Keyboard::SoftReset()
{
    keyPressBusy_ = false;
    // The indicators go with the modes they show.
    keyboardLocked_ = false;
    insertMode_ = false;
}

} // namespace mv
