#pragma once
// Settings files and terminal preferences: the settings file of labelled
// lines, its reader, the default-file pointer, the group and key rewrite and
// the configuration snapshot.
//
// Files are bytes: one byte per character, CR LF line ends. Every rewrite
// goes to a temporary file beside its target and is renamed over it, so a
// failure never leaves the user without a settings file.

#include "comm/CommNeeds.h"
#include "display/DisplayNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include "edit/Edit.h"
#include "edit/EditNeeds.h"
#include "forms_inline/FormsInlineNeeds.h"
#include "host/HostNeeds.h"
#include "host/HostStream.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "output/OutputNeeds.h"
#include "settings/SettingsNeeds.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv {

class DisplayMemory;
struct TermSetupChoices;
struct TermSetupResult;

class Settings {
public:
    // The main window's load puts this subsystem's working state to its
    // start values (its own fields only; see the table in MainWindowLoad.cpp).
    void ResetWorkingState();
    // The soft reset's cursor: a running insert mode ends (each shape swaps,
    // as when the keyboard ends it) and a hidden cursor takes its saved shape.
    void SoftResetCursorShape(bool insertModeOn);
    // The load's steps on the settings it does not read from the file: the
    // settings file's name, and the main window's place (twips) and state.
    void SetSettingsFileName(std::string name) { settingsFileName_ = std::move(name); }
    void SetWindowPlace(double left, double top)
    {
        leftPosition_ = left;
        topPosition_ = top;
    }
    void SetWindowMaximized(bool maximized) { windowMaximized_ = maximized; }
    Settings();
    // What the settings use of the other subsystems, handed over once they
    // are all made. The configuration snapshot keeps the host's, the
    // keyboard's, the function keys' and the tab stops' own parts, whose
    // types those classes declare: it holds them by their classes. Display
    // memory's width and margins are read as its fields.
    struct Links {
        Comm* connection = nullptr;
        DisplayMemory* mem = nullptr;
        ProgramFiles* folders = nullptr;
        ErrorReports* errors = nullptr;
        Shell* mainWindow = nullptr;
        Keyboard* keyboard = nullptr;
        FunctionKeys* fkeys = nullptr;
        Rendering* screen = nullptr;
        FormsInline* inlineForms = nullptr;
        settings_needs::FormResize* formResize = nullptr;
        HostStream* hostConfig = nullptr;
        Edit* tabConfig = nullptr;
    };
    // The settings file's name starts as the program folder's default file.
    void Connect(const Links& links);

    // ---- Key table -------------------------------------------------------
    static constexpr int SettingsKeyCount = 84;
    // Key texts at 1 to 84 ("Baud Rate = " ...); 0 and 85 to 100 stay empty.
    const std::array<std::string, 101>& SettingsKeys() const { return settingsKeys_; }

    // ---- Terminal preferences ---------------------------------------------
    // (MaxDisplayWidth and the margins live in display memory.)
    int KeyboardEnterKey() const { return keyboardEnterKey_; }    // 0 Return, 1 Enter
    int NumpadEnterKey() const { return numpadEnterKey_; }        // 0 Return, 1 Enter, 2 Tab
    bool SmartReturnMode() const { return smartReturnMode_; }
    bool CapsLockMode() const { return capsLockMode_; }
    int CursorStyle() const { return cursorStyle_; }              // 1 underline, 2 block
    int FunctionKeyLayout() const { return functionKeyLayout_; }  // 0 Standard, 1 Natural, 2 Natural Elite
    const std::string& Language() const { return language_; }
    const std::string& HostCharacterSet() const { return hostCharacterSet_; }  // exactly "Roman8" converts
    // The host's configuration and Enter-key sequences change these: the
    // caps-lock mode, what each Enter key sends and the smart Return mode.
    // The terminal preferences dialog stores them too.
    void SetCapsLockMode(bool on) { capsLockMode_ = on; }
    void SetKeyboardEnterKey(int meaning) { keyboardEnterKey_ = meaning; }
    void SetNumpadEnterKey(int meaning) { numpadEnterKey_ = meaning; }
    void SetSmartReturnMode(bool on) { smartReturnMode_ = on; }
    // An Enter-key meaning the dialog cannot show becomes Return.
    void RepairEnterKeys()
    {
        if (keyboardEnterKey_ != 0 && keyboardEnterKey_ != 1) keyboardEnterKey_ = 0;
        if (numpadEnterKey_ < 0 || numpadEnterKey_ > 2) numpadEnterKey_ = 0;
    }
    // The preferences dialog's other choices. The cursor style is the shape
    // a confirmed dialog then sets (SetCursorShape).
    void SetCursorStyle(int style) { cursorStyle_ = style; }
    void SetFunctionKeyLayout(int layout) { functionKeyLayout_ = layout; }
    void SetLanguage(std::string language) { language_ = std::move(language); }
    void SetHostCharacterSet(std::string set) { hostCharacterSet_ = std::move(set); }

