#pragma once
// What the keyboard and the function keys use of the other subsystems. Each
// class below names one collaborator's part as the keys see it; the
// application object hands the providers over in Keyboard::Connect and
// FunctionKeys::Connect once every subsystem exists.

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace mv {



class Comm;
class Edit;
class FormsInline;
class HostInput;
class HostStream;
class Output;
class Rendering;
class ReplyGate;
class Settings;

struct ConnectionSettings;
struct ControlRect;
struct ScrollBarState;
class GlyphAtlasCache;
class TerminalViewPort;
class TerminalWindowPort;
class DisplayMemory;
class Shell;
class Keyboard;
class FunctionKeys;

namespace keyboard_needs {

// Everything the keyboard and the function keys are handed. Display memory
// and the shell are still held concretely where the keys use more of them
// than one interface offers.
struct Links {
    Keyboard* keyboard = nullptr;
    FunctionKeys* fkeys = nullptr;
    DisplayMemory* mem = nullptr;
    Shell* shell = nullptr;
    Comm* line = nullptr;
    Edit* edit = nullptr;
    FormsInline* inlineForm = nullptr;
    HostStream* host = nullptr;
    ReplyGate* replies = nullptr;
    HostInput* input = nullptr;
    Output* record = nullptr;
    Rendering* view = nullptr;
    Settings* prefs = nullptr;
    // A form drawn in the terminal window with objects takes Home, End, Tab
    // and Shift+Tab ("home", "end", "next", "previous"), the arrows ("up",
    // ...) and F12; each answers true when the form took the key.
    std::function<bool(const std::string& word)> formFocusKey;
    std::function<bool(const std::string& word)> formArrowKey;
    std::function<bool()> formEnterKey;
};

} // namespace keyboard_needs

} // namespace mv
