#pragma once
// What the forms drawn in the terminal window use of the rest of the
// program: each interface names one thing offered, with only the operations
// this folder calls. The providers implement them by inheritance; the
// application object hands them over once everything is made.

#include "output/TraceLog.h"
#include "host/StepFailure.h"

#include <array>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

class QImage;

namespace mv {

class ErrorReports;
class ProgramFiles;
class Shell;

class Comm;
class DisplayMemory;
class Edit;
class FormCapture;
class FunctionKeys;
class Keyboard;
class Rendering;
class ReplyGate;
class Settings;

class Transport;
struct ControlRect;
struct ScrollBarState;
struct TerminalLayout;

namespace inline_needs {

// The trace the echo options are written to (the output).
using TraceLog = ::mv::TraceLog;

} // namespace inline_needs

} // namespace mv
