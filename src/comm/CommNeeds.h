#pragma once
// What the connection code uses of the rest of the program. Each class is
// one collaborator's offer as the connections see it; the application
// object hands the providers over once everything is made (Comm::Connect).

#include "settings/DialogCancel.h"
#include "settings/CharacterSetChoice.h"
#include "keyboard/ExtendCharMode.h"
#include "output/TraceLog.h"
#include <string>
#include <string_view>

namespace mv {

class TerminalViewPort;
class TerminalWindowPort;

namespace comm_needs {

// The host input's queue: notices written locally follow what waits, and
// the DC3 the receive poll sent to a serial host is taken back.
class HostInputQueue {
public:
    virtual void AppendLocal(std::string_view text) = 0;
    virtual bool TakeXoff() = 0;

protected:
    ~HostInputQueue() = default;
};

// The receive poll: told of arriving data, asked to run soon or now, to
// hold a link back while too much waits, and to release a host its DC3
// held before a new connection is made.
class ReceivePoll {
public:
    virtual void PollingCommBuffer() = 0;
    virtual void ApplyBackPressure() = 0;
    virtual void LinkDataArrived() = 0;
    virtual void PollSoon() = 0;
    virtual void ReleaseHeldHost() = 0;

protected:
    ~ReceivePoll() = default;
};

// The terminal's picture as far as the link shows in it: the status panel,
// the echo button, the focus and the size the host is told of.
class LinkDisplay {
public:
    virtual int ScreenRows() const = 0;
    virtual void SetCommStatusCaption(const std::string& text) = 0;
    virtual void ClearEchoButtonCaption() = 0;
    virtual TerminalViewPort& View() = 0;
    virtual void FocusTerminal() = 0;

protected:
    ~LinkDisplay() = default;
};

// The main window: its menus and its caption.
class MainWindow {
public:
    virtual TerminalWindowPort& Window() = 0;
    virtual void SetTerminalCaption(std::string caption) = 0;

protected:
    ~MainWindow() = default;
};

// The system's serial ports as the program lists them.
class SerialPortList {
public:
    virtual void EnsureSerialPortList() = 0;
    virtual std::string SerialPortDevice(const std::string& name) const = 0;

protected:
    ~SerialPortList() = default;
};

// Files of the program folder (the SSH link's known hosts).
class ProgramFiles {
public:
    virtual std::string ProgramPath(const std::string& relative) const = 0;

protected:
    ~ProgramFiles() = default;
};

// The communications trace.
using TraceLog = ::mv::TraceLog;

// A paste on its way to the host, stopped when the session ends.
class PasteInProgress {
public:
    virtual void PasteAbort() = 0;

protected:
    ~PasteInProgress() = default;
};

// The keyboard's extended-character entry, ended by the connection commands.
using ExtendCharMode = ::mv::ExtendCharMode;

// The function key that shows remote mode.
class RemoteModeKey {
public:
    virtual void UpdateRemoteModeKey() = 0;

protected:
    ~RemoteModeKey() = default;
};

// The forms window while it reads the link: it shows a link's end itself.
class FormsLinkReader {
public:
    virtual bool LinkClosed(const std::string& notice) = 0;

protected:
    ~FormsLinkReader() = default;
};

// The host's character set, which decides the conversion on transmit.
using CharacterSetChoice = ::mv::CharacterSetChoice;

// The shared flag a dialog's Cancel sets (the SSH login's).
using DialogCancel = ::mv::DialogCancel;

} // namespace comm_needs
} // namespace mv
