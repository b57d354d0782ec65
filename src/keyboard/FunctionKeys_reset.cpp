// FunctionKeys's working state as the main window's load starts it.
#include "keyboard/FunctionKeys.h"

#include "shell/ControlChars.h"

namespace mv {

void FunctionKeys::ResetWorkingState()
{
    UserKeyRunning = false;
    UserKeyXmitActive = false;
    UserKeyEchoText.clear();
    UserKeyAwaitingHost = false;
    DisplayFunctions = false;
    FormatMode = false;
    XmitMode = 0;
    XmitCursorAddress = false;
    StrapD = true;
    StrapG = false;
    StrapH = false;
    UserKeysMenu = false;
    userKeysMenuRow_ = 0;
    PendingFuncKey = -1;
    CurFuncPath = 0;
    FuncKeysVisible = true;
    FuncKeyLabelState = 0;
}

void FunctionKeys::SoftReset()
{
    PendingFuncKey = -1;
    UserKeyAwaitingHost = false;
    UserKeyXmitActive = false;
    UserKeysMenu = false;
    if (DisplayFunctions) {
        DisplayFunctions = false;
        UpdateDisplayFuncKey();
    }
}

void FunctionKeys::LoadDefaults()
{
    FieldSeparator = std::string(1, ctl::RS);
}

void FunctionKeys::ResetKeyPath()
{
    PendingFuncKey = -1;
    CurFuncPath = 0;
}

void FunctionKeys::ShowKeyRow()
{
    FuncKeysVisible = true;
    FuncKeyVisibility();
}

void FunctionKeys::RestoreTermConfig(const TermConfig& c)
{
    StrapH = c.StrapH;
    StrapG = c.StrapG;
    XmitCursorAddress = c.XmitCursorAddress;
}

} // namespace mv
