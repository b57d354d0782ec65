#pragma once
// What the keyboard and the function keys use of the other subsystems. Each
// class below names one collaborator's part as the keys see it; the
// application object hands the providers over in Keyboard::Connect and
// FunctionKeys::Connect once every subsystem exists.

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace mv {

struct ConnectionSettings;
struct ControlRect;
struct ScrollBarState;
class GlyphAtlasCache;
class TerminalViewPort;
class TerminalWindowPort;
class DisplayMemory;
class Shell;
class Keyboard;
class FunctionKeys;

namespace keyboard_needs {

// The line to the host: what a key transmits, and the Remote and Auto LF
// modes the keys switch and show.
class HostLine {
public:
    virtual void xmitchar(const std::string& Text, bool AllowAutoLF) = 0;
    virtual bool AutoLF() const = 0;
    virtual bool RemoteMode() const = 0;
    virtual bool LocalEchoRule() const = 0;
    virtual bool LinkOpen() const = 0;
    virtual const ConnectionSettings& connection() const = 0;
    virtual void ConvertTransmissions() = 0;
    virtual void SuspendConversion() = 0;
    virtual void SendBreak_Click() = 0;
    virtual void SetAutoLF(bool on) = 0;
    virtual void SetRemoteMode(bool on) = 0;

protected:
    ~HostLine() = default;
};

// The local editing around the keys: the mouse selection, the tab-stop
// panel and the host's tab stops, and the selection's bookkeeping of rows
// and characters the editing keys delete or insert.
class LocalEditing {
public:
    virtual bool SelectActive() const = 0;
    virtual void EndSelection() = 0;
    virtual void ClearSelectActive() = 0;
    virtual void ClipCut() = 0;
    virtual void InitSelectSwallowingBackspace() = 0;
    virtual void ClearIgnoreNextClick() = 0;
    virtual bool TabPanelVisible() const = 0;
    virtual void ToggleTabPanel() = 0;
    virtual void TabCancel_Click() = 0;
    virtual const std::array<bool, 200>& HostTabStops() const = 0;
    virtual void CharDeleted(int row, int col, int visibleCols) = 0;
    virtual bool RowDeleting(int row) = 0;
    virtual void RowInserting(int row) = 0;

protected:
    ~LocalEditing() = default;
};

// A form drawn in the terminal window: its focused object pressed by Return
// and its objects told of the pause button.
class InlineFormButtons {
public:
    virtual bool PressFocusedObject() = 0;
    virtual void PauseButtonChanged(bool paused) = 0;

protected:
    ~InlineFormButtons() = default;
};

// The receive side: the bell, the poll that interprets what waits, and the
// escape sequence being collected (a key can end it, a definition asks for
// its further bytes).
class HostReceiver {
public:
    virtual void MVBell() = 0;
    virtual void PollingCommBuffer() = 0;
    virtual void AbandonEscSequence() = 0;
    virtual void AwaitEscBytes(int n) = 0;
    virtual void EndInPlaceSequence() = 0;
    // The straps the keys follow: the bell, the wrap at the line's end (C)
    // and the escape trace (N).
    virtual bool BellEnabled() const = 0;
    virtual bool StrapC() const = 0;
    virtual bool EscLogStrap() const = 0;

protected:
    ~HostReceiver() = default;
};

// The reply waiting for the host's DC1 and the DC1/DC2 handshake around it.
class ReplyHandshake {
public:
    virtual const std::string& BlockBuffer() const = 0;
    virtual int BlockDataType() const = 0;
    virtual bool DC1Received() const = 0;
    virtual void SetReply(std::string reply) = 0;
    virtual void AppendReply(std::string_view text) = 0;
    virtual void PrependReply(std::string_view text) = 0;
    virtual void ClearReply() = 0;
    virtual void Hold(int kind) = 0;
    virtual void SendNow(bool autoLF) = 0;
    virtual void SendDC2(bool withCR = false) = 0;
    virtual bool AskHostWhenReady() = 0;
    virtual void MarkHostReady() = 0;
    virtual void MarkHostBusy() = 0;

protected:
    ~ReplyHandshake() = default;
};

// Text the terminal shows as if the host had sent it (local mode, echo).
class LocalInput {
public:
    virtual void AppendLocal(std::string_view text) = 0;
    virtual void AppendLocal(char c) = 0;

protected:
    ~LocalInput() = default;
};

// Record mode and its destinations, and logging, which the keys switch and
// show.
class RecordAndLog {
public:
    virtual int RecordModeState() const = 0;
    virtual int RecordDestinations() const = 0;
    virtual void LockRecordMode() = 0;
    virtual void ToggleRecordDestination(int bit) = 0;
    virtual void TurnOnRecordMode() = 0;
    virtual void TurnOffRecordMode() = 0;
    virtual int LogState() const = 0;
    virtual void TurnOnLogging(int LogType) = 0;
    virtual void TurnOffLogging(int LogType) = 0;
    virtual void SwitchLogType(int LogType) = 0;

protected:
    ~RecordAndLog() = default;
};

// The terminal window as the keys move and paint it: its rows and columns,
// the scroll bars, the message panel, the status panels and the key row.
class WindowView {
public:
    virtual int ScreenRows() const = 0;
    virtual int VisibleCols() const = 0;
    virtual int LeftCol() const = 0;
    virtual void SetLeftCol(int col) = 0;
    virtual void ScrollToColumn(int col) = 0;
    virtual bool ChangeHScrollValue(int NewValue, bool SetHScrollPos, bool Override) = 0;
    virtual bool ChangeVScrollValue(int NewValue, bool SetVScrollPos, bool Override) = 0;
    virtual const ScrollBarState& TermVScroll() const = 0;
    virtual void SetVScrollMax(int max) = 0;
    virtual void RequestRepaint() = 0;
    virtual void ResetBlinkPhase() = 0;
    virtual void FocusTerminal() = 0;
    virtual void TerminalWindow_Paint() = 0;
    virtual TerminalViewPort& View() = 0;
    virtual const ControlRect& TermMsgPanel() const = 0;
    virtual void SetTermMessage(std::string text) = 0;
    virtual void DisplayTermMsg() = 0;
    virtual void SetTermMsgPanelVisible(bool shown) = 0;
    virtual void ClearTermMsgPanel() = 0;
    virtual void ShowControlCharactersTransmitted(bool on) = 0;
    virtual void ShowDisplayPaused(bool paused) = 0;
    virtual void ShowKeyButtons(bool shown) = 0;
    virtual void SetKeyLabelColor(int i, int color) = 0;
    virtual const std::array<ControlRect, 12>& ControlButton() const = 0;
    virtual const std::array<ControlRect, 12>& CntlLabel1() const = 0;
    virtual const std::array<ControlRect, 12>& CntlLabel2() const = 0;
    virtual int ColorDepth() const = 0;
    virtual int TwipsPerPixelX() const = 0;
    virtual int TwipsPerPixelY() const = 0;
    virtual GlyphAtlasCache& Glyphs() = 0;

protected:
    ~WindowView() = default;
};

// The user's preferences the keys follow, and the few they change.
class KeyPreferences {
public:
    virtual bool CapsLockMode() const = 0;
    virtual int FunctionKeyLayout() const = 0;
    virtual const std::string& HostCharacterSet() const = 0;
    virtual const std::string& Language() const = 0;
    virtual int KeyboardEnterKey() const = 0;
    virtual int NumpadEnterKey() const = 0;
    virtual bool SmartReturnMode() const = 0;
    virtual void SetKeyboardEnterKey(int meaning) = 0;
    virtual void SetNumpadEnterKey(int meaning) = 0;
    virtual void SetSmartReturnMode(bool on) = 0;
    virtual void SetControlCodesTransmitted(bool on) = 0;
    virtual void SwapCursorShape() = 0;
    virtual void UpdateNewSetting(const std::string& UpdateSet, int UpdateIndex) = 0;

protected:
    ~KeyPreferences() = default;
};

// The program around the keys: its window's menus, the close, the desktop's
// colours and the escape trace file.
class MainProgram {
public:
    virtual TerminalWindowPort& Window() = 0;
    virtual void ExitTerminal_Click() = 0;
    virtual void SetDefnFuncKeysEnabled(bool on) = 0;
    virtual bool ReadSystemColors() = 0;
    virtual int MenuTextColor() const = 0;
    virtual bool FileNumberOpen(int FileNumber) const = 0;
    virtual int MVFileWrite(const std::string& Text, int FileNumber) = 0;

protected:
    ~MainProgram() = default;
};

// Everything the keyboard and the function keys are handed. Display memory
// and the shell are still held concretely where the keys use more of them
// than one interface offers.
struct Links {
    Keyboard* keyboard = nullptr;
    FunctionKeys* fkeys = nullptr;
    DisplayMemory* mem = nullptr;
    Shell* shellState = nullptr;
    HostLine* line = nullptr;
    LocalEditing* edit = nullptr;
    InlineFormButtons* inlineForm = nullptr;
    HostReceiver* host = nullptr;
    ReplyHandshake* replies = nullptr;
    LocalInput* input = nullptr;
    RecordAndLog* record = nullptr;
    WindowView* view = nullptr;
    KeyPreferences* prefs = nullptr;
    MainProgram* shell = nullptr;
    // A form drawn in the terminal window with objects takes Home, End, Tab
    // and Shift+Tab ("home", "end", "next", "previous"), the arrows ("up",
    // ...) and F12; each answers true when the form took the key.
    std::function<bool(const std::string& word)> formFocusKey;
    std::function<bool(const std::string& word)> formArrowKey;
    std::function<bool()> formEnterKey;
};

} // namespace keyboard_needs

} // namespace mv
