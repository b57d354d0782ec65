// DisplayMemory's working state as the main window's load starts it.
#include "display/DisplayMemory.h"

#include <algorithm>

namespace mv {

void DisplayMemory::ResetWorkingState()
{
    memoryLock_ = false;
}


void DisplayMemory::LoadDefaults(int memoryRows)
{
    maxRow_ = std::max(2, memoryRows) - 1;
}

} // namespace mv