    // The shared cancel flag of the modal dialogs. Each dialog returns its
    // result to its opener; the flag stays because a running print job polls
    // it between lines: a dialog's Cancel (the print status panel's too)
    // stops the job. Openers and print jobs clear it as they start.
    bool DialogCancelled() const { return dialogCancelled_; }
    void ClearDialogCancelled() { dialogCancelled_ = false; }
    void MarkDialogCancelled() { dialogCancelled_ = true; }

    // ---- Settings held here until their owning subsystem keeps them -------
    int FontIndex() const { return fontIndex_; }            // terminal font size 0 to 3 (rendering)
    int SavedFontIndex() const { return savedFontIndex_; }  // font size before a narrow screen lowered it (rendering)
    // Written here (defaults, the file, the configuration snapshot); the
    // renderer and the host's font commands change them through these:
    void SetFontIndex(int fi) { fontIndex_ = fi; }          // the size in use
    void KeepFontIndex() { savedFontIndex_ = fontIndex_; }  // the size in use is the one to keep
    void LowerFontIndex(int fi)                             // a narrow screen lowers it, the old one kept
    {
        savedFontIndex_ = fontIndex_;
        fontIndex_ = fi;
    }
    void RestoreFontIndex() { fontIndex_ = savedFontIndex_; }
    void SetFontIndices(int inUse, int kept)  // a saved layout's sizes put back
    {
        fontIndex_ = inUse;
        savedFontIndex_ = kept;
    }
    int ColorIndex() const { return colorIndex_; }      // colour scheme 0 to 12 (rendering)
    int InverseVideo() const { return inverseVideo_; }  // -1 whole-screen inverse video, 0 normal (rendering)
    // The host's colour sequences choose a scheme (normal or inverse) or
    // switch inverse video alone.
    void SetColorScheme(int index, bool inverse)
    {
        colorIndex_ = index;
        SetInverseVideo(inverse);
    }
    void SetInverseVideo(bool on) { inverseVideo_ = on ? -1 : 0; }
    // The "&Invert Color" command: inverse video on when it is off, else off.
    void ToggleInverseVideo() { SetInverseVideo(inverseVideo_ == 0); }
    // A saved layout's scheme and inverse-video value put back as kept.
    void RestoreColorScheme(int index, int inverseVideo)
    {
        colorIndex_ = index;
        inverseVideo_ = inverseVideo;
    }
    // The colour button: the next scheme, or the one before, round from 12
    // to 0 and back.
    void NextColorScheme()
    {
        if (++colorIndex_ > 12) colorIndex_ = 0;
    }
    void PreviousColorScheme()
    {
        if (--colorIndex_ < 0) colorIndex_ = 12;
    }
    int CursorShape() const { return cursorShape_; }            // drawn shape: 0 none, 1 underline, 2 block (rendering)
    int SavedCursorShape() const { return savedCursorShape_; }  // shape when shown again (rendering)
    // The host's cursor commands and insert mode change the shapes through
    // these: the kept shape shown again; a shape set and kept; the cursor
    // hidden (its shape kept); underline and block swapped as insert mode
    // switches.
    void ShowCursorShape() { cursorShape_ = savedCursorShape_; }
    void SetCursorShape(int shape) { cursorShape_ = savedCursorShape_ = shape; }
    void HideCursorShape()
    {
        if (cursorShape_ != 0) savedCursorShape_ = cursorShape_;
        cursorShape_ = 0;
    }
    void SwapCursorShape()
    {
        if (cursorShape_ == 1) cursorShape_ = savedCursorShape_ = 2;
        else if (cursorShape_ == 2) cursorShape_ = savedCursorShape_ = 1;
        else if (cursorShape_ == 0) savedCursorShape_ = savedCursorShape_ == 1 ? 2 : 1;
    }
    // The shape drawn for now, the kept one left alone (a form drawn in the
    // terminal window sets its own).
    void SetDrawnCursorShape(int shape) { cursorShape_ = shape; }
    int PrintFontHeight() const { return printFontHeight_; }  // printer font size in points (printing)
    void SetPrintFontHeight(int points) { printFontHeight_ = points; }
    double LeftPosition() const { return leftPosition_; }  // window position in twips, -999 = none stored (main window)
    double TopPosition() const { return topPosition_; }
    bool WindowMaximized() const { return windowMaximized_; }  // (main window)
    // Control keys transmitted (True) or processed locally (keyboard).
    bool ControlCodeFlag() const { return controlCodeFlag_; }
    void SetControlCodesTransmitted(bool on) { controlCodeFlag_ = on; }

