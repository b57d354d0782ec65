// Rendering's working state as the main window's load starts it.
#include "display/Rendering.h"

namespace mv {

void Rendering::ResetWorkingState()
{
    BlinkCycle = 1;
    BlinkRequest = false;
    KeyBoardStatus.Visible = false;
}

void Rendering::SoftReset()
{
    // The indicators go, the scroll bars work again.
    KeyBoardStatus.Visible = false;
    InsertStatus.Visible = false;
    TermMsgPanel.Visible = false;
    TermHScroll.Enabled = true;
    TermVScroll.Enabled = true;
}

} // namespace mv
