// The connection's working state as the main window's load and the soft
// reset start it.
#include "comm/Comm.h"

namespace mv {

void Comm::ResetWorkingState()
{
    AutoLF = false;
    RemoteMode = true;
    DontEchoSent = false;
    LocalEchoSuppressed = false;
    RemoteFlowControl = false;
    ConvertOnTransmit = true;
}

void Comm::LoadDefaults()
{
    NetInBuf.clear();
}

void Comm::DropSerialInput()
{
    if (SerialLink()) link->ReadInput();
}

void Comm::SoftReset()
{
    XmitString.clear();
}

} // namespace mv
