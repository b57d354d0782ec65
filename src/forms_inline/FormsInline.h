#pragma once
// Forms drawn in the terminal window (inactive unless its mode flag is set).
// The objects, the script reader, the sound devices and the resource fetch
// live behind this class; nothing in the running program switches it on.

#include "display/DisplayNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include "display/TerminalLayout.h"
#include "forms_inline/FormsInlineNeeds.h"
#include "forms_inline/InlineGates.h"
#include "forms_inline/InlineLog.h"
#include "forms_inline/InlineOverlay.h"
#include "forms_inline/InlineReplies.h"
#include "forms_inline/InlineValues.h"
#include "host/HostNeeds.h"
#include "settings/SettingsNeeds.h"

#include <memory>
#include <optional>
#include <string>

namespace mv {

class DisplayMemory;
class InlineObjects;
class InlineScript;
class SoundPort;
class ResourceFetch;
class InlineTerminal;

class FormsInline {
public:
    FormsInline();
    ~FormsInline();
    FormsInline(const FormsInline&) = delete;
    FormsInline& operator=(const FormsInline&) = delete;

    // What the mode uses of the rest of the program, handed over once
    // everything is made. Display memory's ring size, display width and
    // lock are still read as its fields.
    struct Links {
        ProgramFiles* files = nullptr;
        ErrorReports* errors = nullptr;
        Shell* menu = nullptr;
        Rendering* render = nullptr;
        DisplayMemory* mem = nullptr;
        Keyboard* keys = nullptr;
        FunctionKeys* fkeys = nullptr;
        Settings* cursorShape = nullptr;
        Edit* selection = nullptr;
        FormCapture* download = nullptr;
        ReplyGate* replies = nullptr;
        Comm* link = nullptr;
        inline_needs::TraceLog* trace = nullptr;
    };
    void Connect(const Links& links);
    // The terminal window's side of the values a script changes (/TERM,
    // /TEXTFONTCOLOR).
    void SetTerminalView(std::unique_ptr<InlineTerminal> view);

    // Where the terminal's keys, mouse and size changes meet the form.
    InlineGates& Gates() { return gates_; }

    bool InTerminalFormsMode() const { return inTerminalFormsMode_; }  // never switched on in the running system
    int InTerminalFormLayout() const { return inTerminalFormLayout_; } // 0 wallpaper, 1 form layout

    InlineObjects& Objects() { return *objects_; }
    const InlineObjects& Objects() const { return *objects_; }
    InlineScript& Script() { return *script_; }
    // The sound devices (Qt Multimedia unless a test puts the recording
    // twin in) and the resource fetch the script uses.
    void SetSoundPort(std::unique_ptr<SoundPort> port);
    void SetResourceFetch(std::unique_ptr<ResourceFetch> fetch);

    // Reads the cache folder's form.txt into the terminal's back picture and
    // the objects; returns 0 at once while the mode is off or without a script.
    int buildbackform();
    // The design height of the form the last run drew; 0 before a /BACKGROUND.
    int FormHeight() const;
    // The pause button held (true) or let go of the display: while the mode
    // is on the sound devices pause with it, and what it paused plays on.
    void PauseButtonChanged(bool paused);
    // Stops and closes both sound devices (the main window's unload).
    void CloseSoundDevices();

    // Empties the in-window form objects.
    void InitPlexaObjects();
    // A rebuild of the terminal's pictures asked for while the script's run
    // waits: put off until the wait has ended (true), when the form is built
    // anew with its values kept. False when no run waits.
    bool RebuildAfterWait();
    // The main window's load: the mode off and the objects emptied.
    void ResetForLoad();
    // Leaves the in-terminal forms mode (called only while it is on).
    void ExitPlexaMode();

    // ---- Replies, focus, values and overlay keys (InlineReplies.cpp,
    // InlineFocus.cpp, InlineValues.cpp, InlineKeys.cpp) ----------------------
    bool ButtonFocusActive() const { return buttonFocusActive_; }  // the focused button takes Enter (from the load on)
    bool ButtonPressShown() const { return buttonPressShown_; }    // the focused button is drawn pressed
    // The record of ObjectList position ObjectIndex, sent when the host is
    // ready, else appended to the forms reply waiting for its DC1. Nothing
    // while the mode is off; an empty record is not queued.
    void XmitOneValue(int ObjectIndex);
    // Every entry box in one block, sent or held the same way.
    void XmitAllValues();
    // Online only: a click map's record (ClickName not empty) or the action
    // of the focused button.
    void ExecPXEnterKey(const std::string& ClickName, int x1, int y1, int x2, int y2);
    // Transmits text without the Telnet server echoing it.
    void QuietXmitChar(const std::string& textstring);

