#pragma once
// Forms drawn in the terminal window (inactive unless its mode flag is set).
// The objects, the script reader, the sound devices and the resource fetch
// live behind this class; nothing in the running program switches it on.

#include <memory>

namespace mv {

class App;
class InlineObjects;
class InlineScript;
class SoundPort;
class ResourceFetch;
class InlineTerminal;

class FormsInline {
public:
    explicit FormsInline(App& app);
    ~FormsInline();
    FormsInline(const FormsInline&) = delete;
    FormsInline& operator=(const FormsInline&) = delete;

    bool InTerminalFormsMode = false;  // never switched on in the running system
    int InTerminalFormLayout = 0;      // 0 wallpaper, 1 form layout

    InlineObjects& Objects() { return *objects_; }
    InlineScript& Script() { return *script_; }
    // The sound devices (Qt Multimedia unless a test puts the recording
    // twin in) and the resource fetch the script uses.
    void SetSoundPort(std::unique_ptr<SoundPort> port);
    void SetResourceFetch(std::unique_ptr<ResourceFetch> fetch);

    // Reads the cache folder's form.txt into the terminal's back picture and
    // the objects; returns 0 at once while the mode is off or without a script.
    int buildbackform();
    // Empties the in-window form objects.
    void InitPlexaObjects();
    // The main window's load: the mode off and the objects emptied.
    void ResetForLoad();
    // Leaves the in-terminal forms mode (called only while it is on).
    void ExitPlexaMode();

private:
    App& app_;
    std::unique_ptr<InlineObjects> objects_;
    std::unique_ptr<InlineScript> script_;
    std::unique_ptr<SoundPort> sound_;
    std::unique_ptr<ResourceFetch> fetch_;
    std::unique_ptr<InlineTerminal> term_;

    // A run of the script is under way (a rebuild it causes does not run it again).
    bool building_ = false;
};

} // namespace mv
