#pragma once
// What the edit operations use of the other subsystems. Each class is
// implemented by the subsystem that offers it, and Edit is handed them once
// everything is made (Edit::Connect).

#include <string>
#include <string_view>

namespace mv {

class Settings;

class HostInput;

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




} // namespace edit_needs

} // namespace mv
