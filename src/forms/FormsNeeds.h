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

// The received copy of the last download (the host's form capture).
class ReceivedCopy {
public:
    virtual const std::string& PXTempFileName() const = 0;
    virtual void CloseCopy() = 0;

protected:
    ~ReceivedCopy() = default;
};

// The terminal window's twips per pixel, the unit of the forms window's
// layout (the renderer).
class ScreenTwips {
public:
    virtual int TwipsPerPixelX() const = 0;
    virtual int TwipsPerPixelY() const = 0;

protected:
    ~ScreenTwips() = default;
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

// The host's form download and its forms application as the window's life
// sees them (the host's form capture).
class FormDownload {
public:
    virtual std::string FormFilePath() const = 0;
    virtual bool LocalFormMode() const = 0;
    virtual bool HostFormsAppActive() const = 0;
    virtual void SetHostFormsAppActive(bool active) = 0;
    virtual bool HasCopyFile() const = 0;
    virtual void DeleteCopyFile() = 0;

protected:
    ~FormDownload() = default;
};

// A line the terminal shows on its own (the host's input), and the poll
// that shows it soon (the host stream).
using LocalNotice = ::mv::LocalText;

class TerminalPoll {
public:
    virtual void PollSoon() = 0;

protected:
    ~TerminalPoll() = default;
};

// The link's state and upkeep while the forms window reads it (the
// connection).
class LinkUpkeep {
public:
    virtual bool LinkOpen() const = 0;
    virtual void WatchLink() = 0;

protected:
    ~LinkUpkeep() = default;
};

// The link as the forms window's poll reads it and its transmit routine
// writes to it (the connection).
class HostConnection {
public:
    virtual Transport* link() const = 0;
    virtual const ConnectionSettings& connection() const = 0;
    virtual bool RemoteMode() const = 0;
    virtual const std::string& NetInBuf() const = 0;
    virtual bool HandNetInput(HostInput& input, Transport* link, void (*trace)(void* ctx, const std::string& piece),
                              void* ctx) = 0;
    virtual void DropNetInput() = 0;
    virtual bool LinkOpen() const = 0;
    virtual bool SSHSocketOpen() const = 0;
    virtual bool TelnetLinkOpen() const = 0;
    virtual bool DontEchoSent() const = 0;
    virtual void RequestServerEcho(bool serverEchoes) = 0;
    virtual bool AutoLF() const = 0;
    virtual bool ConvertOnTransmit() const = 0;

protected:
    ~HostConnection() = default;
};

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
