#pragma once
// Direct access to the trace, record mode and printing state for test and
// benchmark fixtures that arrange a state in one step (a trace on without
// its file, record mode under way, a print job running). The program itself
// changes them only through Output's operations.

#include "output/Output.h"

namespace mv {

struct OutputTestAccess {
    explicit OutputTestAccess(Output& o)
        : TraceMode(o.traceMode_), TraceStartTime(o.traceStartTime_), LogState(o.logState_),
          RecordModeState(o.recordModeState_), PrinterStatus(o.printerStatus_), PrintFileName(o.printFileName_),
          PrintMemoryFlag(o.printMemoryFlag_), PrintRange(o.printRange_), PrintJobRunning(o.printJobRunning_)
    {
    }
    bool& TraceMode;
    double& TraceStartTime;
    int& LogState;
    int& RecordModeState;
    std::string& PrinterStatus;
    std::string& PrintFileName;
    bool& PrintMemoryFlag;
    int& PrintRange;
    bool& PrintJobRunning;
};

inline OutputTestAccess RawOutput(Output& o) { return OutputTestAccess(o); }

} // namespace mv
