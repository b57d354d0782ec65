// DisplayMemory's working state as the main window's load starts it.
#include "display/DisplayMemory.h"

#include <algorithm>

namespace mv {

void DisplayMemory::ResetWorkingState()
{
    MemoryLock = false;
}

void DisplayMemory::SoftReset()
{
    // Nothing waits for the host's DC1, and the host counts as ready.
    BlockBuffer.clear();
    DC1Received = true;
}

void DisplayMemory::LoadDefaults(int memoryRows)
{
    MaxRow = std::max(2, memoryRows) - 1;
    BlockBuffer.clear();
}

} // namespace mv
