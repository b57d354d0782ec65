#pragma once
// What the settings subsystem uses of the others. Each class is implemented
// by the subsystem that offers it, and the settings are handed them once
// everything is made (Settings::Connect).

namespace mv {

class FormCapture;
class Platform;
class ProgramFiles;

namespace settings_needs {

// A form drawn in the terminal window laid out again for a changed key row
// (true when it was).
class FormResize {
public:
    virtual bool PlexaResize() = 0;

protected:
    ~FormResize() = default;
};

// The form cache's resize as a FormResize, until it takes the collaborators
// it uses itself.
class FormCacheResize final : public FormResize {
public:
    FormCacheResize(ProgramFiles& files, FormCapture& capture, Platform& platform)
        : files_(files), capture_(capture), platform_(platform)
    {
    }
    bool PlexaResize() override;

private:
    ProgramFiles& files_;
    FormCapture& capture_;
    Platform& platform_;
};

} // namespace settings_needs

} // namespace mv
