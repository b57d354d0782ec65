#pragma once
// What the shell uses of the other subsystems: each interface names one
// thing offered, with only the operations the shell calls. The providers
// implement them by inheritance; the application object hands them over
// once everything is made.

#include "output/TraceLog.h"
#include <string>

namespace mv {

class Edit;

class Keyboard;

class FunctionKeys;
class Rendering;

class TerminalViewPort;

namespace shell_needs {



// The trace that errors and faults are written to (the output).
using TraceLog = ::mv::TraceLog;

} // namespace shell_needs

} // namespace mv
