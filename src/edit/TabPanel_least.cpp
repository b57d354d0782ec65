// The tab-stop panel's upkeep that the window layout and the horizontal
// scroll bar call, until the tab-stop panel is built: there is no panel yet,
// so there is nothing to lay out, draw or apply.
#include "edit/Edit.h"

namespace mv {

void Edit::ResizeTabPanel() {}
void Edit::DrawTabRuler() {}
void Edit::TabSetValues(const std::string&) {}

} // namespace mv
