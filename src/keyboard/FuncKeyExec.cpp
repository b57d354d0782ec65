// What every function key does: F1 to F12 from the keyboard, the on-screen
// keys (pressed look, hit area, the queue while a user key waits for the
// host) and the Terminal menu's F9 to F12 entries.

#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "shell/WindowPorts.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "edit/Edit.h"
#include "host/HostStream.h"
#include "output/Output.h"
#include "shell/Shell.h"

namespace mv {

namespace {

void Bell(HostStream& host)
{
    if (host.BellEnabled()) host.MVBell();
}

} // namespace

// Index counts from 0, so F1 is 0. The order of the tests matters: F9 to F12 come first and ignore
// FuncPath, then record mode blocks the rest, then user keys are sent, and what remains goes to
// the action table of the set.
void FunctionKeys::ExecFuncKey(int FuncPath, int Index, int Shift)
{
    if (Index < 0 || Index > 11) return;
    // Alt+F4 closes the program from any key set; if the close is refused the
    // key goes on as f4.
    if (Shift == 4 && Index == 3) links_.shell->ExitTerminal_Click();
    const bool record = links_.record->RecordModeState() != 0;

    // Changes the captions to set n but leaves the row hidden if it was hidden; showRow also makes
    // it visible.
    auto showSet = [this](int n) {
        curFuncPath_ = n;
        SetFunctionKeys(curFuncPath_);
    };
    auto showRow = [this](int n) {
        curFuncPath_ = n;
        SetFunctionKeys(curFuncPath_);
        funcKeysVisible_ = true;
        FuncKeyVisibility();
    };

    if (Index >= 8) {
        switch (Index) {
        case 8:
            if (record) Bell(*links_.host);
            else links_.keyboard->ExtendCharKey();
            return;
        case 9:
        case 10:
            // The enabled flags are read from set 0, whichever set is on show, and a disabled key
            // does nothing, without a bell.
            if (!funcKeyEnabled_[0][static_cast<size_t>(Index)]) return;
            if (record) Bell(*links_.host);
            else showRow(Index == 9 ? UserKeySet : 0);
            return;
        default:
            if (record) {
                Bell(*links_.host);
                return;
            }
            if (links_.keyboard->InsertMode()) links_.keyboard->SetInsertStatus();
            // A form drawn in the terminal window takes it for its focused button.
            if (!links_.formEnterKey()) ExecEnterKey();
            return;
        }
    }

    if (record) {
        // Only the record-mode key acts; f2 of the sets without a record
        // column stays silent.
        if (Index == 1) {
            // In set 2 this key ends record mode. The same key starts it in the switch further
            // down, which is reached just when record mode is off.
            if (FuncPath == 2) links_.record->TurnOffRecordMode();
            else if (FuncPath == 0 || FuncPath == 1 || FuncPath == 3 || FuncPath == UserKeySet) Bell(*links_.host);
            return;
        }
        Bell(*links_.host);
        return;
    }

    if (FuncPath == UserKeySet && Index < 8) {
        const size_t k = static_cast<size_t>(Index);
        // With Shift at 1 the key sends ESC and a letter from 'p' for index 0 to 'w' for index 7,
        // in place of its defined string. The text is a local copy, so a change to the key's
        // definition during the send does not affect it.
        const std::string text = Shift == 1 ? std::string(1, ctl::ESC) + static_cast<char>('p' + Index) : UserKeyString[k];
        // Sending one user key can lead to another being executed before the first returns. At the
        // depth limit the key is dropped with a bell.
        if (userKeyDepth_ >= MaxUserKeyDepth) {
            Bell(*links_.host);
            return;
        }
        const bool outerRunning = userKeyRunning_;
        ++userKeyDepth_;
        FuncKeyXmit(text, userKeyAttr_[k]);
        --userKeyDepth_;
        // A nested key gives the running flag back to the key around it. The outermost one comes
        // back to depth 0 and leaves the flag as FuncKeyXmit set it.
        if (userKeyDepth_ > 0) userKeyRunning_ = outerRunning;
        return;
    }

    auto toggleDest = [&](int bit) { links_.record->ToggleRecordDestination(bit); };
    auto log = [&](int type) {
        Output& o = *links_.record;
        // One key serves three cases: start when logging is off, stop when its own type is
        // running, change over when the other is. With type 1 running, f4 of set 2 calls log(2)
        // and switches to type 2.
        if (o.LogState() == 0) o.TurnOnLogging(type);
        else if (o.LogState() == type) o.TurnOffLogging(type);
        else o.SwitchLogType(type);
    };

    switch (FuncPath) {
    case 0:
        switch (Index) {
        case 0: showSet(1); break;
        case 1:
            links_.edit->ToggleTabPanel();
            break;
        case 3: showSet(3); break;
        case 4:
            funcKeysVisible_ = false;
            FuncKeyVisibility();
            break;
        default: break;
        }
        break;
    case 1:
        switch (Index) {
        case 0: showSet(2); break;
        case 1: toggleDest(2); UpdateToPrinterKey(); break;
        case 2: toggleDest(1); UpdateToDisplayKey(); break;
        case 3: toggleDest(4); UpdateToFileKey(); break;
        default: break;
        }
        break;
    case 2:
        switch (Index) {
        case 0: showSet(1); break;
        case 1: links_.record->TurnOnRecordMode(); break;
        case 2: log(1); break;
        case 3: log(2); break;
        default: break;
        }
        break;
    case 3:
        switch (Index) {
        case 0:
            // The modes are separate bits, 1, 2 and 4, and each key flips its own. From 5, this
            // key gives 4 and the caption loses its asterisk.
            xmitMode_ ^= 1;
            SetCaption(2, 3, 0, (xmitMode_ & 1) ? " Modify*" : " Modify");
            break;
        case 1: xmitMode_ ^= 2; UpdateModifyAllKey(); break;
        case 2: xmitMode_ ^= 4; UpdateBlockModeKey(); break;
        case 3: links_.line->SetRemoteMode(!links_.line->RemoteMode()); UpdateRemoteModeKey(); break;
        case 5: {
            DisplayMemory& m = *links_.mem;
            // The lock is flipped first, so both branches work from the new state. With StrapA on,
            // the matching escape sequence is transmitted; otherwise the lock is applied here.
            m.SetMemoryLock(!m.MemoryLock());
            if (links_.keyboard->StrapA()) {
                links_.keyboard->XmitFunction(std::string(1, ctl::ESC) + (m.MemoryLock() ? "l" : "m"));
            } else {
                m.MemLock(m.MemoryLock() ? "on" : "off");
                links_.view->FocusTerminal();
            }
            break;
        }
        case 6:
            displayFunctions_ = !displayFunctions_;
            // With StrapA on, switching on transmits the sequence and does not update the caption
            // here. Switching off updates it directly in either case.
            if (links_.keyboard->StrapA() && displayFunctions_) links_.keyboard->XmitFunction(std::string(1, ctl::ESC) + "Y");
            else UpdateDisplayFuncKey();
            break;
        case 7: links_.line->SetAutoLF(!links_.line->AutoLF()); UpdateAutoLFKey(); break;
        default: break;
        }
        break;
    default: break;  // the configuration set and the empty sets have no actions
    }
}

// ---------------------------------------------------------------- on-screen

bool FunctionKeys::InKeyHitArea(int i, int X, int Y) const
{
    if (i < 0 || i > 11) return false;
    const Rendering& r = *links_.view;
    // The area is the standard key's, stretched with the key as drawn.
    const ControlRect& b = r.ControlButton()[static_cast<size_t>(i)];
    // The drawn size is turned from pixels into twips, the unit of the fixed sizes; a key with no
    // size yet counts as standard.
    const long long w = b.Width > 0 ? static_cast<long long>(b.Width) * r.TwipsPerPixelX() : KeyHitWidth;
    const long long h = b.Height > 0 ? static_cast<long long>(b.Height) * r.TwipsPerPixelY() : KeyHitHeight;
    const int ymax = (i == 1 || i == 8 || i == 10) ? KeyHitHeightShort : KeyHitHeight;
    // X / w <= 900 / 900 and Y / h <= ymax / 500, in whole numbers.
    return X >= 0 && Y >= 0 && static_cast<long long>(X) * KeyHitWidth <= KeyHitWidth * w
        && static_cast<long long>(Y) * KeyHitHeight <= static_cast<long long>(ymax) * h;
}

// A press just changes the look; the action waits for the release. A pending extended-character
// entry is ended first, except by key 8, which handles that entry itself.
void FunctionKeys::ControlButton_MouseDown(int i, int X, int Y)
{
    if (i < 0 || i > 11) return;
    if (i != 8 && links_.keyboard->ExtendCharState() > 0) links_.keyboard->TurnOffExtendCharMode();
    // While the tab panel is open, key 1 alone responds.
    if (links_.edit->TabPanelVisible() && i != 1) return;
    if (InKeyHitArea(i, X, Y)) buttonBevel_[static_cast<size_t>(i)] = 1;
    else if (i != 1 && links_.keyboard->KeyboardLocked()) Bell(*links_.host);
}

void FunctionKeys::ControlButton_MouseUp(int i, int Shift, int X, int Y)
{
    if (i < 0 || i > 11) return;
    if (!(links_.edit->TabPanelVisible() && i != 1)) {
        // The key comes up even when the mouse is released outside it, and the action is then not
        // carried out. Sliding off a key thus cancels it.
        buttonBevel_[static_cast<size_t>(i)] = 2;
        if (InKeyHitArea(i, X, Y)) {
            if (i < 8 && curFuncPath_ == UserKeySet && userKeyWaiting_) {
                // There is room for one waiting key: the first is held in pendingFuncKey_ and a
                // further one gets the bell. F9 to F12 do not wait.
                if (pendingFuncKey_ == -1) pendingFuncKey_ = i;
                else Bell(*links_.host);
            } else {
                ExecFuncKey(curFuncPath_, i, Shift);
            }
        } else if (i != 1 && links_.keyboard->KeyboardLocked()) {
            Bell(*links_.host);
        }
    }
    // The tab panel's close button has no control of its own here: the
    // terminal picture keeps the focus.
    if (!links_.edit->TabPanelVisible()) links_.view->FocusTerminal();
}

// A press on the caption counts as a press on the key below it. With the tab panel open, keys
// other than 1 get no further than ending a pending entry.
void FunctionKeys::CntlLabel_MouseDown(int i, int X, int Y)
{
    if (i < 0 || i > 11) return;
    if (i != 8 && links_.keyboard->ExtendCharState() > 0) links_.keyboard->TurnOffExtendCharMode();
    if (!links_.edit->TabPanelVisible() || i == 1) ControlButton_MouseDown(i, X, Y);
}

void FunctionKeys::CntlLabel_MouseUp(int i, int Shift, int X, int Y)
{
    if (i < 0 || i > 11) return;
    if (!links_.edit->TabPanelVisible() || i == 1) {
        ControlButton_MouseUp(i, Shift, X, Y);
        return;
    }
    // With the tab panel open, the release runs no key; it gives the focus back to the terminal
    // and clears the mark to ignore the next click.
    links_.view->FocusTerminal();
    links_.edit->ClearIgnoreNextClick();
}

// A pending entry is ended before the lock is checked, so this happens even on a locked keyboard.
// Set 0 is passed as a filler, since indexes from 8 on act the same in each set.
void FunctionKeys::ExecFuncKeyMenu(int Index)
{
    if (Index < 8 || Index > 11) return;
    if (Index != 8 && links_.keyboard->ExtendCharState() > 0) links_.keyboard->TurnOffExtendCharMode();
    if (links_.keyboard->KeyboardLocked()) return;
    ExecFuncKey(0, Index, 0);
}

void FunctionKeys::SetDefnFuncKeysEnabled(bool enabled)
{
    Shell& s = *links_.shell;
    // The shell gets the new state before the window is told that its menus changed, so a rebuild
    // at that moment finds the new value.
    s.SetDefnFuncKeysEnabled(enabled);
    s.Window().MenusChanged();
}

} // namespace mv
