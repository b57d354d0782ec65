// Least forms of the in-terminal forms hooks the host sequences call. The
// in-terminal forms mode is never switched on in the running system.

#include "forms_inline/FormsInline.h"

namespace mv {

void FormsInline::InitPlexaObjects() {}

void FormsInline::ExitPlexaMode()
{
    InTerminalFormsMode = false;
}

} // namespace mv
