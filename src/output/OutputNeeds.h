#pragma once
// What printing, logging, record mode and the trace use of the rest of the
// program. Each class is one collaborator's offer as the output code sees
// it; the application object hands the providers over once everything is
// made (Output::Connect).

#include "host/LocalText.h"
#include <string>
#include <string_view>

namespace mv {

enum class FileMode;

namespace output_needs {

// The program folder's numbered files (log, captures, trace, the copies a
// print queue holds) and the report of a failure with one of them.
class ProgramFiles {
public:
    virtual std::string ProgramPath(const std::string& relative) const = 0;
    virtual void MakeProgramFolders() = 0;
    virtual int OpenFileNumber(int FileNumber, const std::string& Path, FileMode Mode, unsigned Permissions) = 0;
    virtual int CloseFileNumber(int FileNumber) = 0;
    virtual bool FileNumberOpen(int FileNumber) const = 0;
    virtual int WriteFileText(int FileNumber, const std::string& Text) = 0;
    virtual int MVFileWrite(const std::string& Text, int FileNumber) = 0;
    virtual int MakeTempFileName(const std::string& Prefix, std::string& FileName) = 0;
    virtual void NoteLastError(std::string description, std::string source) = 0;
    virtual void ReportError(const std::string& ProcName, int ErrNumber, const std::string& Detail) = 0;

protected:
    ~ProgramFiles() = default;
};

// The main window's Debug Trace menu item.
class DebugMenuItem {
public:
    virtual void SetDebugModeChecked(bool on) = 0;

protected:
    ~DebugMenuItem() = default;
};

// The function key labels that show logging and record mode.
class FunctionKeyLabels {
public:
    virtual void SetCaption(int line, int path, int key, const std::string& text) = 0;

protected:
    ~FunctionKeyLabels() = default;
};

// The printer font size and the shared flag a dialog's Cancel sets.
class DialogChoices {
public:
    virtual bool DialogCancelled() const = 0;
    virtual void ClearDialogCancelled() = 0;
    virtual void MarkDialogCancelled() = 0;
    virtual int PrintFontHeight() const = 0;
    virtual void SetPrintFontHeight(int points) = 0;

protected:
    ~DialogChoices() = default;
};

// The terminal's picture: its rows, the trace's colour in the status panel
// and the whole repaint after a dialog.
class TerminalPicture {
public:
    virtual int ScreenRows() const = 0;
    virtual void ResetBlinkPhase() = 0;
    virtual void ShowTraceRunning(bool on) = 0;
    virtual void RequestRepaint() = 0;

protected:
    ~TerminalPicture() = default;
};

// Display memory's marks that have the whole screen drawn again.
class ScreenMarks {
public:
    virtual void MarkScreenChanged() = 0;
    virtual void MarkAllRowsChanged() = 0;

protected:
    ~ScreenMarks() = default;
};

// The selection a print of the selection covers.
class SelectionRange {
public:
    virtual int SelectStartRow() const = 0;
    virtual int SelectStartCol() const = 0;
    virtual int SelectEndRow() const = 0;
    virtual int SelectEndCol() const = 0;
    virtual int SelectBlockMode() const = 0;

protected:
    ~SelectionRange() = default;
};

// The keyboard: the extended-character entry a dialog ends, and the lock
// record mode holds until the record ends.
class KeyboardState {
public:
    virtual int ExtendCharState() const = 0;
    virtual void TurnOffExtendCharMode() = 0;
    virtual void SetKeyboardLocked(bool locked) = 0;

protected:
    ~KeyboardState() = default;
};

// The way to the host, with the local echo rule in force.
class HostTransmit {
public:
    virtual bool LocalEchoRule() const = 0;
    virtual void xmitchar(const std::string& Text, bool AllowAutoLF) = 0;

protected:
    ~HostTransmit() = default;
};

// The host input's queue, where local text goes to be shown.
using LocalText = ::mv::LocalText;

} // namespace output_needs
} // namespace mv
