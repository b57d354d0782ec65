#pragma once
// What display memory and the rendering use of the other subsystems. Each
// class names one thing they are offered; the subsystem that offers it
// inherits the class, and the application object hands it over through
// DisplayMemory::Connect and Rendering::Connect once everything is made.

#include "settings/CharacterSetChoice.h"
#include "edit/ClickGuard.h"
#include <array>
#include <string>

namespace mv {
class TerminalWindowPort;
class InlineObjects;
class InlineOverlay;
}

namespace mv::display_needs {

// The keyboard's modes that text insertion follows and ends (insert mode
// and the extended-character state), and the pause of the display.
class KeyboardModes {
public:
    virtual int ExtendCharState() const = 0;
    virtual void TurnOffExtendCharMode() = 0;
    virtual void ExtendCharPlaced() = 0;
    virtual bool InsertMode() const = 0;
    virtual void SetInsertMode(bool on) = 0;
    virtual bool DisplayRunning() const = 0;  // false while the user has paused the display

protected:
    ~KeyboardModes() = default;
};

// The function keys' modes that govern received text: format mode with its
// fields (which text fills and clearing empties), display functions and the
// host's user-keys menu.
class FunctionKeyModes {
public:
    virtual bool FormatMode() const = 0;
    virtual int FormFindNextField(int StartCol, int Row, int& FieldLen) = 0;
    virtual bool FormClearField(int& FormRow, int& FormCurCol) = 0;
    virtual void FormClearDisplay() = 0;
    virtual bool FormDisplayField(int Row, int StartCol, int EndCol) = 0;
    virtual bool DisplayFunctions() const = 0;
    virtual bool UserKeysMenu() const = 0;
    virtual int UserKeysMenuRow() const = 0;
    virtual void MoveUserKeysMenuRow(int row) = 0;

protected:
    ~FunctionKeyModes() = default;
};

// The function-key labels, where the memory lock shows its state, and
// their row, laid out with the window.
class FunctionKeyLabels {
public:
    virtual void SetCaption(int line, int path, int key, const std::string& text) = 0;
    virtual void FuncKeyVisibility() = 0;

protected:
    ~FunctionKeyLabels() = default;
};

// The selection: where it lies, which the painter draws, and its rows,
// which follow rows that are cleared, scrolled away or written over.
class Selection {
public:
    virtual bool SelectActive() const = 0;
    virtual int SelectStartRow() const = 0;
    virtual int SelectStartCol() const = 0;
    virtual int SelectEndRow() const = 0;
    virtual int SelectEndCol() const = 0;
    virtual int SelectDirection() const = 0;
    virtual int SelectBlockMode() const = 0;
    virtual bool SelectHighlight() const = 0;
    virtual void InitSelect() = 0;
    virtual void EndSelection() = 0;
    virtual void RowClearedFrom(int row, int col) = 0;
    virtual void LimitSelectionEndCol(int col) = 0;
    virtual void SelectionLosesLastRow() = 0;

protected:
    ~Selection() = default;
};

// The tab stops: those a received tab moves to, and the panel that shows
// them under the window's text.
class TabStops {
public:
    virtual const std::array<bool, 200>& HostTabStops() const = 0;
    virtual bool TabPanelVisible() const = 0;
    virtual void ResizeTabPanel() = 0;
    virtual void DrawTabRuler() = 0;
    virtual void TabSetValues(const std::string& Which) = 0;

protected:
    ~TabStops() = default;
};

// The next click in the terminal picture is ignored while the edit's guard
// is set; the window's controls that hand the focus back to the picture
// clear it.
using ClickGuard = ::mv::ClickGuard;

// The log, which takes the rows that scroll off, and the record capture,
// which takes received text while record mode is on.
class LogAndRecord {
public:
    virtual int LogState() const = 0;
    virtual void WriteLogLine(const std::string& text) = 0;
    virtual int RecordModeState() const = 0;
    virtual int RecordDestinations() const = 0;
    virtual void WriteRecordLine(const std::string& line) = 0;
    virtual void TurnOffRecordMode() = 0;

protected:
    ~LogAndRecord() = default;
};

// The program's own files: the escape log and the memory dump.
class ProgramFiles {
public:
    virtual std::string ProgramPath(const std::string& relative) const = 0;
    virtual void MakeProgramFolders() = 0;
    virtual int WriteFileText(int FileNumber, const std::string& Text) = 0;

protected:
    ~ProgramFiles() = default;
};

// Whether the terminal is online: a backspace then stops at the start of
// input.
class LineState {
public:
    virtual bool RemoteMode() const = 0;

protected:
    ~LineState() = default;
};

// The host character set, by which recorded lines are converted.
using CharacterSetChoice = ::mv::CharacterSetChoice;

// The settings the window is drawn with (font size, colours, cursor shape,
// window place and state) and the record of a changed one.
class DisplaySettings {
public:
    virtual int FontIndex() const = 0;
    virtual int SavedFontIndex() const = 0;
    virtual void SetFontIndex(int fi) = 0;
    virtual void KeepFontIndex() = 0;
    virtual void LowerFontIndex(int fi) = 0;
    virtual void SetFontIndices(int inUse, int kept) = 0;
    virtual int ColorIndex() const = 0;
    virtual int InverseVideo() const = 0;
    virtual void NextColorScheme() = 0;
    virtual void PreviousColorScheme() = 0;
    virtual void ToggleInverseVideo() = 0;
    virtual void RestoreColorScheme(int index, int inverseVideo) = 0;
    virtual int CursorShape() const = 0;
    virtual void SetDrawnCursorShape(int shape) = 0;
    virtual double LeftPosition() const = 0;
    virtual double TopPosition() const = 0;
    virtual bool WindowMaximized() const = 0;
    virtual void SetWindowMaximized(bool maximized) = 0;
    virtual int FunctionKeyLayout() const = 0;
    virtual void UpdateNewSetting(const std::string& UpdateSet, int UpdateIndex) = 0;

protected:
    ~DisplaySettings() = default;
};

// The main window's port, whose menu shows the window's size state.
class TerminalWindow {
public:
    virtual TerminalWindowPort& Window() = 0;

protected:
    ~TerminalWindow() = default;
};

// Whether received text waits to be taken: the cursor is drawn only once
// it is all shown.
class HostInputWaiting {
public:
    virtual bool empty() const = 0;

protected:
    ~HostInputWaiting() = default;
};

// The back picture of a form drawn in the terminal window, drawn anew by
// the form's script.
class FormBackPicture {
public:
    virtual int buildbackform() = 0;

protected:
    ~FormBackPicture() = default;
};

// The host's straps that text insertion follows: C inhibits the wrap at
// the line's end, N writes the escape trace; and the set SO selects.
class HostStraps {
public:
    virtual bool StrapC() const = 0;
    virtual bool EscLogStrap() const = 0;
    virtual bool AltSetLineDrawing() const = 0;

protected:
    ~HostStraps() = default;
};

// A form drawn in the terminal window, as the window's values and the
// painter take it: its mode and layout, its objects, the overlay control
// over a focused entry box or pick list, and its focus marks.
class InlineForm {
public:
    virtual bool InTerminalFormsMode() const = 0;
    virtual int InTerminalFormLayout() const = 0;  // 0 wallpaper, 1 form layout
    virtual const InlineObjects& Objects() const = 0;
    virtual InlineOverlay& Overlay() = 0;
    virtual bool ButtonFocusActive() const = 0;
    virtual bool ButtonPressShown() const = 0;
    virtual void MarksDrawn() = 0;
    virtual void OverlayTookKeyboard() = 0;

protected:
    ~InlineForm() = default;
};

// The on-screen key row, which a form laid out over the window hides.
class KeyRow {
public:
    virtual bool FuncKeysVisible() const = 0;
    virtual void HideKeyRow() = 0;

protected:
    ~KeyRow() = default;
};

// The main window's system menu, reduced while a form owns the window's size.
class SystemMenu {
public:
    virtual void AdjustSystemMenu(int Action) = 0;

protected:
    ~SystemMenu() = default;
};

} // namespace mv::display_needs
