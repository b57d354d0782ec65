#pragma once
// What the connection code uses of the rest of the program. Each class is
// one collaborator's offer as the connections see it; the application
// object hands the providers over once everything is made (Comm::Connect).

#include "output/TraceLog.h"
#include <string>
#include <string_view>

namespace mv {

class Settings;

class Keyboard;

class ProgramFiles;
class Shell;

class Edit;
class Forms;
class FunctionKeys;
class HostInput;
class HostStream;
class Rendering;

class TerminalViewPort;
class TerminalWindowPort;

namespace comm_needs {

// The communications trace.
using TraceLog = ::mv::TraceLog;




} // namespace comm_needs
} // namespace mv
