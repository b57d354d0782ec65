// Rendering's working state as the main window's load starts it.
#include "display/Rendering.h"

namespace mv {

void Rendering::ResetWorkingState()
{
    BlinkCycle = 1;
    BlinkRequest = false;
    KeyBoardStatus.Visible = false;
}

} // namespace mv
