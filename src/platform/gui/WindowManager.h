#pragma once
// Whether a window manager runs on the desktop: one that frames the
// program's windows and carries out their maximise. Under X a window manager
// announces itself on the root window; without one a window stays where and
// as large as the program puts it.

namespace mv {

// True on any platform that does not tell (there the platform places and
// maximises windows itself), and under X when a window manager has announced
// itself.
bool WindowManagerRunning();

} // namespace mv
