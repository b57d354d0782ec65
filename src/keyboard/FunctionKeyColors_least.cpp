// Least forms of the key-row colouring and the key enabling that the main
// window's load and activation call, until the function-key subsystem
// builds the key row's looks: the enabled state is recorded, the colours
// stay the window's own.
#include "keyboard/FunctionKeys.h"
#include "shell/App.h"

namespace mv {

void FunctionKeys::SetFuncKeyColor() {}

void FunctionKeys::EnableFuncKey(int FuncPath, int Index, int State)
{
    if (FuncPath < 0 || FuncPath >= KeySets || Index < 0 || Index >= KeysPerSet) return;
    bool& enabled = FuncKeyEnabled[static_cast<size_t>(FuncPath)][static_cast<size_t>(Index)];
    if (State == 1) enabled = true;
    else if (State == 2) enabled = false;
    else if (State == 0) enabled = !enabled;
}

} // namespace mv
