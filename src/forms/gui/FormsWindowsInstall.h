#pragma once
// The forms subsystem's desktop windows: installed by the windowed program.

namespace mv {

class App;

// The resource download shows its progress in the "Resource Loader" window.
void InstallFormsLoaderWindow(App& app);

} // namespace mv
