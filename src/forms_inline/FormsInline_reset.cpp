// The in-terminal forms' state as the main window's load starts it.
#include "forms_inline/FormsInline.h"

namespace mv {

void FormsInline::ResetForLoad()
{
    inTerminalFormsMode_ = false;
    InitPlexaObjects();
}

} // namespace mv
