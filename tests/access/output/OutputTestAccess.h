#pragma once
// Direct access to the trace, record mode and printing state for test and
// benchmark fixtures that arrange a state in one step (a trace on without
// its file, record mode under way, a print job running). The program itself
// changes them only through Output's operations.

#include "output/Output.h"
#include "platform/FixtureAccess.h"

namespace mv {

struct OutputTestAccess : FixtureAccess<Output> {
    bool& TraceMode = owner.traceMode_;
    double& TraceStartTime = owner.traceStartTime_;
    int& LogState = owner.logState_;
    int& RecordModeState = owner.recordModeState_;
    std::string& PrinterStatus = owner.printerStatus_;
    std::string& PrintFileName = owner.printFileName_;
    bool& PrintMemoryFlag = owner.printMemoryFlag_;
    int& PrintRange = owner.printRange_;
    bool& PrintJobRunning = owner.printJobRunning_;
};

inline OutputTestAccess RawOutput(Output& o) { return FixtureView<OutputTestAccess>(o); }

} // namespace mv
