#pragma once
// The communications trace, written by the output. Its contract is the one
// the host stream declares for it; every other subsystem that writes to the
// trace takes the same one.

#include "host/HostNeeds.h"

namespace mv {

using TraceLog = host_needs::TraceLog;

} // namespace mv
