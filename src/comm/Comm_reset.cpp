// The connection's working state as the main window's load and the soft
// reset start it.
#include "comm/Comm.h"

namespace mv {

void Comm::ResetWorkingState()
{
    autoLF_ = false;
    remoteMode_ = true;
    dontEchoSent_ = false;
    localEchoSuppressed_ = false;
    remoteFlowControl_ = false;
    convertOnTransmit_ = true;
}

void Comm::LoadDefaults()
{
    netInBuf_.clear();
}

void Comm::DropSerialInput()
{
    if (SerialLink()) link_->ReadInput();
}

void Comm::SoftReset()
{
    xmitString_.clear();
}

} // namespace mv
