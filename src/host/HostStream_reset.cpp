// HostStream's working state as the main window's load and the soft reset start it.
#include "host/HostStream.h"

#include "shell/ControlChars.h"

namespace mv {

void HostStream::ResetWorkingState()
{
    BlinkTickCount = 0;
    input.ForgetXoff();
    ChunkEndedInEsc = false;
    DisplayFunctionsEnd = false;
    DropSequence();
    BellEnabled = true;
    AltSetLineDrawing = true;
    StrapB = true;
    StrapC = false;
    EscLogStrap = false;
}

void HostStream::SoftReset()
{
    // Nothing received waits; a host held by our DC3 is released.
    input.Discard();
    if (input.TakeXoff()) links_.linkOut->xmitchar(std::string(1, ctl::DC1), false);
    DropSequence();
}

void HostStream::LoadDefaults()
{
    input.Discard();
    DropSequence();
}

HostStream::TermConfig HostStream::TakeTermConfig() const
{
    return {BellEnabled, StrapB, StrapC, EscLogStrap};
}

void HostStream::RestoreTermConfig(const TermConfig& c)
{
    BellEnabled = c.BellEnabled;
    StrapB = c.StrapB;
    StrapC = c.StrapC;
    EscLogStrap = c.EscLogStrap;
}

} // namespace mv
