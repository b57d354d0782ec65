#pragma once
// The windowed program's handlers for the platform hooks: the system bell,
// the desktop's viewer for files and addresses, message boxes and the error
// window.

namespace mv {

class App;

// Installs the desktop handlers into app.platform (the error window too).
void InstallDesktopPlatform(App& app);

} // namespace mv
