#include "platform/LargeBlocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mv {

void GiveLargeBlocksOwnPages()
{
#if defined(__GLIBC__)
    // Setting the size also stops the allocator moving it (and the size from
    // which the heap's free top goes back to the system) on its own.
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnPagesFrom));
#endif
}

} // namespace mv
