// Record mode's, logging's and printing's state as the main window's load
// and the soft reset start it.
#include "output/Output.h"

#include "shell/App.h"

#include <unistd.h>

namespace mv {

void Output::ResetWorkingState()
{
    RecordModeState = 0;
    RecordTerminator = 0;
    // One character, not a literal copied in: GCC 12's overlap check gives a
    // false warning on the inlined copy here.
    PrinterStatus.assign(1, 'S');
}

void Output::LoadRecordDefaults()
{
    RecordDestinations = 2;
    LogState = 0;
    PrintFileName.clear();
    PrintMemoryFlag = true;
}

void Output::LoadDefaults()
{
    PrintHeaderFlag = true;
}

void Output::SoftReset()
{
    if (RecordModeState == 0) return;
    RecordModeState = 0;
    // The recorded text is discarded: nothing printed or saved.
    if (RecordDestinations & 2) {
        app_.shell.CloseFileNumber(PrinterCaptureNumber);
        ::unlink(PrinterCapturePath().c_str());
    }
    if (RecordDestinations & 4) {
        app_.shell.CloseFileNumber(DiskCaptureNumber);
        ::unlink(DiskCapturePath().c_str());
    }
    app_.fkeys.SetCaption(2, 2, 1, "  Mode");
    RecordTerminator = 0;
}

} // namespace mv
