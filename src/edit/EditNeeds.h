#pragma once
// What the edit operations use of the other subsystems. Each class is
// implemented by the subsystem that offers it, and Edit is handed them once
// everything is made (Edit::Connect).

#include "settings/DialogCancel.h"
#include "settings/CharacterSetChoice.h"
#include "host/LocalText.h"
#include <string>
#include <string_view>

namespace mv {

class ProgramFiles;

class Comm;
class FunctionKeys;
class HostStream;
class InlineGates;
class Keyboard;
class Rendering;
class ReplyGate;

struct ControlRect;
struct MainWindowGeometry;
struct ScrollBarState;

namespace edit_needs {

// The host's character set, and the dialog outcome the find dialog leaves.
using HostCharacters = ::mv::CharacterSetChoice;

using DialogOutcome = ::mv::DialogCancel;

// Text that is interpreted as if the host had sent it.
using LocalText = ::mv::LocalText;

} // namespace edit_needs

} // namespace mv
