#pragma once
// What the shell uses of the other subsystems: each interface names one
// thing offered, with only the operations the shell calls. The providers
// implement them by inheritance; the application object hands them over
// once everything is made.

#include "edit/ClickGuard.h"
#include "keyboard/ExtendCharMode.h"
#include "output/TraceLog.h"
#include <string>

namespace mv {

class FunctionKeys;
class Rendering;

class TerminalViewPort;

namespace shell_needs {

// The keyboard's extended-character mode, ended before a menu command's
// window opens (the keyboard).
using ExtendCharMode = ::mv::ExtendCharMode;

// The click that closed a window, let go of (the editor).
using IgnoredClick = ::mv::ClickGuard;

// The trace that errors and faults are written to (the output).
using TraceLog = ::mv::TraceLog;

} // namespace shell_needs

} // namespace mv
