#pragma once
// What the settings subsystem uses of the others. Each class is implemented
// by the subsystem that offers it, and the settings are handed them once
// everything is made (Settings::Connect).

#include <exception>
#include <string>

namespace mv {

class Comm;
class DisplayMemory;
class FormCapture;
class FormsInline;
class FunctionKeys;
class Keyboard;
class Rendering;

class Platform;
namespace forms::needs {
class CacheFiles;
}
struct ConnectionSettings;
class TerminalViewPort;
class TerminalWindowPort;

namespace settings_needs {

// The program folder the settings files live in.
class ProgramFolders {
public:
    virtual const std::string& ProgramFolder() const = 0;
    virtual void MakeProgramFolders() = 0;

protected:
    ~ProgramFolders() = default;
};

// The program's error reports (the error window, or the console).
class ErrorReports {
public:
    virtual void ReportError(const std::string& ProcName, int ErrNumber, const std::string& Detail) = 0;
    virtual void ReportException(const std::string& ProcName, std::exception_ptr error,
                                 const std::string& Detail = {}) = 0;

protected:
    ~ErrorReports() = default;
};

// The main window's menus and the hard reset an opened settings file runs.
class MainWindow {
public:
    virtual TerminalWindowPort& Window() = 0;
    virtual void ResetHard_Click() = 0;

protected:
    ~MainWindow() = default;
};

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
    FormCacheResize(forms::needs::CacheFiles& files, FormCapture& capture, Platform& platform)
        : files_(files), capture_(capture), platform_(platform)
    {
    }
    bool PlexaResize() override;

private:
    forms::needs::CacheFiles& files_;
    FormCapture& capture_;
    Platform& platform_;
};

} // namespace settings_needs

} // namespace mv
