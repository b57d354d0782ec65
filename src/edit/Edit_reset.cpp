// Edit's working state as the main window's load starts it.
#include "edit/Edit.h"

namespace mv {

void Edit::ResetWorkingState()
{
    CutInProgress = false;
    SelectActive = false;
    SelectMouseDown = false;
    SelectAutoScroll = false;
    SelectBlockMode = 0;
}

} // namespace mv
