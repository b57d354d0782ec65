// FunctionKeys's working state as the main window's load starts it.
#include "keyboard/FunctionKeys.h"

#include "host/ControlChars.h"

namespace mv {

// Sets the function-key state to its starting values and restores parts of it later. SoftReset is
// narrower than ResetWorkingState: it drops pending and running user keys but keeps the straps and
// the current key set.
void FunctionKeys::ResetWorkingState()
{
    userKeyRunning_ = false;
    userKeyEchoText_.clear();
    userKeyWaiting_ = false;
    displayFunctions_ = false;
    formatMode_ = false;
    xmitMode_ = 0;
    xmitCursorAddress_ = false;
    strapD_ = true;
    strapG_ = false;
    strapH_ = false;
    userKeysMenu_ = false;
    userKeysMenuRow_ = 0;
    pendingFuncKey_ = -1;
    curFuncPath_ = 0;
    funcKeysVisible_ = true;
    funcKeyLabelState_ = 0;
}

void FunctionKeys::SoftReset()
{
    pendingFuncKey_ = -1;
    userKeyWaiting_ = false;
    userKeyRunning_ = false;
    userKeysMenu_ = false;
    // The flag is cleared before the call because the caption is drawn from it; with the mode
    // already off, the caption is left alone.
    if (displayFunctions_) {
        displayFunctions_ = false;
        UpdateDisplayFuncKey();
    }
}

void FunctionKeys::LoadDefaults()
{
    fieldSeparator_ = std::string(1, ctl::RS);
}

void FunctionKeys::ResetKeyPath()
{
    pendingFuncKey_ = -1;
    curFuncPath_ = 0;
}

void FunctionKeys::ShowKeyRow()
{
    funcKeysVisible_ = true;
    FuncKeyVisibility();
}

void FunctionKeys::RestoreTermConfig(const TermConfig& c)
{
    strapH_ = c.StrapH;
    strapG_ = c.StrapG;
    xmitCursorAddress_ = c.XmitCursorAddress;
}

} // namespace mv
