// Least forms the key handlers call until the selection and the tab-stop
// panel are built: no selection can be made yet, so a cut has nothing to
// delete; cancelling the panel hides it.
#include "edit/Edit.h"

namespace mv {

void Edit::ClipCut() {}

void Edit::TabCancel_Click() { TabPanelVisible = false; }

} // namespace mv
