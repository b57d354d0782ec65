#pragma once
// Keyboard and local editing: key handling, cursor and editing procedures, insert mode.
//
// The cursor and editing procedures serve both the keys and the host's
// cursor and editing sequences; the host passes CalledByComp true.

#include "comm/CommNeeds.h"
#include "display/DisplayNeeds.h"
#include "edit/EditNeeds.h"
#include "forms_inline/FormsInlineNeeds.h"
#include "host/EscSequence.h"
#include "host/HostNeeds.h"
#include "keyboard/KeyInput.h"
#include "keyboard/KeyboardNeeds.h"
#include "output/OutputNeeds.h"
#include "settings/SettingsNeeds.h"
#include "shell/ShellNeeds.h"

#include <array>
#include <functional>
#include <string>

namespace mv {

class Platform;

class Keyboard {
public:
    // The main window's load puts this subsystem's working state to its
    // start values (its own fields only; see the table in MainWindowLoad.cpp).
    void ResetWorkingState();
    // The soft reset of this subsystem's own state (see the table in
    // MainWindowLoad.cpp).
    void SoftReset();
    // This subsystem's part of the saved terminal configuration.
    struct TermConfig {
        bool StrapA = false;
    };
    TermConfig TakeTermConfig() const { return {strapA_}; }
    void RestoreTermConfig(const TermConfig& c) { strapA_ = c.StrapA; }
    explicit Keyboard(Platform& platform) : platform_(platform) {}
    // The collaborators, handed over once every subsystem exists.
    using Links = keyboard_needs::Links;
    void Connect(const Links& links);

    // ---- Fields shared with the receive path ----------------------------------
    // Extended-character entry: 0 none, 1 armed, above 0 active; the pending character (-1 none).
    int ExtendCharState() const { return extendCharState_; }
    int ExtendCharCode() const { return extendCharCode_; }
    // Ends a pending extended-character entry.
    void TurnOffExtendCharMode();
    // The text insertion placed an accepted extended character: an entry
    // that goes on (state 2) is armed again, one that ends (state 3) is off.
    void ExtendCharPlaced()
    {
        if (extendCharState_ != 2 && extendCharState_ != 3) return;
        extendCharState_ = extendCharState_ == 2 ? 1 : 0;
        extendCharCode_ = -1;
    }
    bool DisplayRunning() const { return displayRunning_; }  // false while the user has paused the display
    // The pause button holds the display (and the sound of a form drawn in
    // the terminal window).
    bool PauseActive() const { return !displayRunning_; }
    // Strap A: editing and cursor keys send their codes to the host (the
    // host's strap sequence sets it).
    bool StrapA() const { return strapA_; }
    void SetStrapA(bool on) { strapA_ = on; }
    // The host's key remapping (ESC %f), by key code.
    const std::array<std::string, 257>& KeyRemap() const { return keyRemap_; }
    // Every main-window load forgets the host's remapping.
    void ClearKeyRemap()
    {
        for (std::string& k : keyRemap_) k.clear();
    }
    // Builds the extended-character cycles for Language and HostCharacterSet.
    void InitExtendChar();

    // ---- Terminal modes the keyboard owns ------------------------------------
    // Insert-character mode and the keyboard lock. Only these operations
    // change them (text insertion, the edit commands and the host's sequences
    // switch insert mode off and back through SetInsertMode); the status bar's
    // panels (Rendering's InsertStatus() and KeyBoardStatus()) only show
    // them when the window is painted.
    bool InsertMode() const { return insertMode_; }
    void SetInsertMode(bool on) { insertMode_ = on; }
    bool KeyboardLocked() const { return keyboardLocked_; }
    void SetKeyboardLocked(bool locked) { keyboardLocked_ = locked; }

    // ---- Arrow and page keys -------------------------------------------------
    // Shift: 1 Shift, 2 Ctrl, 4 Alt. CalledByComp: the host asked for the move.
    void ExecDownArrow(int Shift, bool CalledByComp);
    void ExecUpArrow(int Shift, bool CalledByComp);
    void ExecLeftArrow(int Shift, bool CalledByComp);
    void ExecRightArrow(int Shift, bool CalledByComp);
    void ExecPageUp(int Shift);
    void ExecPageDown(int Shift);

    // ---- Delete, insert line and insert mode ------------------------------------
    void ExecDeleteKey(int Shift);   // 0 character, 2 line
    void ExecInsertKey(int Shift);   // 2 inserts a line
    void SetInsertStatus();          // toggles insert-character mode

    // ---- Home, end and tab -------------------------------------------------------
    void ExecHomeKey(int Shift);
    void ExecEndKey(int Shift);
    void ExecTabKey(int Shift);      // 0 tab, 1 back tab
    // The Edit menu's "&Home": the home action, painted at once.
    void HomeCursor_Click();

    // ---- Host key remapping (ESC %f) ------------------------------------------------
    // From the parsed sequence; 0 done, -1 waiting for the string, -2 refused.
    int EscRemapKB(const EscSequence& seq);

    // ---- Key dispatch of the main window (KeyDispatch.cpp) -----------------------
    // One key press as the window reports it: key-down, then (when the key
    // yields a character) the character steps. Returns true when the key-down
    // consumed the key (false leaves it to the window system's default).
    bool KeyPressed(const KeyInput& key);
    // One key release.
    void KeyReleased(const KeyInput& key);
    // The handlers, by the window's three events: KeyCode and KeyAscii are
    // consumed by setting them to 0.
    void Form_KeyDown(int& KeyCode, int Shift);
    void Form_KeyPress(int& KeyAscii);
    void Form_KeyUp(int& KeyCode, int Shift);
    void TerminalWindow_KeyDown(int& KeyCode, int Shift);
    void TerminalWindow_KeyPress(int& KeyAscii);
    int LastKeyAscii() const { return lastKeyAscii_; }  // character left by the last character step
    // The key-down consumed a key whose character step is to be skipped.
    bool SwallowNextKeyPress() const { return swallowNextKeyPress_; }

