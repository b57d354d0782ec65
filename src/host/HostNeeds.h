#pragma once
// What the host stream (the receive poll, the escape-sequence interpreter,
// the replies, the script runner, the form capture and the link's reading)
// uses of the other subsystems. Each class below is the part of one
// provider the host folder calls; the provider inherits it, so the host
// stream is handed its collaborators when the program is put together and
// never reaches past them.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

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
enum class FileMode;

namespace host_needs {

// ---- Display memory ----------------------------------------------------------

// The cursor, the marks that ask for a repaint and the text insertion the
// host's text goes through.
class ScreenMemory {
public:
    virtual int CurCol() const = 0;
    virtual int CurRow() const = 0;
    virtual int CurMemRow() const = 0;
    virtual void ResolvePendingCurRow() = 0;
    virtual const RowBuffer& TextBuf1() const = 0;
    virtual const RowBuffer& CntlBuf() const = 0;
    virtual const RowBuffer& ShiftBuf() const = 0;
    virtual const RowBuffer& FormBuf() const = 0;
    virtual void MarkEnhancementAtCursor() = 0;
    virtual void ModCntlBuf(char enhChar, int CurrentColumn) = 0;
    virtual void MarkScreenChanged() = 0;
    virtual void MarkBackgroundChanged() = 0;
    virtual void MarkAllRowsChanged() = 0;
    virtual bool OverwriteText(std::string_view text) = 0;
    virtual bool TextWaiting() const = 0;
    virtual void UpdateTextBuf(std::string_view text = {}) = 0;
    virtual void SetHostDC1Handler(std::function<bool()> handler) = 0;

protected:
    ~ScreenMemory() = default;
};

// ---- Keyboard ------------------------------------------------------------------

// The keyboard's modes and straps the host sets and reads, and its key
// remapping sequence.
class KeyboardModes {
public:
    virtual void SetKeyboardLocked(bool locked) = 0;
    virtual bool InsertMode() const = 0;
    virtual void SetInsertStatus() = 0;
    virtual bool StrapA() const = 0;
    virtual void SetStrapA(bool on) = 0;
    virtual bool DisplayRunning() const = 0;
    virtual int EscRemapKB(const EscSequence& seq) = 0;

protected:
    ~KeyboardModes() = default;
};

// The cursor and editing keys, which the two-character sequences run as
// the user's keys do.
class EditingKeys {
public:
    virtual void ExecUpArrow(int Shift, bool CalledByComp) = 0;
    virtual void ExecDownArrow(int Shift, bool CalledByComp) = 0;
    virtual void ExecRightArrow(int Shift, bool CalledByComp) = 0;
    virtual void ExecLeftArrow(int Shift, bool CalledByComp) = 0;
    virtual void ExecEndKey(int Shift) = 0;
    virtual void ExecHomeKey(int Shift) = 0;
    virtual void ExecTabKey(int Shift) = 0;
    virtual void ExecInsertKey(int Shift) = 0;
    virtual void ExecDeleteKey(int Shift) = 0;
    virtual void ExecPageDown(int Shift) = 0;
    virtual void ExecPageUp(int Shift) = 0;

protected:
    ~EditingKeys() = default;
};

// ---- Function keys ---------------------------------------------------------------

// The terminal modes and straps the function keys keep, and the key labels
// that show them.
class TerminalModes {
public:
    virtual bool FormatMode() const = 0;
    virtual void SetFormatMode(bool on) = 0;
    virtual bool DisplayFunctions() const = 0;
    virtual void SetDisplayFunctions(bool on) = 0;
    virtual int XmitMode() const = 0;
    virtual bool StrapD() const = 0;
    virtual bool StrapG() const = 0;
    virtual bool StrapH() const = 0;
    virtual void SetStrapG(bool on) = 0;
    virtual void SetStrapH(bool on) = 0;
    virtual void SetLineTransferMode(bool byLine) = 0;
    virtual void SetXmitCursorAddress(bool on) = 0;
    virtual void SetBlockMode(bool on) = 0;
    virtual void SetModifyAll(bool on) = 0;
    virtual void UpdateAutoLFKey() = 0;
    virtual void UpdateBlockModeKey() = 0;
    virtual void UpdateModifyAllKey() = 0;
    virtual void UpdateRemoteModeKey() = 0;
    virtual void UpdateToDisplayKey() = 0;
    virtual void UpdateToPrinterKey() = 0;
    virtual void UpdateToFileKey() = 0;

protected:
    ~TerminalModes() = default;
};

// The user keys: their definitions, their menu, running them and the key
// held back for the host's answer.
class UserKeys {
public:
    virtual bool UserKeysMenu() const = 0;
    virtual void SetUserKeysMenu(bool shown) = 0;
    virtual int UserKeysMenuRow() const = 0;
    virtual void UserKeysMenuRowUp() = 0;
    virtual void UserKeysMenuRowDown() = 0;
    virtual void MoveUserKeysMenuRow(int row) = 0;
    virtual void InitFunctionKeys() = 0;
    virtual void ExecEnterKey() = 0;
    virtual void ExecFuncKey(int FuncPath, int Index, int Shift) = 0;
    virtual void SetUserKeyAttr(int k, int attribute) = 0;
    virtual void SetCaption(int line, int path, int key, const std::string& text) = 0;
    virtual void ClearUserKeyString(int k) = 0;
    virtual void SetUserKeyString(int k, std::string text) = 0;
    virtual int EscDefineEnterKey(const EscSequence& seq) = 0;
    virtual int EscFuncKeyCntl(const EscSequence& seq) = 0;
    virtual void HostAnswered() = 0;
    virtual void RunPendingFuncKey() = 0;
    virtual std::string TakePendingEchoText() = 0;

protected:
    ~UserKeys() = default;
};

// The replies the function keys build: the kind of a request, the cursor
// address, the block read and the Enter key's transmissions.
class BlockReplies {
public:
    virtual int GetDataRequestType(int& RequestType, int datatype) = 0;
    virtual std::string BuildAbsAddr() = 0;
    virtual void ExecEscd() = 0;
    virtual void BuildBlockEnter1() = 0;
    virtual void BuildBlockEnter2() = 0;
    virtual void BuildBlockEnter3() = 0;
    virtual void BuildBlockEnter4() = 0;

protected:
    ~BlockReplies() = default;
};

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

// ---- Settings ----------------------------------------------------------------------

// The settings the host reads and changes, and their saving.
class TerminalSettings {
public:
    virtual void UpdateNewSetting(const std::string& UpdateSet, int UpdateIndex) = 0;
    virtual const std::string& HostCharacterSet() const = 0;
    virtual bool CapsLockMode() const = 0;
    virtual void SetCapsLockMode(bool on) = 0;
    virtual int FontIndex() const = 0;
    virtual void SetFontIndex(int fi) = 0;
    virtual int SavedFontIndex() const = 0;
    virtual void RestoreFontIndex() = 0;
    virtual void SetPrintFontHeight(int points) = 0;
    virtual void SetColorScheme(int index, bool inverse) = 0;
    virtual void SaveTermConfig(int SaveFlag) = 0;
    virtual void SetInverseVideo(bool on) = 0;
    virtual void ShowCursorShape() = 0;
    virtual void SetCursorShape(int shape) = 0;
    virtual void HideCursorShape() = 0;

protected:
    ~TerminalSettings() = default;
};

// ---- Rendering -----------------------------------------------------------------------

// The painter: the window's rows, the repaint, the blink and the colours.
class ScreenPainter {
public:
    virtual int ScreenRows() const = 0;
    virtual int MaxBitmapRows() const = 0;
    virtual void RequestRepaint() = 0;
    virtual void RequestRepaintIfDue() = 0;
    virtual void RequestRepaintIfDue(double now) = 0;
    virtual bool CarryOutRepaint() = 0;
    virtual void HoldPaints(bool on) = 0;
    virtual void SetScrollBarsEnabled(bool enabled) = 0;
    virtual void UpdateColorScheme() = 0;
    virtual void ChangeColorButton(int Button) = 0;
    virtual void SetCommStatusCaption(const std::string& text) = 0;
    virtual void ResetBlinkPhase() = 0;
    virtual void BlinkStep() = 0;
    virtual void ApplyBackBitmapBudget() = 0;

protected:
    ~ScreenPainter() = default;
};

// The window's geometry and font, which a change of the line width adapts.
class WindowSizing {
public:
    virtual int ScreenRows() const = 0;
    virtual void SetFontValues() = 0;
    virtual const MainWindowGeometry& Window() const = 0;
    virtual void SetScreenDimensions(int rows, int columns) = 0;
    virtual void GetTermDimensions(int& rows, int& columns) = 0;
    virtual void ChangeScreenSize(int Flag) = 0;
    virtual int ScreenWidth() const = 0;
    virtual int TwipsPerPixelX() const = 0;
    virtual void SetWindowOrigin(double left, double top) = 0;
    virtual TerminalViewPort& View() = 0;

protected:
    ~WindowSizing() = default;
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
    virtual void SetPrintHeader(bool on) = 0;
    virtual void SetPrintCopies(int copies) = 0;

protected:
    ~Printer() = default;
};

// ---- Comm ------------------------------------------------------------------------------

// What goes to the host: the transmit routine and the echo and line-feed rules.
class LinkOutput {
public:
    virtual void xmitchar(const std::string& Text, bool AllowAutoLF) = 0;
    virtual bool LocalEchoRule() const = 0;
    virtual bool AutoLF() const = 0;

protected:
    ~LinkOutput() = default;
};

// The link and its input: what the poll takes from it.
class LinkInput {
public:
    virtual Transport* link() const = 0;
    virtual bool LinkOpen() const = 0;
    virtual void WatchLink() = 0;
    virtual const ConnectionSettings& connection() const = 0;
    virtual bool RemoteMode() const = 0;
    virtual bool RemoteFlowControl() const = 0;
    virtual const std::string& NetInBuf() const = 0;
    virtual void DropNetInput() = 0;
    virtual bool HandNetInput(HostInput& input, Transport* link, void (*trace)(void* ctx, const std::string& piece),
                              void* traceCtx) = 0;

protected:
    ~LinkInput() = default;
};

// The line settings the host changes with its sequences.
class LineSettings {
public:
    virtual void SetAutoLF(bool on) = 0;
    virtual void SetRemoteMode(bool on) = 0;
    virtual void SetHostDataBits(bool eight) = 0;
    virtual void SetEchoMode(bool on) = 0;
    virtual void SetNetworkType(int type) = 0;

protected:
    ~LineSettings() = default;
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
    virtual TerminalWindowPort& Window() = 0;
    virtual void ResetHard_Click() = 0;
    virtual void ResetSoft_Click() = 0;
    virtual void Form_Unload(int& Cancel) = 0;
    virtual bool DisplayMemoryReady() const = 0;
    virtual void HeartbeatTick() = 0;
    virtual void HeartbeatSystemColors() = 0;
    virtual void HeartbeatScreenMetrics() = 0;

protected:
    ~ProgramSteps() = default;
};

// ---- Forms -------------------------------------------------------------------------------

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

// The forms window's poll of the link is running.
class FormsPollState {
public:
    virtual bool Polling() const = 0;

protected:
    ~FormsPollState() = default;
};

// A form's script is running.
class FormRunState {
public:
    virtual bool Running() const = 0;

protected:
    ~FormRunState() = default;
};

// A form drawn in the terminal window.
class InlineForms {
public:
    virtual bool InTerminalFormsMode() const = 0;
    virtual int InTerminalFormLayout() const = 0;
    virtual int FormHeight() const = 0;
    virtual void InitPlexaObjects() = 0;
    virtual void ExitPlexaMode() = 0;

protected:
    ~InlineForms() = default;
};

} // namespace host_needs
} // namespace mv
