#pragma once
// The control characters that the host protocol, the transmissions and the
// stored texts share, and the editing keys' sequences. Defined here once; a
// one-character string is std::string(1, ctl::CR).

#include <string_view>

namespace mv::ctl {

constexpr char NUL = '\x00';
constexpr char ENQ = '\x05';
constexpr char ACK = '\x06';
constexpr char BS = '\x08';
constexpr char TAB = '\x09';
constexpr char LF = '\x0A';
constexpr char FF = '\x0C';
constexpr char CR = '\x0D';
constexpr char SO = '\x0E';
constexpr char SI = '\x0F';
constexpr char DC1 = '\x11';
constexpr char DC2 = '\x12';
constexpr char DC3 = '\x13';
constexpr char ESC = '\x1B';
constexpr char RS = '\x1E';
constexpr char US = '\x1F';
constexpr char Quote = '"';

// Telnet bytes of the terminal-type reply: IAC SB TERMINAL-TYPE IS <type> IAC SE.
constexpr char TelnetIAC = static_cast<char>(255);
constexpr char TelnetSB = static_cast<char>(250);
constexpr char TelnetSE = static_cast<char>(240);
constexpr char TelnetTTYPE = '\x18';
constexpr char TelnetIS = '\x00';

// The editing keys' sequences: ESC and a letter; EditKeyTab is HT alone.
constexpr std::string_view EditKeyBackTab = "\x1bi";
constexpr std::string_view EditKeyDeleteChar = "\x1bP";
constexpr std::string_view EditKeyDeleteLine = "\x1bM";
constexpr std::string_view EditKeyDisplayFunctionsOn = "\x1bY";
constexpr std::string_view EditKeyCursorDown = "\x1b" "B";
constexpr std::string_view EditKeyHomeDown = "\x1b" "F";
constexpr std::string_view EditKeyHomeUp = "\x1bH";
constexpr std::string_view EditKeyInsertCharOff = "\x1bR";
constexpr std::string_view EditKeyInsertCharOn = "\x1bQ";
constexpr std::string_view EditKeyInsertLine = "\x1bL";
constexpr std::string_view EditKeyCursorLeft = "\x1b" "D";
constexpr std::string_view EditKeyMemoryLockOff = "\x1bm";
constexpr std::string_view EditKeyMemoryLockOn = "\x1bl";
constexpr std::string_view EditKeyCursorRight = "\x1b" "C";
constexpr std::string_view EditKeyPrevPage = "\x1bV";
constexpr std::string_view EditKeyNextPage = "\x1bU";
constexpr std::string_view EditKeyTab = "\t";
constexpr std::string_view EditKeyCursorUp = "\x1b" "A";

} // namespace mv::ctl