    // ---- Editing-key transmission and host remapping (XmitFunction.cpp) ---------
    // Sends an editing key's sequence, or runs it through the local
    // interpreter in block, modify and local modes.
    void XmitFunction(const std::string& OrigBuffer);

    // ---- Typed characters (TypedChars.cpp) ------------------------------------
    // The one entry for a typed character: transmitted, echoed or shown.
    void DisplayInputChar(int& KeyAscii);

    // ---- Extended national characters (ExtendChar.cpp) ------------------------
    const std::array<int, 257>& ExtendCharTable() const { return extendCharTable_; }  // next variant by code, 0 = none
    int ExtendKeyLabelColor() const { return extendKeyLabelColor_; }  // the F9 captions' colour outside an entry
    // The F9 key: arms, accepts (state 2) or ends the entry.
    void ExtendCharKey();
    // The step run for a typed character while the entry is on: returns the
    // pending code P (-1 none, 0 not set) and may consume KeyAscii (0).
    int ExtendCharStep(int& KeyAscii);
    void EndExtendEntry();            // state 0, code -1, F9 captions back to their colour

    // ---- Pause and subsystem break (Pause.cpp) ---------------------------------
    void StopStartButton_Click();
    void SubsysBreak_Click();

    // ---- Control-character and line-drawing menus (ControlCharMenus.cpp) -------
    void ProcessCntlChar_Click();
    void XmitCntlChar_Click();
    void LineDrawingOn_Click();
    void LineDrawingOff_Click();
    bool ProcessCntlCharChecked() const { return processCntlCharChecked_; }  // check mark of "Process Control Characters Locally"
    bool XmitCntlCharChecked() const { return xmitCntlCharChecked_; }  // check mark of the transmit item (shown without its shortcut)

private:
    // The two control-character menu items: the setting, the status bar and
    // the check marks follow transmitted.
    void SetControlCharsTransmitted(bool transmitted);
    void RingBell();  // the bell, when the host's bell is on
    // The key-down's steps (KeyDispatch.cpp): the key, its shift state and
    // whether the keyboard was locked, with the checks the steps share.
    struct KeyDownSteps {
        Keyboard& kb;
        int& KeyCode;
        int Shift;
        bool locked;
        bool L();   // locked: the key is dropped
        bool X() const;  // an extend-character entry is under way
        bool X0();  // ends an extend-character entry
        bool P();   // the tab panel is shown: the key is dropped
        bool C();   // the key is used up
        bool U() const;  // the user keys menu is shown
        bool R();   // record mode: a bell, the key is dropped
        bool B() const;  // a cursor-key action is running
        bool CURB();  // C, then U, R or B: the key is used up, and dropped when one holds
        void bell();
        void clearSelection();
        void repaint();
        void local(const std::function<void()>& exec, bool selectionStep);
        void runFunctionKey(int path, int index);
    };
    bool SendRemappedKey(int& KeyCode);
    bool InlineFormArrow(int& KeyCode);
    bool CursorKeyDown(KeyDownSteps& k);
    bool NamedKeyDown(KeyDownSteps& k);
    void FunctionKeyDown(KeyDownSteps& k);
    void OtherKeyDown(KeyDownSteps& k);
    friend struct KeyboardTestAccess;
    bool insertMode_ = false;
    bool keyboardLocked_ = false;
    int extendCharState_ = 0;
    int extendCharCode_ = -1;
    bool displayRunning_ = true;
    bool strapA_ = false;
    bool arrowKeyRepeat_ = false;  // an Up or Down arrow key is being held
    bool cursorKeyBusy_ = false;   // a cursor-key action of the key handler is running
    double lastHomeKeyTime_ = -1e9;  // monotonic time of the end of the last ExecHomeKey
    bool keyPressBusy_ = false;    // the character-key handler is processing a key (its repeat guard)
    std::array<std::string, 257> keyRemap_;
    int keyShiftState_ = 0;        // modifier state of the last key-down
    bool enterFromKeypad_ = false; // the Return/Enter being handled came from the numeric keypad
    int repeatKeyAscii_ = 0;       // character counted by the nested-press limit
    int repeatKeyCount_ = 0;
    int lastKeyAscii_ = 0;
    bool swallowNextKeyPress_ = false;
    bool enterKeyBusy_ = false;
    int funcKeyDepth_ = 0;         // function-key actions started by the key-down and not finished
    bool keyDownBusy_ = false;
    std::array<int, 257> extendCharTable_{};
    int extendKeyLabelColor_ = 0;
    bool processCntlCharChecked_ = true;
    bool xmitCntlCharChecked_ = false;
    Platform& platform_;
    Links links_;  // the collaborators, as Connect hands them over
    void ModifyLineXmit();            // the modify-mode line at a typed CR
    void KeyLogLine(char letter);     // one escape-log line for an editing key
    void FocusTerminalWindow();       // TerminalWindow gets the keyboard focus
    void CursorRowRule();            // CursorPastEnd = SetNewCurRow()
    void FullRepaintMark();
    // byHost: the host's roll, which moves display memory without the bar.
    void DownScroll(int amount, bool byHost);
    void UpScrollLocked(int amount);
    // Memory lock: scrolls the unlocked rows (dir -1 back, 1 on) and puts the
    // cursor at the left margin of the first unlocked line.
    void ScrollLockedRows(int dir, int rows);
    // Scrolls the window left to column col when it starts right of it.
    void KeepColumnInView(int col);
};

} // namespace mv
