#pragma once
// The window a dialog or a message box opens over. Only the main window and
// the forms window serve: both live as long as the program, so a box never
// rests on another box, which may be on its way out (as the active window
// may be), and never on a hidden window, over which the desktop would not
// show it.

class QWidget;

namespace mv {

class TerminalWindowPort;
namespace forms {
class PlexaWindowPort;
}

enum class OwnerFirst {
    Main,   // the main window's own dialogs (printing, the file dialog, SSH)
    Forms,  // the program's messages, which either window's work may give
};

// The preferred window while it shows, else the other while it shows; null
// when neither shows (the box is then a window of its own). The main
// window and the forms window are given as their ports are at the time.
QWidget* DialogOwner(TerminalWindowPort& main, forms::PlexaWindowPort& formsWindow, OwnerFirst first);

} // namespace mv
