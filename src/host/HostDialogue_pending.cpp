// Bodies of the host-dialogue members (HostDialogue.h) that are not built yet.
// Each does nothing and, where it answers a sequence, drops it. Remove a body
// here when its real one is written.

#include "host/HostStream.h"
#include "shell/App.h"

namespace mv {








} // namespace mv
