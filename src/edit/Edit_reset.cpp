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

void Edit::LoadDefaults()
{
    HostTabStops.fill(false);
    TabSetEvery = 0;
    FindCompareMode = 1;
}

void Edit::ResetSelectionAndFind()
{
    InitSelect();
    FindStartRow = 0;
    FindStartColumn = 1;
}

} // namespace mv
