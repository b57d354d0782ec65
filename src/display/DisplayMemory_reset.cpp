// DisplayMemory's working state as the main window's load starts it.
#include "display/DisplayMemory.h"

namespace mv {

void DisplayMemory::ResetWorkingState()
{
    MemoryLock = false;
}

} // namespace mv
