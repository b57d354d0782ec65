// Least form of the tab and margin panel's set-up that the main window's
// load calls, until the tab-stop panel is built: there is no panel to place.
#include "edit/Edit.h"

namespace mv {

void Edit::SetUpTabPanel() {}

} // namespace mv
