#pragma once
// What the forms subsystem's files use of the other subsystems, beyond the
// ports and hooks they are handed: each interface names one thing offered,
// with only the operations called. The providers implement them by
// inheritance; the application object hands them over once everything is
// made.

#include "host/StepFailure.h"

#include <functional>
#include <string>
#include <string_view>

namespace mv {

class ProgramFiles;
class Shell;

class Comm;
class FormCapture;
class HostStream;
class Rendering;
class HostInput;
class TerminalWindowPort;
class Transport;
struct ConnectionSettings;
}

namespace mv::forms::needs {


} // namespace mv::forms::needs