    // User-key tables (function keys): captions of 9 key sets of 13 keys,
    // and the strings and attributes of the user keys f1 to f8 (key set 5).
    // The function keys work on these tables in place (see the friend below).
    static constexpr int kKeySets = 9;
    static constexpr int kKeysPerSet = 13;
    static constexpr int kUserKeys = 8;
    using CaptionTable = std::array<std::array<std::string, kKeysPerSet>, kKeySets>;
    const CaptionTable& FuncKeyLabel1() const { return funcKeyLabel1_; }
    const CaptionTable& FuncKeyLabel2() const { return funcKeyLabel2_; }
    const std::array<std::string, kUserKeys>& UserKeyString() const { return userKeyString_; }
    const std::array<int, kUserKeys>& UserKeyAttr() const { return userKeyAttr_; }  // 0 Normal, 1 Local, 2 Transmit

    // ---- Files ------------------------------------------------------------
    // Full path of the current settings file.
    const std::string& SettingsFileName() const { return settingsFileName_; }

    // The defaults that start-up gives every setting before the file is read
    // (the connection settings, the terminal preferences and the settings
    // held here). The user keys are left alone: their defaults come from the
    // function-key set-up.
    void SetDefaults();

    // Writes the whole settings file for the current settings. 0, or the
    // error number of the first failed file operation; the old file is then
    // left as it was.
    int CreateSettingsFile(const std::string& FileName);

    // Loads a settings file into the settings variables. 0 when read (also
    // when the file cannot be opened: nothing changes then), -1 when nothing
    // stands from byte 501 on, else the error number of a failed read (no
    // setting changed). Start-up writes the defaults back only after 0 or -1.
    int ReadSettingsFile(const std::string& FileName);

    // The pointer file config/default.mvx. GetDefaultFile gives the file it
    // names; without a usable pointer, the default file, with the pointer
    // made anew (a failure to write it is reported).
    std::string GetDefaultFile();
    int MakeDefaultFile();
    // The connection the settings file that the pointer names stores (over
    // the defaults), read the way ReadSettingsFile reads it, and nothing
    // more: no folder or pointer made, nothing reported, no setting changed.
    // Start-up begins the connection with it before the file is loaded.
    ConnectionSettings StoredConnection() const;
    int UpdateDefaultFile(const std::string& FileName);

    // File menu. The file-choosing dialog is shown by the window; these take
    // the chosen path, or nothing when the dialog was cancelled.
    void SaveFile_Click();
    void OpenFile_Click(const std::optional<std::string>& chosenPath);
    void SaveFileAs_Click(const std::optional<std::string>& chosenPath);

