// DisplayMemory's working state as the main window's load starts it.
#include "display/DisplayMemory.h"

#include <algorithm>

namespace mv {

void DisplayMemory::ResetWorkingState()
{
    MemoryLock = false;
}


void DisplayMemory::LoadDefaults(int memoryRows)
{
    MaxRow = std::max(2, memoryRows) - 1;
}

} // namespace mv
