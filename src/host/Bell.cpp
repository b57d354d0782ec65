#include "host/HostStream.h"
#include "shell/App.h"

namespace mv {

// The terminal's bell: the desktop's beep.
void HostStream::MVBell()
{
    app_.platform.beep();
}

} // namespace mv
