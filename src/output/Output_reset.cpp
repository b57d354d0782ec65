// Record mode's, logging's and printing's state as the main window's load
// and the soft reset start it.
#include "output/Output.h"
#include "keyboard/FunctionKeys.h"
#include "shell/Shell.h"


#include <unistd.h>

namespace mv {

void Output::ResetWorkingState()
{
    recordModeState_ = 0;
    recordTerminator_ = 0;
    // One character, not a literal copied in: GCC 12's overlap check gives a
    // false warning on the inlined copy here.
    printerStatus_.assign(1, 'S');
}

void Output::LoadRecordDefaults()
{
    recordDestinations_ = 2;
    logState_ = 0;
    printFileName_.clear();
    printMemoryFlag_ = true;
}

void Output::LoadDefaults()
{
    printHeaderFlag_ = true;
}

void Output::SoftReset()
{
    if (recordModeState_ == 0) return;
    recordModeState_ = 0;
    // The recorded text is discarded: nothing printed or saved.
    if (recordDestinations_ & 2) {
        links_.shell->Files().CloseFileNumber(PrinterCaptureNumber);
        ::unlink(PrinterCapturePath().c_str());
    }
    if (recordDestinations_ & 4) {
        links_.shell->Files().CloseFileNumber(DiskCaptureNumber);
        ::unlink(DiskCapturePath().c_str());
    }
    links_.keyLabels->SetCaption(2, 2, 1, "  Mode");
    recordTerminator_ = 0;
}

} // namespace mv
