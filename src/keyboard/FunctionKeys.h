#pragma once
// Function keys, block mode and format mode (app.fkeys).
//
// Holds the handshake straps and transfer modes, the user-key tables and the
// key captions, and decides how every reply to the host is handshaked
// (GetDataRequestType). Enter and the block read build their transmissions
// from display memory (BlockTransfer.cpp, BlockEncoding.cpp) and read the
// format-mode fields (FormatFields.cpp).

#include "host/EscSequence.h"
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv {

class App;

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
    TermConfig TakeTermConfig() const { return {StrapH, StrapG, XmitCursorAddress}; }
    void RestoreTermConfig(const TermConfig& c);
    // The soft reset of this subsystem's own state (see the table in
    // MainWindowLoad.cpp).
    void SoftReset();
    explicit FunctionKeys(App& app);
    FunctionKeys(const FunctionKeys&) = delete;
    FunctionKeys& operator=(const FunctionKeys&) = delete;

    static constexpr int KeySets = 9;
    static constexpr int KeysPerSet = 13;
    static constexpr int UserKeySet = 5;

    // ---- Handshake straps and transfer modes ------------------------------
    bool StrapG = false;   // DC1/DC2 handshake strap G
    bool StrapH = false;   // DC1/DC2 handshake strap H
    // Strap D: True = block transfers by line, False = by page. It holds the
    // inverse of the value the host sends (ESC &s 0D sets it True).
    bool StrapD = true;
    bool& LineTransferMode = StrapD;  // the same strap under its block-transfer name
    int XmitMode = 0;                 // bits: 1 line modify (one-shot), 2 modify all, 4 block mode
    bool XmitCursorAddress = false;   // block transfers start with the absolute cursor address
    // The host's strap and configuration sequences set these.
    void SetStrapG(bool on) { StrapG = on; }
    void SetStrapH(bool on) { StrapH = on; }
    void SetLineTransferMode(bool byLine) { StrapD = byLine; }
    void SetXmitCursorAddress(bool on) { XmitCursorAddress = on; }
    bool FormatMode = false;          // text goes only into unprotected fields
    bool DisplayFunctions = false;    // display-functions mode
    std::string BlockTerminator = std::string(1, '\x1e');  // RS
    std::string FieldSeparator = std::string(1, '\x1e');   // RS
    // The host's mode sequences switch the modes through these (each shows
    // the change on its mode key or the status line).
    void SetBlockMode(bool on);
    void SetModifyAll(bool on);
    void SetFormatMode(bool on);
    void SetDisplayFunctions(bool on);

    // ---- User keys and captions -------------------------------------------
    // The user-key strings and attributes and the caption tables are the
    // ones the settings file stores (app.settings), reached here by name.
    using CaptionTable = std::array<std::array<std::string, KeysPerSet>, KeySets>;
    const std::array<std::string, 8>& UserKeyString;  // f1..f8 of the user key set (set below)
    std::array<int, 8>& UserKeyAttr;            // 0 Normal, 1 Local, 2 Transmit
    CaptionTable& FuncKeyLabel1;                // top caption lines, key set 0..8 by key 0..12
    CaptionTable& FuncKeyLabel2;                // bottom caption lines
    std::array<std::array<bool, KeysPerSet>, KeySets> FuncKeyEnabled{};
    // The caption labels of the key row (what the shown key set displays).
    std::array<std::string, KeysPerSet> CntlLabel1;
    std::array<std::string, KeysPerSet> CntlLabel2;
    int CurFuncPath = 0;         // key set shown: 0 system, 1 device control, 2 device modes, 3 modes, 4 configuration, 5 user keys
    bool FuncKeysVisible = true;
    int PendingFuncKey = -1;     // a function key waiting for the host's DC1/DC2, -1 none
    // The host is ready: the function key that waited for it runs now.
    void RunPendingFuncKey();
    // The host's user-key definition: key k's (0 to 7) attribute and string.
    void SetUserKeyAttr(int k, int attribute) { UserKeyAttr[static_cast<std::size_t>(k)] = attribute; }
    void SetUserKeyString(int k, std::string text) { userKeyString_[static_cast<std::size_t>(k)] = std::move(text); }
    // The host's definition with the string cleared: key k sends nothing.
    void ClearUserKeyString(int k) { userKeyString_[static_cast<std::size_t>(k)].clear(); }
    bool UserKeyWaiting = false; // a Transmit user key waits for the host
    bool& UserKeyAwaitingHost = UserKeyWaiting;
    // The host answered (its DC1 or text arrived): a Transmit user key waits no more.
    void HostAnswered() { UserKeyWaiting = false; }
    // The host's user-keys menu shown or taken away.
    void SetUserKeysMenu(bool shown) { UserKeysMenu = shown; }
    std::string UserKeyEchoText; // a Transmit key's text whose local echo waits for the DC1
    std::string& PendingEchoText = UserKeyEchoText;
    bool UserKeyRunning = false; // a Normal or Local user key is being executed
    bool& UserKeyXmitActive = UserKeyRunning;  // the keyboard's name for it
    // User keys running inside user keys (a key whose text makes the host
    // interpreter run a user key); refused with the bell past MaxUserKeyDepth.
    static constexpr int MaxUserKeyDepth = 8;
    int UserKeyDepth = 0;
    int FuncKeyLabelState = 0;   // key-label display state, 0 at every main-window load
    // The key row takes the colours of the chosen keyboard layout
    // (FunctionKeyLayout) from the desktop's button face, 3-D light and text
    // colours (app.shell); the label texts all take the text colour.
    void SetFuncKeyColor();
    // Re-reads the desktop colours when the button face changed and recolours
    // the row; true when it did.
    bool CheckSystemColors();
    // The background colour of each on-screen key (colour value, red low).
    std::array<int, 12> ButtonBackColor{};
    // Each key's bevel: 2 at rest (raised), 1 while pressed.
    std::array<int, 12> ButtonBevel{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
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
    bool UserKeysMenu = false;   // the host's user-keys menu is shown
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
    void BuildBlockEnter1();         // format and block mode
    void BuildBlockEnter2();         // format mode
    void BuildBlockEnter3();         // block mode
    void BuildBlockEnter4();         // character mode, remote: sends the line itself
    void ExecEnterKey();
    // Shows or hides the on-screen key row to match FuncKeysVisible (the
    // row's controls live in app.render), hiding the message panel when the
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
        CurFuncPath = Path;
        SetFunctionKeys(CurFuncPath);
    }
    // The saved configuration's key set put back as the current one; its
    // captions of f1-f8 are taken into the key row with TakeKeySetCaptions.
    void SetKeyPath(int Path) { CurFuncPath = Path; }
    void TakeKeySetCaptions();
    // The key row hidden (the terminal window shows a form in its place).
    void HideKeyRow()
    {
        FuncKeysVisible = false;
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
    std::vector<std::string> PendingCalls;

private:
    int userKeysMenuRow_ = 0;
    App& app_;
    std::array<std::string, 8>& userKeyString_;
};

} // namespace mv
