#pragma once
// What the edit operations use of the other subsystems. Each class is
// implemented by the subsystem that offers it, and Edit is handed them once
// everything is made (Edit::Connect).

#include "settings/DialogCancel.h"
#include "settings/CharacterSetChoice.h"
#include "host/LocalText.h"
#include <string>
#include <string_view>

namespace mv {

struct ControlRect;
struct MainWindowGeometry;
struct ScrollBarState;

namespace edit_needs {

// The terminal picture's geometry, its horizontal scrolling and its repaint.
class TerminalPicture {
public:
    virtual int TextOriginX() const = 0;
    virtual int TextOriginY() const = 0;
    virtual int TwipsPerPixelX() const = 0;
    virtual int TwipsPerPixelY() const = 0;
    virtual int CellHeight() const = 0;
    virtual int CellWidth() const = 0;
    virtual int ScreenRows() const = 0;
    virtual int VisibleCols() const = 0;
    virtual int LeftCol() const = 0;
    virtual void SetLeftCol(int col) = 0;
    virtual const MainWindowGeometry& Window() const = 0;
    virtual const ControlRect& TerminalWindow() const = 0;
    virtual const ScrollBarState& TermHScroll() const = 0;
    virtual bool ChangeHScrollValue(int NewValue, bool SetHScrollPos, bool Override) = 0;
    virtual void ResetBlinkPhase() = 0;
    virtual void RequestFullRepaint() = 0;
    // A row's text as the painter shows it, masked runs hidden.
    virtual std::string MaskedText(const std::string& text, const std::string& cntl) = 0;

protected:
    ~TerminalPicture() = default;
};

// The keyboard's modes the edit operations end or keep around their work.
class KeyboardModes {
public:
    virtual int ExtendCharState() const = 0;
    virtual void TurnOffExtendCharMode() = 0;
    virtual bool InsertMode() const = 0;
    virtual void SetInsertMode(bool on) = 0;

protected:
    ~KeyboardModes() = default;
};

// The keyboard's Delete and Insert keys, through which a cut removes text.
class EditingKeys {
public:
    virtual void ExecDeleteKey(int Shift) = 0;
    virtual void ExecInsertKey(int Shift) = 0;

protected:
    ~EditingKeys() = default;
};

// The function keys' format and transmit modes, and the unprotected fields
// a format-mode copy takes.
class FormatFields {
public:
    virtual int XmitMode() const = 0;
    virtual bool FormatMode() const = 0;
    virtual int FormFindNextField(int StartCol, int Row, int& FieldLen) = 0;

protected:
    ~FormatFields() = default;
};

// The host's character set, and the dialog outcome the find dialog leaves.
using HostCharacters = ::mv::CharacterSetChoice;

using DialogOutcome = ::mv::DialogCancel;

// The link a paste sends its lines over.
class HostLink {
public:
    virtual bool RemoteMode() const = 0;
    virtual void xmitchar(const std::string& Text, bool AllowAutoLF) = 0;
    virtual bool LocalEchoRule() const = 0;

protected:
    ~HostLink() = default;
};

// Text that is interpreted as if the host had sent it.
using LocalText = ::mv::LocalText;

// The receive poll, which interprets the text appended so far.
class ReceivePoll {
public:
    virtual void PollingCommBuffer() = 0;

protected:
    ~ReceivePoll() = default;
};

// The host's DC1 handshake that paces an online paste.
class HostHandshake {
public:
    virtual bool DC1Received() const = 0;
    virtual void MarkHostBusy() = 0;
    virtual void MarkHostReady() = 0;

protected:
    ~HostHandshake() = default;
};

// The program folder (the word lookup's table lives there).
class ProgramFolders {
public:
    virtual const std::string& ProgramFolder() const = 0;

protected:
    ~ProgramFolders() = default;
};

// A form drawn in the terminal window, which takes the mouse over its
// objects first (X, Y in pixels of the terminal window).
class FormPointer {
public:
    virtual bool MouseDown(float X, float Y) = 0;
    virtual void MouseMove(float X, float Y) = 0;
    virtual bool MouseUp(float X, float Y) = 0;
    virtual bool DoubleClickTaken(float X, float Y) = 0;

protected:
    ~FormPointer() = default;
};

} // namespace edit_needs

} // namespace mv