    // Rewrites the current settings file with the running values of one
    // group ("NewCommConfig", "NewFuncKeyConfig", "NewTerminalPref",
    // "NewPrintConfig", any letter case) and/or of one key (1 to 84); every
    // other key keeps the value the file held. Silent on every failure.
    // While rewrites are held the keys' values are noted as they stand now
    // and written when the hold ends.
    void UpdateNewSetting(const std::string& UpdateSet, int UpdateIndex);
    // Holds the rewrites while it lives: the outermost one's end rewrites
    // the file once, with every key noted meanwhile, and leaves it as the
    // rewrites one by one would have. The receive pass holds them, so a
    // burst of the host's changes (ESC %x, ESC &f ...) writes the file once,
    // after its last item.
    class HeldWrites {
    public:
        explicit HeldWrites(Settings& settings) : settings_(settings) { ++settings_.writeHolds_; }
        ~HeldWrites()
        {
            if (--settings_.writeHolds_ > 0) return;
            try {
                settings_.WriteNotedKeys();
            } catch (...) {
                // A rewrite that fails is silent, as every rewrite is.
            }
        }
        HeldWrites(const HeldWrites&) = delete;
        HeldWrites& operator=(const HeldWrites&) = delete;

    private:
        Settings& settings_;
    };
    // How often UpdateNewSetting has rewritten a settings file.
    int KeyRewrites() const { return keyRewrites_; }

    // Configuration snapshot (SaveFlag not 0) and restore (SaveFlag 0).
    void SaveTermConfig(int SaveFlag);
    // A snapshot waits to be restored.
    bool TermConfigSaved() const { return termConfigSaved_; }

    // ---- Paths --------------------------------------------------------------
    std::string ProgramFolder() const;
    std::string ConfigFolder() const;
    std::string PointerFilePath() const;          // <program folder>/config/default.mvx
    std::string DefaultSettingsFilePath() const;  // <program folder>/config/default.mvd

    // ---- Text helpers shared by the writer, reader and rewriter -------------
    // A leading decimal number (blanks skipped; sign, digits, point,
    // exponent); 0 when the text does not begin with a number.
    static double ReadNumber(std::string_view text);
    // Rounds to the nearest integer, halves to the even one; nothing when the
    // result lies outside the signed 32-bit range.
    static std::optional<int> RoundToLong(double value);
    // A window position as written in the file: at most 7 significant
    // digits, no zero before the point ("-999", "1234.5", ".25").
    static std::string FormatSingle(double value);
    // The value of user key k (0 to 7): attribute letter, two 8-character
    // captions, the key string with control characters as \ddd.
    std::string UserKeySetting(int k) const;
    // The value text each key is written with, from the running settings
    // (nothing for keys that are never written: 10, 12, 30).
    std::optional<std::string> KeyValueText(int index) const;
    // The 490-byte header naming FileName.
    static std::string BuildHeader(const std::string& FileName);
    // The lines after the last key line.
    static std::string BuildClosing();
    // The order in which keys are written.
    static const std::vector<int>& WriteOrder();

    // What was reported (procedure, error number, detail), newest last.
    struct ReportedError {
        std::string procedure;
        int number;
        std::string detail;
    };
    const std::vector<ReportedError>& ReportedErrors() const { return reportedErrors_; }

private:
    friend struct SettingsTestAccess;  // test fixtures that arrange a state directly
    // The function keys are handed the user-key tables when they are made
    // and keep them up to date in place: the host's definitions, the
    // definition dialog and the key sets' captions.
    friend class FunctionKeys;
    // The preferences dialog's values (TermSetupValues.h) reach the width,
    // the screen and the keyboard through the settings' links.
    friend TermSetupChoices LoadTermSetup(Settings& s);
    friend TermSetupChoices ShownTermSetup(const Settings& s);
    friend TermSetupResult TermSetupOK(Settings& s, const TermSetupChoices& choices);
    friend void ApplyTermSetup(Settings& s, const TermSetupResult& result);

    Links links_;
    bool dialogCancelled_ = false;

    std::array<std::string, 101> settingsKeys_;

    int keyboardEnterKey_ = 0;
    int numpadEnterKey_ = 0;
    bool smartReturnMode_ = true;
    bool capsLockMode_ = false;
    int cursorStyle_ = 1;
    int functionKeyLayout_ = 0;
    std::string language_ = "English";
    std::string hostCharacterSet_ = "Roman8";

    int fontIndex_ = 1;
    int savedFontIndex_ = 1;
    int colorIndex_ = 9;
    int inverseVideo_ = 0;
    int cursorShape_ = 1;
    int savedCursorShape_ = 1;
    int printFontHeight_ = 10;
    double leftPosition_ = -999;
    double topPosition_ = -999;
    bool windowMaximized_ = false;
    bool controlCodeFlag_ = false;

