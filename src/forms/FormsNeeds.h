#pragma once
// What the forms subsystem's files use of the other subsystems, beyond the
// ports and hooks they are handed: each interface names one thing offered,
// with only the operations called. The providers implement them by
// inheritance; the application object hands them over once everything is
// made.

#include "host/LocalText.h"
#include "shell/StepFailure.h"

#include <functional>
#include <string>
#include <string_view>

namespace mv {

class Comm;
class FormCapture;
class HostStream;
class Rendering;
class HostInput;
class TerminalWindowPort;
class Transport;
struct ConnectionSettings;
}

namespace mv::forms::needs {

// The program folder's numbered files and paths as the form cache uses
// them (the shell).
class CacheFiles {
public:
    virtual std::string ProgramPath(const std::string& relative) const = 0;
    virtual int FileOpenError(const std::string& Path) const = 0;
    virtual bool FileNumberOpen(int FileNumber) const = 0;
    virtual void MVPause(double Seconds) = 0;

protected:
    ~CacheFiles() = default;
};

// The shell's part in the forms window's life: the form file, the steps
// whose failures are reported, the improper-exit warning, the terminal's
// window and the hard reset.
class WindowShell {
public:
    virtual std::string ProgramPath(const std::string& relative) const = 0;
    virtual int FileOpenError(const std::string& Path) const = 0;
    virtual int CloseFileNumber(int FileNumber) = 0;
    virtual bool RunStep(const char* name, const std::function<void()>& step,
                         StepFailure failure = StepFailure::Reported) = 0;
    virtual void ShowImproperExitWarning(std::function<void()> confirmed = {}) = 0;
    virtual void ResetHard_Click() = 0;
    virtual TerminalWindowPort& Window() = 0;

protected:
    ~WindowShell() = default;
};

// A line the terminal shows on its own (the host's input), and the poll
// that shows it soon (the host stream).
using LocalNotice = ::mv::LocalText;

// The shell's part in the forms window's host link: the program's end, the
// program folder where downloads and resources go, and the form file's
// number.
class LinkShell {
public:
    virtual bool Exiting() const = 0;
    virtual void MakeProgramFolders() = 0;
    virtual std::string ProgramPath(const std::string& relative) const = 0;
    virtual int CloseFileNumber(int FileNumber) = 0;

protected:
    ~LinkShell() = default;
};

} // namespace mv::forms::needs
