#pragma once
// Whether a window manager runs on the desktop: one that frames the
// program's windows and carries out their maximise. Under X a window manager
// announces itself on the root window; without one a window stays where and
// as large as the program puts it.

class QWidget;

namespace mv {

// True on any platform that does not tell (there the platform places and
// maximises windows itself), and under X when a window manager has announced
// itself.
bool WindowManagerRunning();

// The window has just been shown as the one the session shows: for a while
// after (a window manager may be starting with the program, as a desktop
// session starts both) it is watched, and a window the X server holds
// unmapped while the program shows it (a window manager that came up
// meanwhile lost its map request, or took the window and let it go) is
// mapped again. A window the program hides, or that is minimised, is left
// as it is.
void KeepMappedWhileShown(QWidget& window);

} // namespace mv
