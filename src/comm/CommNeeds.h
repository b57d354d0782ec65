#pragma once
// What the connection code uses of the rest of the program. Each class is
// one collaborator's offer as the connections see it; the application
// object hands the providers over once everything is made (Comm::Connect).

#include "settings/DialogCancel.h"
#include "settings/CharacterSetChoice.h"
#include "keyboard/ExtendCharMode.h"
#include "output/TraceLog.h"
#include <string>
#include <string_view>

namespace mv {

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

// The keyboard's extended-character entry, ended by the connection commands.
using ExtendCharMode = ::mv::ExtendCharMode;

// The host's character set, which decides the conversion on transmit.
using CharacterSetChoice = ::mv::CharacterSetChoice;

// The shared flag a dialog's Cancel sets (the SSH login's).
using DialogCancel = ::mv::DialogCancel;

} // namespace comm_needs
} // namespace mv