    // Focus moves by direction word and the scroll that shows the focus.
    void MoveCurFocus(const std::string& word);
    void MoveDisplayForObject();
    int KeyFocusObj() const { return keyFocusObj_; }  // the object last focused by a key
    // A key moved the focus: the object that has it, if any, is the one a
    // key focused last.
    void NoteKeyFocus();

    // ---- The terminal window's keys, mouse and painter (InlinePresses.cpp) --
    // Enter typed in the terminal window: a focused check box is toggled, a
    // radio button chosen and a button's action sent. False (the Enter goes
    // its usual way) while the mode is off or no such object has the focus.
    bool PressFocusedObject();
    // The terminal's Enter action on a focused button: drawn pressed while
    // its action goes out.
    void PressFocusedButton();
    // A click gives ObjectList position pos the focus.
    void FocusObject(int pos);
    // With no object in focus, the object a key focused last takes it back;
    // false when there is none.
    bool RefocusKeyObject();
    // The object under the mouse pointer; true when it changed.
    bool SetMouseObject(int pos);
    // The painter drew the focus and mouse marks of the current objects.
    void MarksDrawn();
    // An overlay control took the keyboard from the terminal window.
    void OverlayTookKeyboard();

    // Values: the edited overlay's value into its object and the text; the
    // values kept across a rebuild; the marks of check boxes and radios.
    void SaveObject(int ObjectIndex);
    void SaveObjValues();
    void RestoreObjValues();
    void DisplayObjValues();
    void DrawCheckValue(int Index);
    void DrawRadioValue(int Index);
    void ChangeCheckValue(int Index);
    void ChangeRadioValue(int Index);
    const InlineSavedValues& Saved() const { return saved_; }
    int SavedFocusObj() const { return savedFocusObj_; }

    // The overlay controls (a recording twin until the view installs its own).
    InlineOverlay& Overlay();
    void SetOverlay(std::unique_ptr<InlineOverlay> overlay);
    // Their keys (Qt::Key codes, Qt modifiers): true when the key was taken;
    // Shift may be cleared for a key left to the control.
    bool CursorBox_KeyDown(int Index, int KeyCode, int& Shift);
    bool CursorDir_KeyDown(int KeyCode, int& Shift);
    bool CursorPick_KeyDown(int KeyCode, int& Shift);
    bool Overlay_KeyPress(int& KeyAscii);  // the three controls alike
    void CursorDir_GotFocus();
    void CursorPick_GotFocus();

    // Entry and exit: the terminal's layout kept while the mode is on.
    const std::optional<TerminalLayout>& Snapshot() const { return snapshot_; }  // none while the mode is off
    void EnterPlexaMode();
    // Builds the form from the script and shows it; takes the snapshot when
    // none exists.
    void ExecPlexaForm();
    void ApplCmd_Click(int Index);

    // The log of the mode (temp/pxdebug.txt), the checker of older scripts
    // that writes into it, and the object dump (temp/pxstats.txt, pxdist1.txt).
    void OpenPXLogFile();
    void ClosePXLogFile();
    void CheckPXSyntax();
    void CalPXDistances();

private:
    friend struct FormsInlineTestAccess;  // test fixtures that switch the mode on directly

    bool inTerminalFormsMode_ = false;
    int inTerminalFormLayout_ = 0;
    bool buttonFocusActive_ = true;
    bool buttonPressShown_ = false;
    int keyFocusObj_ = 0;
    InlineSavedValues saved_;
    int savedFocusObj_ = 0;
    std::optional<TerminalLayout> snapshot_;
    InlineLog log_;

    void TakeTermSnapshot();
    void RestoreTerminalAfterForm();
    void SendOrHoldReply(const std::string& record);
    void WriteFieldText(int row, int col, const std::string& text);
    void DrawMark(int x, int y, bool round, bool on);
    void OverlayMove(const std::string& word, bool tab);
    bool ListOverlayKeyDown(int KeyCode, int& Shift);
    std::unique_ptr<QuietSender::Port> quietPort_;
    std::unique_ptr<QuietSender> quiet_;
    std::unique_ptr<InlineOverlay> overlay_;
    Links links_;  // the collaborators, as Connect hands them over

public:
    // ---- end of replies, focus, values and overlay keys ---------------------

private:
    InlineGates gates_{*this};
    std::unique_ptr<InlineObjects> objects_;
    std::unique_ptr<InlineScript> script_;
    std::unique_ptr<SoundPort> sound_;
    std::unique_ptr<ResourceFetch> fetch_;
    std::unique_ptr<InlineTerminal> term_;

    // A run of the script is under way (a rebuild it causes does not run it again).
    bool building_ = false;
    // The pause button paused the sound devices.
    bool soundPaused_ = false;
    // A rebuild waits for the end of the run's wait.
    bool rebuildDue_ = false;
    void RebuildAfterTheWait();
};

} // namespace mv
