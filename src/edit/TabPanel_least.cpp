// The tab-stop panel's upkeep that the window layout and the horizontal
// scroll bar call, until the tab-stop panel is built: there is no panel yet,
// so there is nothing to lay out, draw or apply.
#include "edit/Edit.h"

namespace mv {

void Edit::ResizeTabPanel() {}
void Edit::DrawTabRuler() {}
void Edit::TabSetValues(const std::string&) {}
// No panel to show: it stays hidden.
void Edit::ShowTabPanel() { TabPanelVisible = false; }

} // namespace mv
