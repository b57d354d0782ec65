#pragma once
// The control characters that the host protocol, the transmissions and the
// stored texts share. Plain values for code that only needs one byte; the
// one-character strings are members of Shell
// (app.shell.ChrCR, app.shell.EditKeyCursorUp, ...).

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

} // namespace mv::ctl
