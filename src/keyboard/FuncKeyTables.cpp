// The function-key tables: default captions and user keys, putting a key set
// on the row, greying single keys, and showing or hiding the row.

#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "output/Output.h"

#include <cctype>

namespace mv {

// Fills the caption and user-key tables with their defaults, copies one key set's captions to the
// on-screen row, and keeps the enabled flags, label colours and row visibility in step. The tables
// hold captions for each set, while cntlLabel1_ and cntlLabel2_ hold what the row displays.
// Filling the tables therefore changes nothing on the row until SetFunctionKeys or
// TakeKeySetCaptions copies a set across.
void FunctionKeys::InitFunctionKeys()
{
    for (auto& set : funcKeyEnabled_) set.fill(false);
    funcKeyEnabled_[0][9] = true;
    funcKeyEnabled_[0][10] = true;
    SetFuncKeyColor();

    // Clears f1-f8 of sets 0 to 4, so keys given no caption below stay blank. Keys 8 to 11 are
    // written by SetFunctionKeys, and the user set is filled whole further down.
    for (int s = 0; s <= 4; ++s) {
        for (int k = 0; k < 8; ++k) {
            funcKeyLabel1_[static_cast<size_t>(s)][static_cast<size_t>(k)].clear();
            funcKeyLabel2_[static_cast<size_t>(s)][static_cast<size_t>(k)].clear();
        }
    }
    auto set = [this](int path, int key, const char* top, const char* bottom) {
        funcKeyLabel1_[static_cast<size_t>(path)][static_cast<size_t>(key)] = top;
        funcKeyLabel2_[static_cast<size_t>(path)][static_cast<size_t>(key)] = bottom;
    };
    // Bits 1, 2 and 4 stand for display, printer and file; a star in the caption marks an active
    // destination.
    const int dest = links_.record->RecordDestinations();
    set(0, 0, "Device", "Control");
    set(0, 1, "Margins/", "Tabs/Col");
    set(0, 3, " Modes", "");
    set(0, 4, "  Menu", "  Off");
    set(1, 0, " Device", " Modes");
    set(1, 1, "   To", (dest & 2) ? "Printer*" : "Printer");
    set(1, 2, "   To", (dest & 1) ? "Display*" : "Display");
    set(1, 3, "   To", (dest & 4) ? "  File*" : "  File");
    set(2, 0, "Device", "Control");
    set(2, 1, " Record", "  Mode");
    set(2, 2, "  Log", " Bottom");
    set(2, 3, "  Log", "  Top");
    set(3, 0, "  Line", " Modify");
    set(3, 1, " Modify", "  All");
    set(3, 2, " Block", " Mode");
    set(3, 3, " Remote", links_.line->RemoteMode() ? "  Mode *" : "  Mode");
    set(3, 5, " Memory", "  Lock");
    set(3, 6, "Display", displayFunctions_ ? "Functns*" : "Functns");
    set(3, 7, "  Auto", links_.line->AutoLF() ? "   LF *" : "   LF");
    set(4, 0, " Global", " Config");
    set(4, 2, "DataComm", "Config");
    set(4, 3, " Ext Dev", " Config");
    set(4, 4, "Terminal", " Config");
    for (int k = 0; k < 8; ++k) {
        set(UserKeySet, k, ("   f" + std::to_string(k + 1)).c_str(), "");
        // The default strings run from ESC p for f1 to ESC w for f8, with attribute 2 (Transmit).
        userKeyString_[static_cast<size_t>(k)] = std::string(1, ctl::ESC) + static_cast<char>('p' + k);
        userKeyAttr_[static_cast<size_t>(k)] = 2;
    }
}

// Writes the F9-F12 captions afresh from the literals on each call, because the case change below
// alters them in place and would otherwise carry over from the set shown before. A Path out of
// range leaves the row as it was.
void FunctionKeys::SetFunctionKeys(int Path)
{
    if (Path < 0 || Path >= KeySets) return;
    static const char* const top[] = {"Extended", "  User", " System", " Enter"};
    static const char* const bottom[] = {"  Char", "", "", ""};
    for (int k = 8; k < 12; ++k) {
        funcKeyLabel1_[0][static_cast<size_t>(k)] = top[k - 8];
        funcKeyLabel2_[0][static_cast<size_t>(k)] = bottom[k - 8];
    }

    // The first letter of f1's top caption and the character after it set the
    // case of the system keys' captions: two capitals upper, two small lower.
    const std::string& first = funcKeyLabel1_[static_cast<size_t>(Path)][0];
    // Positions past the end read as a blank, so a short or empty caption needs no length check.
    auto at = [&](size_t p) { return p < first.size() ? static_cast<unsigned char>(first[p]) : ' '; };
    auto isUpper = [](unsigned char c) { return c >= 'A' && c <= 'Z'; };
    auto isLower = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
    for (size_t p = 0; p < 8; ++p) {
        const unsigned char c = at(p);
        if (!isUpper(c) && !isLower(c)) continue;
        const unsigned char next = at(p + 1);
        int conv = 0;
        // "MARGINS" starts with two capitals and turns " Enter" into " ENTER". "Device" mixes
        // cases and "   f1" has a digit after its letter, so both leave the captions as written.
        if (isUpper(c) && isUpper(next)) conv = 1;
        else if (isLower(c) && isLower(next)) conv = 2;
        if (conv != 0) {
            for (int k = 8; k < 12; ++k) {
                for (std::string* s : {&funcKeyLabel1_[0][static_cast<size_t>(k)], &funcKeyLabel2_[0][static_cast<size_t>(k)]})
                    for (char& ch : *s)
                        ch = static_cast<char>(conv == 1 ? std::toupper(static_cast<unsigned char>(ch))
                                                         : std::tolower(static_cast<unsigned char>(ch)));
            }
        }
        // Only the first letter found decides; later ones are not looked at.
        break;
    }

    for (int k = 0; k < 12; ++k) {
        // F9-F12 take their captions from set 0 whichever set is on f1-f8.
        const int src = k < 8 ? Path : 0;
        cntlLabel1_[static_cast<size_t>(k)] = funcKeyLabel1_[static_cast<size_t>(src)][static_cast<size_t>(k)];
        cntlLabel2_[static_cast<size_t>(k)] = funcKeyLabel2_[static_cast<size_t>(src)][static_cast<size_t>(k)];
    }
}

void FunctionKeys::TakeKeySetCaptions()
{
    // The clamp keeps a key set put back by SetKeyPath inside the tables: 12 would read set 8.
    // F9-F12 keep their captions and case here.
    const auto path = static_cast<size_t>(std::clamp(curFuncPath_, 0, KeySets - 1));
    for (size_t i = 0; i < 8; ++i) {
        cntlLabel1_[i] = funcKeyLabel1_[path][i];
        cntlLabel2_[i] = funcKeyLabel2_[path][i];
    }
}

void FunctionKeys::RunPendingFuncKey()
{
    if (pendingFuncKey_ == -1) return;
    const int key = pendingFuncKey_;
    // Cleared before the key runs, so that a key held again during ExecFuncKey is not wiped out
    // afterwards.
    pendingFuncKey_ = -1;
    ExecFuncKey(curFuncPath_, key, 0);
}

void FunctionKeys::EnableFuncKey(int FuncPath, int Index, int& EnableFlag)
{
    if (FuncPath < 0 || FuncPath >= KeySets || Index < 0 || Index >= KeysPerSet) return;
    bool& enabled = funcKeyEnabled_[static_cast<size_t>(FuncPath)][static_cast<size_t>(Index)];
    // A flag of 0 comes back as 1 or 2, telling the caller which state was applied again.
    if (EnableFlag == 0) EnableFlag = enabled ? 1 : 2;
    if (EnableFlag != 1 && EnableFlag != 2) return;
    enabled = EnableFlag == 1;
    // Index 12 has no on-screen key. For a set that is not on the row, only the flag is recorded.
    const bool shown = Index >= 8 ? Index < 12 : FuncPath == curFuncPath_;
    if (!shown) return;
    // Keys 4 to 7 use white or light grey text, the others black or mid grey.
    const bool inner = Index >= 4 && Index <= 7;
    int color;
    if (enabled) color = inner ? 0xFFFFFF : 0x000000;
    else color = inner ? 0xC0C0C0 : 0x808080;
    links_.view->SetKeyLabelColor(Index, color);
}

void FunctionKeys::FuncKeyVisibility()
{
    Rendering& r = *links_.view;
    // Key 0 stands for the whole row, so the buttons are switched only when the state really
    // changes.
    if (r.ControlButton()[0].Visible != funcKeysVisible_)
        r.ShowKeyButtons(funcKeysVisible_);
    if (funcKeysVisible_ && r.TermMsgPanel().Visible) {
        r.SetTermMsgPanelVisible(false);
        r.TerminalWindow_Paint();
    } else if (!funcKeysVisible_) {
        r.TerminalWindow_Paint();
    }
    // Focus moves only while the window is in front, so a host sequence does not pull it from
    // another window.
    if (r.View().IsForeground()) r.FocusTerminal();
}

} // namespace mv
