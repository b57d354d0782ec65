// Least forms of the function-key procedures that the host dialogue calls:
// the key tables' defaults and key execution. The full forms come with the
// function-key subsystem.

#include "keyboard/FunctionKeys.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

namespace mv {

// Fills the tables of the function-key sets and turns a press, given as set, index and shift
// state, into its action. InitFunctionKeys must run before user keys are pressed, because
// ExecFuncKey sends whatever string and attribute the tables hold for them. Presses with no action
// here are kept as text in PendingCalls.
void FunctionKeys::InitFunctionKeys()
{
    // Every label is blanked first, so a key that gets no set() call below, such as index 2 of set
    // 0, shows an empty label.
    for (int s = 0; s < KeySets; ++s) {
        FuncKeyLabel1[static_cast<size_t>(s)].fill(std::string());
        FuncKeyLabel2[static_cast<size_t>(s)].fill(std::string());
    }
    auto set = [this](int path, int key, const char* top, const char* bottom) {
        FuncKeyLabel1[static_cast<size_t>(path)][static_cast<size_t>(key)] = top;
        FuncKeyLabel2[static_cast<size_t>(path)][static_cast<size_t>(key)] = bottom;
    };
    set(0, 0, "Device", "Control");
    set(0, 1, "Margins/", "Tabs/Col");
    set(0, 3, " Modes", "");
    set(0, 4, "  Menu", "  Off");
    set(1, 0, " Device", " Modes");
    set(1, 1, "   To", "Printer");
    set(1, 2, "   To", "Display");
    set(1, 3, "   To", "  File");
    set(2, 0, "Device", "Control");
    set(2, 1, " Record", "  Mode");
    set(2, 2, "  Log", " Bottom");
    set(2, 3, "  Log", "  Top");
    set(3, 0, "  Line", " Modify");
    set(3, 1, " Modify", "  All");
    set(3, 2, " Block", " Mode");
    set(3, 3, " Remote", "  Mode");
    set(3, 5, " Memory", "  Lock");
    set(3, 6, "Display", "Functns");
    set(3, 7, "  Auto", "   LF");
    set(4, 0, " Global", " Config");
    set(4, 2, "DataComm", "Config");
    set(4, 3, " Ext Dev", " Config");
    set(4, 4, "Terminal", " Config");
    for (int k = 0; k < 8; ++k) {
        set(UserKeySet, k, ("   f" + std::to_string(k + 1)).c_str(), "");
        // Key k sends ESC and the letter 'p' + k: f1 sends ESC p and f8 sends ESC w.
        UserKeyString[static_cast<size_t>(k)] = std::string(1, ctl::ESC) + static_cast<char>('p' + k);
        UserKeyAttr[static_cast<size_t>(k)] = 2;
    }
    // Indexes count from F1 = 0, so 9 and 10 are F10 and F11; the key-down code ignores those two
    // keys while their flag in row 0 is false.
    FuncKeyEnabled[0][9] = true;
    FuncKeyEnabled[0][10] = true;
    SetFunctionKeys(CurFuncPath);
}

// The star marks the mode as on; the caption belongs to the "Display / Functns" key, index 6 of
// set 3.
void FunctionKeys::UpdateDisplayFuncKey()
{
    SetCaption(2, 3, 6, DisplayFunctions ? "Functns*" : "Functns");
    app_.host.InEscSequence = false;
}

// The order of tests matters: user keys 0 to 7 are taken first, then 11 and 8, which act the same
// in every set.
void FunctionKeys::ExecFuncKey(int FuncPath, int Index, int Shift)
{
    if (FuncPath == UserKeySet && Index >= 0 && Index <= 7) {
        FuncKeyXmit(UserKeyString[static_cast<size_t>(Index)], UserKeyAttr[static_cast<size_t>(Index)]);
        return;
    }
    if (Index == 11) {
        ExecEnterKey();
        return;
    }
    if (Index == 8) {
        // F9, the extended-character entry, in every key set; not in record mode.
        if (app_.output.RecordModeState == 0) app_.keyboard.ExtendCharKey();
        return;
    }
    if (FuncPath == 0 && Index == 1) {
        // "Margins/Tabs/Col": opens or closes the tab-stop panel; not in record mode.
        if (app_.output.RecordModeState != 0) return;
        Edit& ed = app_.edit;
        ed.TabPanelVisible = !ed.TabPanelVisible;
        if (ed.TabPanelVisible) ed.ShowTabPanel();
        else ed.TabCancel_Click();
        return;
    }
    PendingCalls.push_back("ExecFuncKey(" + std::to_string(FuncPath) + "," + std::to_string(Index) + ","
                           + std::to_string(Shift) + ")");
}

} // namespace mv
