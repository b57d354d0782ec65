#pragma once
// What printing, logging, record mode and the trace use of the rest of the
// program. Each class is one collaborator's offer as the output code sees
// it; the application object hands the providers over once everything is
// made (Output::Connect).

#include "host/LocalText.h"
#include <string>
#include <string_view>

namespace mv {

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

// The host input's queue, where local text goes to be shown.
using LocalText = ::mv::LocalText;

} // namespace output_needs
} // namespace mv
