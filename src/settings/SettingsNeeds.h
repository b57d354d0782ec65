#pragma once
// What the settings subsystem uses of the others. Each class is implemented
// by the subsystem that offers it, and the settings are handed them once
// everything is made (Settings::Connect).

#include <exception>
#include <string>

namespace mv {

class Platform;
namespace forms::needs {
class CacheFiles;
class ReceivedCopy;
}
struct ConnectionSettings;
class TerminalViewPort;
class TerminalWindowPort;

namespace settings_needs {

// The connection's settings: read, taken whole, put to the start-up
// defaults; the local echo the configuration snapshot restores.
class ConnectionValues {
public:
    virtual const ConnectionSettings& connection() const = 0;
    virtual void SetConnection(const ConnectionSettings& settings) = 0;
    virtual void SetConnectionDefaults() = 0;
    virtual void SetEchoMode(bool on) = 0;

protected:
    ~ConnectionValues() = default;
};

// Display memory's line width and margins as the settings file, the
// preferences dialog and the configuration snapshot set them, and its rows
// made anew for a width.
class LineWidth {
public:
    virtual void SetDisplayWidth(int columns) = 0;
    virtual void SetMargins(int left, int right) = 0;
    virtual void ClearMargins() = 0;
    virtual void InitDisplayBuf() = 0;
    virtual void ResetBufferWidths() = 0;

protected:
    ~LineWidth() = default;
};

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

// The keyboard's insert mode, extended-character entry (and its table, which
// follows the language and the host's character set) and control-character
// handling.
class KeyboardModes {
public:
    virtual bool InsertMode() const = 0;
    virtual void SetInsertMode(bool on) = 0;
    virtual int ExtendCharState() const = 0;
    virtual void TurnOffExtendCharMode() = 0;
    virtual void InitExtendChar() = 0;
    virtual void ProcessCntlChar_Click() = 0;
    virtual void XmitCntlChar_Click() = 0;

protected:
    ~KeyboardModes() = default;
};

// The function keys' shown key set, its captions and their colours.
class FunctionKeySets {
public:
    virtual int CurFuncPath() const = 0;
    virtual void SetKeyPath(int Path) = 0;
    virtual void TakeKeySetCaptions() = 0;
    virtual void SetFuncKeyColor() = 0;

protected:
    ~FunctionKeySets() = default;
};

// The terminal window's size, font, colours and place as the configuration
// snapshot restores them, and its view.
class TerminalScreen {
public:
    virtual int ScreenRows() const = 0;
    virtual int VisibleCols() const = 0;
    virtual void SetScreenSize(int rows, int cols) = 0;
    virtual bool AdjustFontIndex() = 0;
    virtual void SetFontValues() = 0;
    virtual void ChangeColorButton(int Button) = 0;
    virtual void SetWindowState(int state) = 0;
    virtual void SetWindowOrigin(double left, double top) = 0;
    virtual void SetScreenDimensions(int rows, int columns) = 0;
    virtual void ChangeScreenSize(int Flag) = 0;
    virtual void BuildTermForm() = 0;
    virtual void UpdateHScroll() = 0;
    virtual TerminalViewPort& View() = 0;

protected:
    ~TerminalScreen() = default;
};

// Whether a form is drawn in the terminal window.
class InlineFormsMode {
public:
    virtual bool InTerminalFormsMode() const = 0;

protected:
    ~InlineFormsMode() = default;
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
    FormCacheResize(forms::needs::CacheFiles& files, forms::needs::ReceivedCopy& capture, Platform& platform)
        : files_(files), capture_(capture), platform_(platform)
    {
    }
    bool PlexaResize() override;

private:
    forms::needs::CacheFiles& files_;
    forms::needs::ReceivedCopy& capture_;
    Platform& platform_;
};

} // namespace settings_needs

} // namespace mv
