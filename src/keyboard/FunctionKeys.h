#pragma once
// Function keys, block mode and format mode.
//
// Holds the handshake straps and transfer modes, the user-key tables and the
// key captions, and decides how every reply to the host is handshaked
// (GetDataRequestType). Enter and the block read build their transmissions
// from display memory (BlockTransfer.cpp, BlockEncoding.cpp) and read the
// format-mode fields (FormatFields.cpp).

#include "comm/CommNeeds.h"
#include "display/DisplayNeeds.h"
#include "edit/EditNeeds.h"
#include "forms_inline/FormsInlineNeeds.h"
#include "host/EscSequence.h"
#include "host/HostNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include "output/OutputNeeds.h"
#include "settings/SettingsNeeds.h"
#include "shell/ShellNeeds.h"
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv {

class Settings;

class FunctionKeys {
public:
    // The main window's load puts this subsystem's working state to its
    // start values (its own fields only; see the table in MainWindowLoad.cpp).
    void ResetWorkingState();
    // The load's defaults of this subsystem's own state.
    void LoadDefaults();
    // The load's key row: no key waiting, the system set; shown.
    void ResetKeyPath();
    void ShowKeyRow();
    // This subsystem's straps in the saved terminal configuration.
    struct TermConfig {
        bool StrapH = false, StrapG = false, XmitCursorAddress = false;
    };
    TermConfig TakeTermConfig() const { return {strapH_, strapG_, xmitCursorAddress_}; }
    void RestoreTermConfig(const TermConfig& c);
    // The soft reset of this subsystem's own state (see the table in
    // MainWindowLoad.cpp).
    void SoftReset();
    // The user key tables are kept with the settings and worked on in place.
    explicit FunctionKeys(Settings& keyTables);
    // The collaborators, handed over once every subsystem exists.
    using Links = keyboard_needs::Links;
    void Connect(const Links& links);
    FunctionKeys(const FunctionKeys&) = delete;
    FunctionKeys& operator=(const FunctionKeys&) = delete;

    static constexpr int KeySets = 9;
    static constexpr int KeysPerSet = 13;
    static constexpr int UserKeySet = 5;

    // ---- Handshake straps and transfer modes ------------------------------
    bool StrapG() const { return strapG_; }  // DC1/DC2 handshake strap G
    bool StrapH() const { return strapH_; }  // DC1/DC2 handshake strap H
    // Strap D: True = block transfers by line, False = by page. It holds the
    // inverse of the value the host sends (ESC &s 0D sets it True).
    bool StrapD() const { return strapD_; }
    bool LineTransferMode() const { return strapD_; }  // the same strap under its block-transfer name
    int XmitMode() const { return xmitMode_; }  // bits: 1 line modify (one-shot), 2 modify all, 4 block mode
    // Block transfers start with the absolute cursor address.
    bool XmitCursorAddress() const { return xmitCursorAddress_; }
    // The host's strap and configuration sequences set these.
    void SetStrapG(bool on) { strapG_ = on; }
    void SetStrapH(bool on) { strapH_ = on; }
    void SetLineTransferMode(bool byLine) { strapD_ = byLine; }
    void SetXmitCursorAddress(bool on) { xmitCursorAddress_ = on; }
    bool FormatMode() const { return formatMode_; }  // text goes only into unprotected fields
    bool DisplayFunctions() const { return displayFunctions_; }  // display-functions mode
    const std::string& BlockTerminator() const { return blockTerminator_; }  // RS
    const std::string& FieldSeparator() const { return fieldSeparator_; }    // RS
    // The host's mode sequences switch the modes through these (each shows
    // the change on its mode key or the status line).
    void SetBlockMode(bool on);
    void SetModifyAll(bool on);
    void SetFormatMode(bool on);
    void SetDisplayFunctions(bool on);

    // ---- User keys and captions -------------------------------------------
    // The user-key strings and attributes and the caption tables are the
    // ones the settings file stores (Settings), reached here by name.
    using CaptionTable = std::array<std::array<std::string, KeysPerSet>, KeySets>;
    const std::array<std::string, 8>& UserKeyString;  // f1..f8 of the user key set (set below)
    const std::array<int, 8>& UserKeyAttr() const { return userKeyAttr_; }  // 0 Normal, 1 Local, 2 Transmit
    // Top caption lines, key set 0..8 by key 0..12.
    const CaptionTable& FuncKeyLabel1() const { return funcKeyLabel1_; }
    const CaptionTable& FuncKeyLabel2() const { return funcKeyLabel2_; }  // bottom caption lines
    const std::array<std::array<bool, KeysPerSet>, KeySets>& FuncKeyEnabled() const { return funcKeyEnabled_; }
    // The caption labels of the key row (what the shown key set displays).
    const std::array<std::string, KeysPerSet>& CntlLabel1() const { return cntlLabel1_; }
    const std::array<std::string, KeysPerSet>& CntlLabel2() const { return cntlLabel2_; }
    // Key set shown: 0 system, 1 device control, 2 device modes, 3 modes,
    // 4 configuration, 5 user keys.
    int CurFuncPath() const { return curFuncPath_; }
    bool FuncKeysVisible() const { return funcKeysVisible_; }
    // A function key waiting for the host's DC1/DC2, -1 none.
    int PendingFuncKey() const { return pendingFuncKey_; }
    // Function key n waits for the host's DC1/DC2 (the keyboard is locked meanwhile).
    void HoldFuncKeyForHost(int n) { pendingFuncKey_ = n; }
    // The host is ready: the function key that waited for it runs now.
    void RunPendingFuncKey();
    // The host's user-key definition: key k's (0 to 7) attribute and string.
    void SetUserKeyAttr(int k, int attribute) { userKeyAttr_[static_cast<std::size_t>(k)] = attribute; }
    void SetUserKeyString(int k, std::string text) { userKeyString_[static_cast<std::size_t>(k)] = std::move(text); }
    // The definition dialog's result for key k: its captions (stored, shown
    // when the key set is shown next), attribute and string.
    void StoreUserKey(int k, std::string label1, std::string label2, int attribute, std::string text)
    {
        const auto i = static_cast<std::size_t>(k);
        funcKeyLabel1_[UserKeySet][i] = std::move(label1);
        funcKeyLabel2_[UserKeySet][i] = std::move(label2);
        userKeyAttr_[i] = attribute;
        userKeyString_[i] = std::move(text);
    }
    // The host's definition with the string cleared: key k sends nothing.
    void ClearUserKeyString(int k) { userKeyString_[static_cast<std::size_t>(k)].clear(); }
    bool UserKeyWaiting() const { return userKeyWaiting_; }  // a Transmit user key waits for the host
    bool UserKeyAwaitingHost() const { return userKeyWaiting_; }
    // The host answered (its DC1 or text arrived): a Transmit user key waits no more.
    void HostAnswered() { userKeyWaiting_ = false; }
    // The host's user-keys menu shown or taken away.
    void SetUserKeysMenu(bool shown) { userKeysMenu_ = shown; }
    // A Transmit key's text whose local echo waits for the DC1.
    const std::string& UserKeyEchoText() const { return userKeyEchoText_; }
    const std::string& PendingEchoText() const { return userKeyEchoText_; }
    // The DC1 came: the waiting echo text is handed over and forgotten.
    std::string TakePendingEchoText() { return std::exchange(userKeyEchoText_, std::string()); }
    bool UserKeyRunning() const { return userKeyRunning_; }  // a Normal or Local user key is being executed
    bool UserKeyXmitActive() const { return userKeyRunning_; }  // the keyboard's name for it
    // User keys running inside user keys (a key whose text makes the host
    // interpreter run a user key); refused with the bell past MaxUserKeyDepth.
    static constexpr int MaxUserKeyDepth = 8;
    int UserKeyDepth() const { return userKeyDepth_; }
    // Key-label display state, 0 at every main-window load.
    int FuncKeyLabelState() const { return funcKeyLabelState_; }
    // The key row takes the colours of the chosen keyboard layout
    // (FunctionKeyLayout) from the desktop's button face, 3-D light and text
    // colours (kept by the Shell); the label texts all take the text colour.
    void SetFuncKeyColor();
    // Re-reads the desktop colours when the button face changed and recolours
    // the row; true when it did.
    bool CheckSystemColors();
    // The background colour of each on-screen key (colour value, red low).
    const std::array<int, 12>& ButtonBackColor() const { return buttonBackColor_; }
    // Each key's bevel: 2 at rest (raised), 1 while pressed.
    const std::array<int, 12>& ButtonBevel() const { return buttonBevel_; }
    // EnableFlag 1 enables, 2 disables, 0 re-applies the key's state (and is
    // replaced by the action taken); the labels of a shown key are greyed.
    void EnableFuncKey(int FuncPath, int Index, int& EnableFlag);

    // ---- On-screen keys and menu entries -------------------------------------
    // Standard key size for the hit area, in twips; the area scales with the key.
    static constexpr int KeyHitWidth = 900;
    static constexpr int KeyHitHeight = 500;
    static constexpr int KeyHitHeightShort = 300;  // f2, F9 and F11
    // X, Y in twips from the key's top left corner.
    bool InKeyHitArea(int i, int X, int Y) const;
    void ControlButton_MouseDown(int i, int X, int Y);
    void ControlButton_MouseUp(int i, int Shift, int X, int Y);
    // The caption labels (line 1 or 2) pass their own coordinates on.
    void CntlLabel_MouseDown(int i, int X, int Y);
    void CntlLabel_MouseUp(int i, int Shift, int X, int Y);
    // The Terminal menu's F9 to F12 entries (Index 8 to 11).
    void ExecFuncKeyMenu(int Index);
    // The user-key definition command (ESC &j S/R disable and enable it).
    void SetDefnFuncKeysEnabled(bool enabled);
    bool UserKeysMenu() const { return userKeysMenu_; }  // the host's user-keys menu is shown
    // The menu's selected row, 0..23: the host's cursor moves it, the user
    // key reports step it on.
    int UserKeysMenuRow() const { return userKeysMenuRow_; }
    void MoveUserKeysMenuRow(int row) { userKeysMenuRow_ = std::clamp(row, 0, 23); }
    void UserKeysMenuRowUp() { userKeysMenuRow_ = userKeysMenuRow_ <= 0 ? 23 : userKeysMenuRow_ - 1; }
    void UserKeysMenuRowDown() { userKeysMenuRow_ = userKeysMenuRow_ >= 23 ? 0 : userKeysMenuRow_ + 1; }

    // ---- The handshake decision -------------------------------------------
    // RequestType: the reply kind (written back with the result); datatype:
    // the handshake class 1..5. Returns 0 (send now), -|kind| (send DC2 now,
    // then wait for DC1) or +|kind| (wait for the DC1).
    int GetDataRequestType(int& RequestType, int datatype);

    // ---- Builders and execution --------------------------------------------
    std::string BuildAbsAddr();      // ESC &a ccc c rrr R
    // The cursor row from column StartLoc, ended by CR (RS CR when the row is
    // not that long or the cursor is past the newest row; CR alone when
    // empty). TerminatorCol: -1 or the row's RS position (1-based), set only
    // when the row has text from StartLoc on.
    std::string BuildBlockLine(int StartLoc, int& TerminatorCol);
    // The first transmittable field from the cursor in row Index, searching
    // on through memory; its text then RS (when the row holds one) and CR.
    // Outputs: TerminatorCol, TerminatorRow (the field's row) and EndCol
    // (its last column), -1 when none.
    std::string BuildBlockOneField(int Index, int& TerminatorCol, int& TerminatorRow, int& EndCol);
    // Memory as lines from the top (flag not 0) or the cursor row, then RS.
    std::string BuildBlockPage(int StartLocFlag);
    // All transmittable fields from the top (flag not 0) or the cursor,
    // separated by US, then RS.
    std::string BuildBlockPageField(int StartLocFlag);
    void ExecEscd();                 // the block read's report into BlockBuffer
    // The one-shot line-modify bit ends with its caption.
    void EndLineModify();
    void BuildBlockEnter1();         // format and block mode
    void BuildBlockEnter2();         // format mode
    void BuildBlockEnter3();         // block mode
    void BuildBlockEnter4();         // character mode, remote: sends the line itself
    void ExecEnterKey();
    // Shows or hides the on-screen key row to match FuncKeysVisible (the
    // row's controls live in the WindowView), hiding the message panel when the
    // row comes back.
    void FuncKeyVisibility();
    void ExecFuncKey(int FuncPath, int Index, int Shift);
    void FuncKeyXmit(const std::string& FuncKeyCmd, int FuncKeyAttribute);
    std::string UserKeyReport(int k) const;
    std::string BuildUserKeyLine();
    std::string BuildUserKeyPage();
    void InitFunctionKeys();
    // ESC &f ... P/R/S (Enter-key definition) and ESC &j (label control),
    // from the parsed sequence (its payload: what followed it so far):
    // 0 done, -1 waiting (EscBytesPending set), -2 refused.
    int EscDefineEnterKey(const EscSequence& seq);
    // The Enter-key definition: 0 done, -1 waiting for More more
    // characters, -2 refused (nothing changed).
    int DefineEnterKey(const EscSequence& seq, int& More);
    int EscFuncKeyCntl(const EscSequence& seq);
    // ESC &j: BytesPending = payload bytes still missing on -1.
    int FuncKeyCntl(const EscSequence& seq, int& BytesPending);
    // Shows key set Path on f1-f8 and set 0 on F9-F12 (CurFuncPath unchanged).
    void SetFunctionKeys(int Path);
    // Makes key set Path the current one and shows it.
    void ShowKeySet(int Path)
    {
        curFuncPath_ = Path;
        SetFunctionKeys(curFuncPath_);
    }
    // The saved configuration's key set put back as the current one; its
    // captions of f1-f8 are taken into the key row with TakeKeySetCaptions.
    void SetKeyPath(int Path) { curFuncPath_ = Path; }
    void TakeKeySetCaptions();
    // The key row hidden (the terminal window shows a form in its place).
    void HideKeyRow()
    {
        funcKeysVisible_ = false;
        FuncKeyVisibility();
    }

    // ---- Mode and device key captions ---------------------------------------
    void UpdateAutoLFKey();
    void UpdateBlockModeKey();
    void UpdateModifyAllKey();
    void UpdateRemoteModeKey();
    void UpdateToDisplayKey();
    void UpdateToPrinterKey();
    void UpdateToFileKey();
    void UpdateDisplayFuncKey();
    void FormUpdateStatus();

    // ---- Format-mode fields --------------------------------------------------
    // Columns are 0-based, rows ring rows. "Transmittable" fields are the runs
    // "[" and "{", "unprotected" ones "[" only. A search that finds nothing
    // answers -1.
    // The field holding TempCurcol (reported from that column on), else the
    // next transmittable (Xmit) or unprotected (A) field; TempCurcol may move
    // to the start of the run holding it.
    int FormFindCurXmitField(int& TempCurcol, int FormRow, int& FieldWidth);
    int FormFindAField(int& TempCurcol, int FormRow, int& FieldWidth);
    // The field holding the column, no fallback.
    int FormGetCurrentField(int TempCurcol, int FormRow, int& FieldWidth);
    // Start of the first field beginning at or after StartCol (FieldLen = its
    // length; an open run reaches MaxDisplayWidth).
    int FormFindNextXmitField(int StartCol, int Row, int& FieldLen);
    int FormFindNextField(int StartCol, int Row, int& FieldLen);
    // Start of the last unprotected field beginning before the column.
    int FormFindPrevField(int FormCurCol, int FormRow, int& FieldWidth);
    // Columns of the unprotected field from the column to its end.
    int FormGetFieldWidth(int FormCurCol, int FormRow);
    // Blanks the unprotected field from the column; true when done.
    bool FormClearField(int& FormRow, int& FormCurCol);
    // Blanks the row's unprotected fields from the column on.
    bool FormClearLine(int Row, int Col);
    // Clears the unprotected fields from the cursor to the newest row.
    void FormClearDisplay();
    // Cursor to the first unprotected field in the window.
    void FormCursorFirstField();
    // Scrolls so that ring row Row, columns StartCol..EndCol, are visible
    // (setting TopRow and CurRow); true when the window moved.
    bool FormDisplayField(int Row, int StartCol, int EndCol);
    // Sets a caption line (1 top, 2 bottom) and shows it at once when that
    // key set is on the key row.
    void SetCaption(int line, int path, int key, const std::string& text);

    // Calls of key procedures whose full form comes with the function-key
    // subsystem, as "Name(args)", in order (what tests and tools can inspect).
    const std::vector<std::string>& PendingCalls() const { return pendingCalls_; }

private:
    friend struct FunctionKeysTestAccess;
    // The reply is the field at the cursor (RS and CR after it when its row
    // holds one); the cursor goes to the RS, or else to the field's last
    // column plus pastEnd.
    void ReplyCursorField(int pastEnd);
    bool strapG_ = false;
    bool strapH_ = false;
    bool strapD_ = true;
    int xmitMode_ = 0;
    bool xmitCursorAddress_ = false;
    bool formatMode_ = false;
    bool displayFunctions_ = false;
    std::string blockTerminator_ = std::string(1, '\x1e');
    std::string fieldSeparator_ = std::string(1, '\x1e');
    std::array<int, 8>& userKeyAttr_;
    CaptionTable& funcKeyLabel1_;
    CaptionTable& funcKeyLabel2_;
    std::array<std::array<bool, KeysPerSet>, KeySets> funcKeyEnabled_{};
    std::array<std::string, KeysPerSet> cntlLabel1_;
    std::array<std::string, KeysPerSet> cntlLabel2_;
    int curFuncPath_ = 0;
    bool funcKeysVisible_ = true;
    int pendingFuncKey_ = -1;
    bool userKeyWaiting_ = false;
    std::string userKeyEchoText_;
    bool userKeyRunning_ = false;
    int userKeyDepth_ = 0;
    int funcKeyLabelState_ = 0;
    std::array<int, 12> buttonBackColor_{};
    std::array<int, 12> buttonBevel_{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    bool userKeysMenu_ = false;
    std::vector<std::string> pendingCalls_;
    int userKeysMenuRow_ = 0;
    Links links_;  // the collaborators, as Connect hands them over
    std::array<std::string, 8>& userKeyString_;
};

} // namespace mv