    CaptionTable funcKeyLabel1_;
    CaptionTable funcKeyLabel2_;
    std::array<std::string, kUserKeys> userKeyString_;
    std::array<int, kUserKeys> userKeyAttr_{};

    std::string settingsFileName_;
    // The keys UpdateNewSetting noted while rewrites are held, with their
    // values then, and the file they go to.
    using KeyValueSet = std::array<std::optional<std::string>, SettingsKeyCount + 1>;
    int writeHolds_ = 0;
    bool keysNoted_ = false;
    std::string notedFile_;
    KeyValueSet notedKeys_;
    int keyRewrites_ = 0;
    void WriteNotedKeys();
    // The file's key lines with the given keys' values in place of theirs.
    void RewriteKeys(const std::string& fileName, const KeyValueSet& values);
    bool termConfigSaved_ = false;
    std::vector<ReportedError> reportedErrors_;

    struct TermConfigSnapshot {
        int CurFuncPath = 0;
        bool WindowMaximized = false;
        int MaxDisplayWidth = 80;
        int VisibleCols = 80, ScreenRows = 24;
        double TopPosition = -999, LeftPosition = -999;
        int FontIndex = 1, SavedFontIndex = 1;
        int ColorIndex = 9, InverseVideo = 0;
        int CursorShape = 1;
        bool InsertStatusVisible = false;
        bool EchoMode = false;
        bool CapsLockMode = false;
        int LeftMargin = 0, RightMargin = 79;
        std::array<std::string, kUserKeys> Label1, Label2, String;
        std::array<int, kUserKeys> Attr{};
        int KeyboardEnterKey = 0, NumpadEnterKey = 0;
        // The parts the other subsystems take and restore themselves.
        HostStream::TermConfig host;
        Keyboard::TermConfig keyboard;
        FunctionKeys::TermConfig fkeys;
        Edit::TermConfig edit;
    };
    TermConfigSnapshot snapshot_;

    void ReportError(const std::string& procedure, int number, const std::string& detail);
    std::string DefaultFileWithNewPointer();
    bool PointedSettingsFile(std::string& path) const;
    void EndExtendedCharacterEntry();
    void FocusTerminalWindow();
    void OpenChosenFile(const std::string& chosenPath);
    void SaveAsChosenFile(const std::string& chosenPath);
    void MakeProgramFolders() const;
    void AssignReadValue(int index, const std::string& value);
    void DecodeUserKey(int k, const std::string& value);

public:
    // Writes bytes to a temporary file beside path and renames it over path
    // (the settings file's step, which a printed PDF file takes too): a
    // write that fails leaves the file as it was. 0, or the error number.
    static int WriteFileReplacing(const std::string& path, const std::string& bytes);
    // 0 when a settings file may be written under path: nothing of that name
    // exists, or a regular file its owner may write that reads as a settings
    // file (IsSettingsText). Else the error number: 75 for anything else
    // (a folder, a device, another file), 70 for a file without its owner's
    // write permission, which holds even for the superuser.
    static int SettingsTargetError(const std::string& path);
    // Whether a file's bytes read as a settings file: empty, or every line
    // is blank, a star line, one of the two title lines, the file-name line
    // after them, or a line "key = value" whose key is a name of letters,
    // digits, blanks and hyphens beginning with a letter; and there is at
    // least one key line or title. Line ends are CR LF or LF; a last line
    // without its line end (a write that broke off) is not judged; a UTF-8
    // byte-order mark at the start is passed over.
    static bool IsSettingsText(std::string_view bytes);
    // The longest value the reader takes; a longer one is cut to this length.
    static constexpr size_t MaxValueLength = 1024;
    // Reads the text from byte 501 the way the reader takes it: 0, or -1 when
    // nothing stands there, or an error number. The bytes are counted as the
    // program writes the file: a UTF-8 byte-order mark at the start is passed
    // over and a line feed without a carriage return before it reads as CR LF.
    static int ReadKeyText(const std::string& path, std::string& text);
};

} // namespace mv
