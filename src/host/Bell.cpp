#include "host/HostStream.h"
#include "platform/Platform.h"

namespace mv {

// The terminal's bell: the desktop's beep.
void HostStream::MVBell()
{
    platform_.beep();
}

} // namespace mv
