// Edit's working state as the main window's load starts it.
#include "edit/Edit.h"

namespace mv {

// Sets groups of edit fields back to starting values, each group on its own, and copies the tab
// interval and host tab stops out to a TermConfig and back in from one.
void Edit::ResetWorkingState()
{
    cutInProgress_ = false;
    selectActive_ = false;
    selectMouseDown_ = false;
    selectAutoScroll_ = false;
    selectBlockMode_ = 0;
}

void Edit::LoadDefaults()
{
    hostTabStops_.fill(false);
    tabSetEvery_ = 0;
    findCompareMode_ = 1;
}

void Edit::ResetSelectionAndFind()
{
    InitSelect();
    findStartRow_ = 0;
    findStartColumn_ = 1;
}

void Edit::HideTabPanel()
{
    tabPanelVisible_ = false;
    SetUpTabPanel();
}

void Edit::ResetFindMode()
{
    findCompareMode_ = 1;
}

Edit::TermConfig Edit::TakeTermConfig(size_t columns) const
{
    TermConfig c;
    c.TabSetEvery = tabSetEvery_;
    // Stops at the smaller of columns and the array's size, so a larger column count cannot run
    // past the end.
    for (size_t i = 0; i < columns && i < hostTabStops_.size(); ++i) c.HostTabStops[i] = hostTabStops_[i];
    return c;
}

void Edit::RestoreTermConfig(const TermConfig& c, size_t columns)
{
    tabSetEvery_ = c.TabSetEvery;
    for (size_t i = 0; i < columns && i < hostTabStops_.size(); ++i) hostTabStops_[i] = c.HostTabStops[i];
}

} // namespace mv
