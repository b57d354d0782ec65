// HostStream's working state as the main window's load starts it.
#include "host/HostStream.h"

namespace mv {

void HostStream::ResetWorkingState()
{
    BlinkTickCount = 0;
    XoffSent = false;
    ChunkEndedInEsc = false;
    EscSeqBuffer.clear();
    InEscSequence = false;
    EscBytesPending = 0;
    BellEnabled = true;
    AltSetLineDrawing = true;
    StrapB = true;
    StrapC = false;
    EscLogStrap = false;
}

} // namespace mv
