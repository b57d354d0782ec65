// Least form of the soft reset until the resets are built: what it does to
// the host stream (the escape collector emptied, the host's DC3 released).
#include "shell/App.h"

namespace mv {

void Shell::ResetSoft_Click()
{
    app_.host.EscSeqBuffer.clear();
    app_.host.InEscSequence = false;
    app_.host.EscBytesPending = 0;
    app_.host.XoffSent = false;
    app_.comm.XmitString.clear();
}

} // namespace mv
