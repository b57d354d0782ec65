#pragma once
// What printing, logging, record mode and the trace use of the rest of the
// program. Each class is one collaborator's offer as the output code sees
// it; the application object hands the providers over once everything is
// made (Output::Connect).

#include <string>
#include <string_view>

namespace mv {

class HostInput;

class Shell;

class Comm;
class DisplayMemory;
class Edit;
class FunctionKeys;
class Keyboard;
class Rendering;
class Settings;

enum class FileMode;

namespace output_needs {


} // namespace output_needs
} // namespace mv
