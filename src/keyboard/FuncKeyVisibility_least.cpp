// The function-key row's visibility, until the function-key subsystem takes
// over its captions and behaviour.
#include "keyboard/FunctionKeys.h"
#include "shell/App.h"

namespace mv {

void FunctionKeys::FuncKeyVisibility()
{
    Rendering& r = app_.render;
    if (r.ControlButton[0].Visible != FuncKeysVisible) {
        for (int i = 0; i < 12; ++i)
            r.ControlButton[i].Visible = FuncKeysVisible && (r.TwelveKeyRow || i < 8);
    }
    if (FuncKeysVisible && r.TermMsgPanel.Visible) {
        r.TermMsgPanel.Visible = false;
        r.TerminalWindow_Paint();
    } else if (!FuncKeysVisible) {
        r.TerminalWindow_Paint();
    }
    if (r.View().IsForeground()) {
        r.View().FocusTerminal();
    }
}

} // namespace mv
