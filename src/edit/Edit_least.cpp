// The least of the selection that display memory needs until the selection
// subsystem is built: removing the selection.
#include "edit/Edit.h"

namespace mv {

void Edit::InitSelect()
{
    SelectStartRow = -2;
    SelectStartCol = -2;
    SelectEndRow = -2;
    SelectEndCol = -2;
    SelectActive = false;
}

} // namespace mv
