// Edit's working state as the main window's load starts it.
#include "edit/Edit.h"

namespace mv {

void Edit::ResetWorkingState()
{
    CutInProgress = false;
    selectActive_ = false;
    SelectMouseDown = false;
    SelectAutoScroll = false;
    SelectBlockMode = 0;
}

void Edit::LoadDefaults()
{
    hostTabStops_.fill(false);
    TabSetEvery = 0;
    FindCompareMode = 1;
}

void Edit::ResetSelectionAndFind()
{
    InitSelect();
    FindStartRow = 0;
    FindStartColumn = 1;
}

void Edit::HideTabPanel()
{
    TabPanelVisible = false;
    SetUpTabPanel();
}

void Edit::ResetFindMode()
{
    FindCompareMode = 1;
}

Edit::TermConfig Edit::TakeTermConfig(size_t columns) const
{
    TermConfig c;
    c.TabSetEvery = TabSetEvery;
    for (size_t i = 0; i < columns && i < hostTabStops_.size(); ++i) c.HostTabStops[i] = hostTabStops_[i];
    return c;
}

void Edit::RestoreTermConfig(const TermConfig& c, size_t columns)
{
    TabSetEvery = c.TabSetEvery;
    for (size_t i = 0; i < columns && i < hostTabStops_.size(); ++i) hostTabStops_[i] = c.HostTabStops[i];
}

} // namespace mv
