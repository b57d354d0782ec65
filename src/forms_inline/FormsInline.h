#pragma once
// Forms drawn in the terminal window (inactive unless its mode flag is set).

namespace mv {

class App;

class FormsInline {
public:
    explicit FormsInline(App& app) : app_(app) {}

    bool InTerminalFormsMode = false;  // never switched on in the running system
    int InTerminalFormLayout = 0;      // 0 wallpaper, 1 form layout
    // Empties the in-window form objects (least form in FormsInline_least.cpp).
    void InitPlexaObjects();
    // The main window's load: the mode off and the objects emptied.
    void ResetForLoad();
    // Leaves the in-terminal forms mode (called only while it is on).
    void ExitPlexaMode();

private:
    App& app_;
};

} // namespace mv
