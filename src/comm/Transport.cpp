#include "comm/Transport.h"

// The interface is header-only; this unit anchors it in the library.
namespace mv {
} // namespace mv
