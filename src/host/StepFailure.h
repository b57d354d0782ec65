#pragma once

namespace mv {

// Whether a failing step of the program's own work is reported or only traced
// (ErrorReports::RunStep).
enum class StepFailure { Reported, TraceOnly };

} // namespace mv
