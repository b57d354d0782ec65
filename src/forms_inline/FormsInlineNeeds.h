#pragma once
// What the forms drawn in the terminal window use of the rest of the
// program: each interface names one thing offered, with only the operations
// this folder calls. The providers implement them by inheritance; the
// application object hands them over once everything is made.

#include "output/TraceLog.h"
#include "shell/StepFailure.h"

#include <array>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

class QImage;

namespace mv {

class Transport;
struct ControlRect;
struct ScrollBarState;
struct TerminalLayout;

namespace inline_needs {

// The program folder: paths under it and its folders made (the shell).
class ProgramFiles {
public:
    virtual std::string ProgramPath(const std::string& relative) const = 0;
    virtual void MakeProgramFolders() = 0;

protected:
    ~ProgramFiles() = default;
};

// Errors of the mode's steps reported as the program reports them (the shell).
class ErrorReports {
public:
    virtual void ReportException(const std::string& ProcName, std::exception_ptr error,
                                 const std::string& Detail = {}) = 0;
    virtual bool RunStep(const char* name, const std::function<void()>& step,
                         StepFailure failure = StepFailure::Reported) = 0;

protected:
    ~ErrorReports() = default;
};

// The main window's system menu while the mode is entered or left (the shell).
class SystemMenu {
public:
    virtual void AdjustSystemMenu(int Action) = 0;

protected:
    ~SystemMenu() = default;
};

// Repaints of the terminal window (the renderer).
class TerminalRepaint {
public:
    virtual void RequestRepaint() = 0;
    virtual void RequestFullRepaint() = 0;
    virtual bool CarryOutRepaint() = 0;

protected:
    ~TerminalRepaint() = default;
};

// The terminal window's cells, view and bars as the form is placed on them
// (the renderer).
class TerminalGeometry {
public:
    virtual int CellWidth() const = 0;
    virtual int CellHeight() const = 0;
    virtual double FontScale() const = 0;
    virtual int LeftCol() const = 0;
    virtual int TextOriginX() const = 0;
    virtual int TextOriginY() const = 0;
    virtual int ScreenRows() const = 0;
    virtual int VisibleCols() const = 0;
    virtual int BackBitmapRows() const = 0;
    virtual int FormBitmapHeight() const = 0;
    virtual const ScrollBarState& TermVScroll() const = 0;
    virtual const std::array<ControlRect, 12>& ControlButton() const = 0;

protected:
    ~TerminalGeometry() = default;
};

// The terminal's back picture the form is drawn into (the renderer).
class TerminalPicture {
public:
    virtual void EnsureBackPicture() = 0;
    virtual QImage& FormsBackPicture() = 0;
    virtual const QImage& SourceDC() const = 0;
    virtual const QImage& BackDC() const = 0;
    virtual void buildbitmap() = 0;
    virtual void copybacktosource(int desiredcolor) = 0;

protected:
    ~TerminalPicture() = default;
};

// The terminal window's layout, colours and controls, kept at the mode's
// entry and put back at its exit (the renderer).
class TerminalWindowLayout {
public:
    virtual TerminalLayout TakeLayout() const = 0;
    virtual void RestoreLayout(const TerminalLayout& layout) = 0;
    virtual int TermBackColor() const = 0;
    virtual int TermTextColor() const = 0;
    virtual void LayOutMessagePanel(int back, int fore) = 0;
    virtual void SetColorButtonEnabled(bool on) = 0;
    virtual void ChangeColorButton(int Button) = 0;
    virtual void SetTerminalPointer(int shape) = 0;
    virtual void ChangeScreenSize(int Flag) = 0;
    virtual void CentreWindow() = 0;
    virtual void UpdateHScroll() = 0;
    virtual bool ChangeVScrollValue(int NewValue, bool SetVScrollPos, bool Override) = 0;
    virtual void SetVScrollValue(int value) = 0;

protected:
    ~TerminalWindowLayout() = default;
};

// Display memory as the form writes its values into it and scrolls it to
// the focus.
class TerminalText {
public:
    virtual int TopRow() const = 0;
    virtual int LastRow() const = 0;
    virtual void SetTopRow(int row) = 0;
    virtual void SetCurRow(int line) = 0;
    virtual void SetCurCol(int col) = 0;
    virtual void SetPendingCurRow(int row, bool pastEnd) = 0;
    virtual void UpdateTextBuf(std::string_view text) = 0;
    virtual void MarkScreenChanged() = 0;
    virtual void LowerRowChanged(int line, int col) = 0;

protected:
    ~TerminalText() = default;
};

// Display memory emptied as the mode is entered and left.
class TerminalMemoryReset {
public:
    virtual void MemLock(const std::string& NewMemLockMode) = 0;
    virtual void InitDisplayBuf() = 0;
    virtual void ClearDisplay_Click() = 0;

protected:
    ~TerminalMemoryReset() = default;
};

// The keyboard's pause and lock (the keyboard).
class KeyboardState {
public:
    virtual bool PauseActive() const = 0;
    virtual void SetKeyboardLocked(bool locked) = 0;

protected:
    ~KeyboardState() = default;
};

// The function-key row and format mode (the function keys).
class FunctionKeyRow {
public:
    virtual bool FormatMode() const = 0;
    virtual void SetFormatMode(bool on) = 0;
    virtual bool FuncKeysVisible() const = 0;

protected:
    ~FunctionKeyRow() = default;
};

// The cursor shape the form's entry keeps (the settings).
class CursorShapeSetting {
public:
    virtual int CursorShape() const = 0;

protected:
    ~CursorShapeSetting() = default;
};

// The selection and the find start let go at the mode's entry (the editor).
class SelectionReset {
public:
    virtual void InitSelect() = 0;
    virtual void ClearSelectActive() = 0;
    virtual void ResetFindStart() = 0;

protected:
    ~SelectionReset() = default;
};

// The host's form download, stopped when the mode is left (the host's capture).
class FormDownload {
public:
    virtual void Stop() = 0;

protected:
    ~FormDownload() = default;
};

// The reply that waits for the host's DC1 (the host's reply gate).
class WaitingReply {
public:
    virtual int BlockDataType() const = 0;
    virtual bool DC1Received() const = 0;
    virtual void AppendReply(std::string_view text) = 0;
    virtual void ClearReply() = 0;
    virtual void Hold(int kind) = 0;
    virtual void SendNow(bool autoLF) = 0;

protected:
    ~WaitingReply() = default;
};

// The link to the host as a button's action or a click goes out (the
// connection).
class HostTransmit {
public:
    virtual bool RemoteMode() const = 0;
    virtual bool TelnetConnected() const = 0;
    virtual bool DontEchoSent() const = 0;
    virtual bool ServerEchoes() const = 0;
    virtual bool TelnetLinkOpen() const = 0;
    virtual Transport* link() const = 0;
    virtual void xmitchar(const std::string& Text, bool AllowAutoLF) = 0;
    virtual void XmitSuppressingLocalEcho(const std::string& Text, bool AllowAutoLF) = 0;

protected:
    ~HostTransmit() = default;
};

// The trace the echo options are written to (the output).
using TraceLog = ::mv::TraceLog;

} // namespace inline_needs

} // namespace mv
