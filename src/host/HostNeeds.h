#pragma once
// What the host stream (the receive poll, the escape-sequence interpreter,
// the replies, the script runner, the form capture and the link's reading)
// uses of the subsystems outside the terminal's core: the program's files
// and steps, the output's trace, records and print jobs, the editor's tab
// stops and the forms window. The core's own parts (display memory, the
// keyboard and its function keys, the settings, the renderer and the link)
// are held as themselves and called directly.

#include "host/StepFailure.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

class Comm;
class DisplayMemory;
class FormsInline;
class FunctionKeys;
class Keyboard;
class Rendering;
class Settings;

struct EscSequence;
class HostInput;
class Transport;
struct ConnectionSettings;
template <class T>
struct RowAllocator;
using RowBuffer = std::vector<std::string, RowAllocator<std::string>>;  // display memory's rows
struct MainWindowGeometry;
class TerminalViewPort;
class TerminalWindowPort;

// How a numbered file is opened.
enum class FileMode {
    Input,        // read an existing file
    Output,       // create or truncate, then write
    Append,       // create when missing, write at the end
    OutputNew,    // create a file that must not exist yet (O_EXCL), then write
};


namespace host_needs {

// ---- Edit ------------------------------------------------------------------------

// The tab stops the host sets, and whether a cut runs its text through the poll.
class HostTabStops {
public:
    virtual void SetHostTabStop(std::size_t col, bool on) = 0;
    virtual void ClearHostTabStops() = 0;
    virtual bool CutInProgress() const = 0;

protected:
    ~HostTabStops() = default;
};

// ---- Output ----------------------------------------------------------------------------

// The communications trace.
class TraceLog {
public:
    virtual bool TraceMode() const = 0;
    virtual void TraceLogLine(const std::string& Label, const std::string& Data) = 0;
    virtual void StartTrace(double startTime) = 0;
    virtual void StopTrace() = 0;

protected:
    ~TraceLog() = default;
};

// Record mode, the record destinations and logging.
class RecordModes {
public:
    virtual int RecordModeState() const = 0;
    virtual int RecordTerminator() const = 0;
    virtual void SetRecordTerminator(int code) = 0;
    virtual int RecordDestinations() const = 0;
    virtual void SetRecordDestinations(int bits) = 0;
    virtual void TurnOnRecordMode() = 0;
    // Ends record mode: prints and saves the captures (windows and print
    // jobs: an effect of the core's, never run inside its pass).
    virtual void TurnOffRecordMode() = 0;
    virtual void LockRecordMode() = 0;
    virtual int LogState() const = 0;
    virtual void TurnOnLogging(int LogType) = 0;
    virtual void SwitchLogType(int LogType) = 0;
    virtual void TurnOffLogging(int LogType) = 0;

protected:
    ~RecordModes() = default;
};

// The printer: its status, the print options and printing.
class Printer {
public:
    virtual const std::string& PrinterStatus() const = 0;
    virtual void PrintTerminalMemory(bool FromDialog) = 0;
    virtual void PrintTermFile(const std::string& FileName, int FileNumber) = 0;
    // A print asked for now that runs later takes a copy of the file as it
    // stands now, under a name of its own that no later step writes to (""
    // when none could be made); PrintHeldFile prints such a copy as
    // PrintTermFile prints a file and removes it once it has printed.
    virtual std::string HoldForPrint(const std::string& FileName) = 0;
    virtual void PrintHeldFile(const std::string& HeldName, int FileNumber) = 0;
    virtual void SetPrintHeader(bool on) = 0;
    virtual void SetPrintCopies(int copies) = 0;

protected:
    ~Printer() = default;
};

// ---- Shell -------------------------------------------------------------------------------

// The program's files: its folders, numbered files and error reports.
class ProgramFiles {
public:
    virtual std::string ProgramPath(const std::string& relative) const = 0;
    virtual void MakeProgramFolders() = 0;
    virtual int OpenFileNumber(int FileNumber, const std::string& Path, FileMode Mode,
                               unsigned Permissions = 0666) = 0;
    virtual int CloseFileNumber(int FileNumber) = 0;
    virtual bool FileNumberOpen(int FileNumber) const = 0;
    virtual int LineInput(int FileNumber, std::string& Line) = 0;
    virtual bool EndOfFile(int FileNumber) = 0;
    virtual int WriteFileText(int FileNumber, const std::string& Text) = 0;
    virtual int MVFileWrite(const std::string& Text, int FileNumber) = 0;
    virtual int MakeTempFileName(const std::string& Prefix, std::string& FileName) = 0;
    virtual int FileOpenError(const std::string& Path) const = 0;
    virtual void ReportError(const std::string& ProcName, int ErrNumber, const std::string& Detail) = 0;
    virtual void MVPause(double Seconds) = 0;

protected:
    ~ProgramFiles() = default;
};

// The program's steps around the host stream: the exit, the resets, the
// main window and its heartbeat upkeep.
class ProgramSteps {
public:
    virtual bool Exiting() const = 0;
    // The main window takes input, or not (while the forms window has it).
    virtual void SetWindowEnabled(bool on) = 0;
    // The forms window's show waits (a box over the terminal window is up):
    // the form is shown once it has been answered.
    virtual bool FormsShowWaits() = 0;
    virtual void ResetHard_Click() = 0;
    virtual void ResetSoft_Click() = 0;
    virtual void Form_Unload(int& Cancel) = 0;
    virtual bool DisplayMemoryReady() const = 0;
    virtual void HeartbeatTick() = 0;
    virtual void HeartbeatSystemColors() = 0;
    virtual void HeartbeatScreenMetrics() = 0;
    // The heartbeat runs (the link's reading notes it).
    virtual bool HeartbeatEnabled() const = 0;
    virtual void NoteHeartbeat(bool on) = 0;
    // One step of the program's own work: an exception it throws ends that
    // step only, and its failure is reported once while it lasts. True when
    // the step ran through.
    virtual bool RunStep(const char* name, const std::function<void()>& step,
                         StepFailure failure = StepFailure::Reported) = 0;

protected:
    ~ProgramSteps() = default;
};

// ---- Forms -------------------------------------------------------------------------------

// The command-line script the script runner works through, as the shell
// keeps it (its file, the command taken in and its argument, its own
// connection's address), and the splash window, label and caption the
// script sets.
class CommandScript {
public:
    static constexpr int ScriptFileNumber = 11;  // the script's work file
    virtual bool ScriptActive() const = 0;
    virtual const std::string& ScriptFile() const = 0;
    virtual const std::string& PendingScriptCommand() const = 0;
    virtual const std::string& ScriptArgument() const = 0;
    virtual void SetScriptCommand(std::string command, std::string argument) = 0;
    virtual void ClearScriptCommand() = 0;
    virtual const std::string& ScriptConnectAddress() const = 0;
    virtual void EndScript() = 0;
    virtual void ShowSplash(bool visible) = 0;
    virtual void EnablePictureInterval(bool enabled) = 0;
    virtual void SetScriptLabel(const std::string& text) = 0;
    virtual void SetTerminalCaption(std::string caption) = 0;
    virtual void DisplayTerminal() = 0;

protected:
    ~CommandScript() = default;
};

// The forms window: shown for a form, and its poll while it reads the link.
class FormsWindow {
public:
    virtual void PlexaShow() = 0;
    virtual void PlexaPolling() = 0;

protected:
    ~FormsWindow() = default;
};

// The forms window as the terminal's heartbeat keeps it: the host's request
// to close it, and its marks while it reads the link.
class FormsWindowUpkeep {
public:
    virtual bool PlexaWindowActive() const = 0;
    // The host's request to close the window, taken (and so cleared).
    virtual bool TakeExitRequest() = 0;
    // Closes the window as its close box does (refused while the host's
    // forms application runs).
    virtual void CloseForHost() = 0;
    // The form is being built or rebuilt (a tick let through by its event
    // processing): its marks are left alone.
    virtual bool FormBuildRunning() const = 0;
    // The window's marks kept current.
    virtual void KeepMarksCurrent() = 0;

protected:
    ~FormsWindowUpkeep() = default;
};

// The forms window's tick while it reads the link.
class FormsWindowTick {
public:
    virtual void PollingTimer_Timer() = 0;

protected:
    ~FormsWindowTick() = default;
};

// A form's script is running.
class FormRunState {
public:
    virtual bool Running() const = 0;

protected:
    ~FormRunState() = default;
};

} // namespace host_needs
} // namespace mv
