// HostStream's working state as the main window's load and the soft reset start it.
#include "host/HostStream.h"

namespace mv {

void HostStream::ResetWorkingState()
{
    blinkTickCount_ = 0;
    // A host held by our DC3 (a hard reset) is released before the load
    // goes on, as the session may stay: the load never forgets a DC3
    // without its DC1.
    reading.ReleaseHost();
    chunkEndedInEsc_ = false;
    displayFunctionsEnd_ = false;
    DropSequence();
    config_.BellEnabled = true;
    altSetLineDrawing_ = true;
    config_.StrapB = true;
    config_.StrapC = false;
    config_.EscLogStrap = false;
}

void HostStream::SoftReset()
{
    // Nothing received waits; a host held by our DC3 is released.
    input.Discard();
    reading.ReleaseHost();
    DropSequence();
}

void HostStream::LoadDefaults()
{
    input.Discard();
    DropSequence();
}

HostStream::TermConfig HostStream::TakeTermConfig() const
{
    return config_;
}

void HostStream::RestoreTermConfig(const TermConfig& c)
{
    config_ = c;
}

void HostStream::SetStrap(char strap, bool on)
{
    switch (strap) {
    case 'B': config_.StrapB = on; break;
    case 'C': config_.StrapC = on; break;
    case 'N': config_.EscLogStrap = on; break;
    default: break;
    }
}

} // namespace mv
