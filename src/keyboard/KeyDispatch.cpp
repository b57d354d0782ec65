// Key dispatch of the main window: the key-down table, the character steps
// and the key-up steps. The window only translates its key events into
// KeyInput and calls KeyPressed / KeyReleased.

#include "keyboard/Keyboard.h"

#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "host/HostStream.h"
#include "keyboard/FunctionKeys.h"
#include "shell/WindowPorts.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "edit/Edit.h"
#include "forms_inline/FormsInline.h"
#include "output/Output.h"
#include "settings/Settings.h"
#include "shell/Shell.h"

#include <functional>

namespace mv {

// Turns one key event into screen edits, host transmissions or function-key actions. KeyPressed
// runs the key-down steps first and then, if the event carries a character, the character steps; a
// step consumes its input by setting the code or character to 0. Cursor and editing keys act
// locally or, with strapA_ set, go to the host as escape sequences. Busy flags and a depth count
// shared by the handlers stop a key from running inside another. Connect must come first, since
// the handlers use the linked objects without a null test.
void Keyboard::Connect(const Links& links)
{
    links_ = links;
}

namespace {

std::string Esc(char letter) { return std::string(1, ctl::ESC) + letter; }

// Limits which codes are used as an index into keyRemap_, so the table is not read for any other
// key.
bool RemappableKey(int k) { return (k >= vk::PageUp && k <= vk::Down) || k == vk::Insert || k == vk::Delete; }

} // namespace

// The character steps run even when the key-down was consumed. Enter relies on this: Form_KeyDown
// zeroes its code, and character 13 then does the work in Form_KeyPress. The result is true if the
// key-down was consumed or the event had a character.
bool Keyboard::KeyPressed(const KeyInput& key)
{
    int code = key.vk;
    // Character 13 is the same for both Enter keys, so the source is noted here for Form_KeyPress.
    enterFromKeypad_ = key.vk == vk::Enter && key.keypad;
    Form_KeyDown(code, key.shift);
    const bool consumed = code == 0;
    if (!consumed) TerminalWindow_KeyDown(code, key.shift);
    if (key.ch > 0) {
        int ch = key.ch;
        Form_KeyPress(ch);
        if (ch != 0) TerminalWindow_KeyPress(ch);
        return true;
    }
    return consumed;
}

void Keyboard::KeyReleased(const KeyInput& key)
{
    int code = key.vk;
    Form_KeyUp(code, key.shift);
}

void Keyboard::FocusTerminalWindow()
{
    Rendering& rd = *links_.view;
    rd.FocusTerminal();
}

// Writes a trace entry only if the escape log is on and its file is open; otherwise the key goes
// unlogged and is handled as usual.
void Keyboard::KeyLogLine(char letter)
{
    HostStream& h = *links_.host;
    if (!h.EscLogStrap() || !links_.shell->Files().FileNumberOpen(HostStream::EscTraceFileNumber)) return;
    links_.shell->Files().MVFileWrite(std::string(1, static_cast<char>(251)) + letter + " ", HostStream::EscTraceFileNumber);
}

void Keyboard::Form_KeyDown(int& KeyCode, int Shift)
{
    // A key the host remapped sends its string before anything else.
    if (SendRemappedKey(KeyCode)) return;
    keyShiftState_ = Shift;
    // A form drawn in the terminal window moves its focus with the arrows.
    if (InlineFormArrow(KeyCode)) return;
    // Enter is handled at its character; its key-down falls into the last class.
    if (KeyCode == vk::Enter) KeyCode = 0;

    // The lock state is read once here, so a lock set while this key is handled does not change
    // its remaining L() tests.
    KeyDownSteps k{*this, KeyCode, Shift, KeyboardLocked()};
    if (CursorKeyDown(k)) return;
    if (NamedKeyDown(k)) return;
    if (KeyCode >= vk::F1 && KeyCode <= vk::F1 + 7) {
        FunctionKeyDown(k);
        return;
    }
    OtherKeyDown(k);
}

// Sends the string of a key the host remapped; true when the key had one.
bool Keyboard::SendRemappedKey(int& KeyCode)
{
    Comm& comm = *links_.line;
    HostStream& h = *links_.host;
    if (RemappableKey(KeyCode) && !keyRemap_[static_cast<std::size_t>(KeyCode)].empty()) {
        const std::string s = keyRemap_[static_cast<std::size_t>(KeyCode)];
        std::string shown = s;
        // The line feed goes only into the shown copy; the string passed to the host stays as the
        // host defined it.
        if (comm.AutoLF() && s.back() == ctl::CR) shown += ctl::LF;
        if (comm.RemoteMode()) {
            comm.xmitchar(s, true);
            if (comm.LocalEchoRule()) links_.input->AppendLocal(shown);
        } else {
            links_.input->AppendLocal(shown);
        }
        h.PollingCommBuffer();
        KeyCode = 0;
        return true;
    }
    return false;
}

// Moves the focus of a form drawn in the terminal window; true when an arrow did.
bool Keyboard::InlineFormArrow(int& KeyCode)
{
    // Other keys give a null word, so the form callback is asked about arrows only. An arrow the
    // form declines keeps its code and goes on to CursorKeyDown.
    const char* word = KeyCode == vk::Up      ? "up"
                       : KeyCode == vk::Down  ? "down"
                       : KeyCode == vk::Right ? "right"
                       : KeyCode == vk::Left  ? "left"
                                              : nullptr;
    if (word && links_.formArrowKey(word)) {
        KeyCode = 0;
        return true;
    }
    return false;
}

// The steps; each returns true when the key handling stops there.
bool Keyboard::KeyDownSteps::L()
{
    if (!locked) return false;
    KeyCode = 0;
    return true;
}

// Stops a key during extended-character entry but, unlike L and P, leaves KeyCode unchanged.
bool Keyboard::KeyDownSteps::X() const { return kb.extendCharState_ > 0; }

// Ends the entry instead of stopping the key: the result is always false, so handling goes on.
bool Keyboard::KeyDownSteps::X0()
{
    if (kb.extendCharState_ > 0) kb.TurnOffExtendCharMode();
    return false;
}

bool Keyboard::KeyDownSteps::P()
{
    if (!kb.links_.edit->TabPanelVisible()) return false;
    KeyCode = 0;
    return true;
}

// Returns false so that it can stand among the stopping tests without stopping the key itself.
bool Keyboard::KeyDownSteps::C()
{
    KeyCode = 0;
    return false;
}

bool Keyboard::KeyDownSteps::U() const { return kb.links_.fkeys->UserKeysMenu(); }

// Refuses the key with a bell in any record mode other than 0.
bool Keyboard::KeyDownSteps::R()
{
    if (kb.links_.record->RecordModeState() == 0) return false;
    bell();
    KeyCode = 0;
    return true;
}

bool Keyboard::KeyDownSteps::B() const { return kb.cursorKeyBusy_; }

// The code is zeroed before the tests, so the key is used up even when one of them stops it. The
// menu test comes before R(), so no bell rings while the user-keys menu is up.
bool Keyboard::KeyDownSteps::CURB()
{
    C();
    return U() || R() || B();
}

void Keyboard::KeyDownSteps::bell() { kb.RingBell(); }

void Keyboard::RingBell()
{
    HostStream& h = *links_.host;
    if (h.BellEnabled()) h.MVBell();
}

// All rows are marked as changed so that the highlight disappears wherever the selection reached.
void Keyboard::KeyDownSteps::clearSelection()
{
    Edit& ed = *kb.links_.edit;
    if (!ed.SelectActive()) return;
    ed.EndSelection();
    kb.links_.mem->MarkAllRowsChanged();
}

void Keyboard::KeyDownSteps::repaint()
{
    kb.links_.mem->MarkScreenChanged();
    kb.links_.view->ResetBlinkPhase();
    kb.links_.view->RequestRepaint();
}

// The busy flag covers the whole action, so a cursor key handled while exec runs is stopped by
// B(). The repaint comes last, when the screen holds the result.
void Keyboard::KeyDownSteps::local(const std::function<void()>& exec, bool selectionStep)
{
    kb.cursorKeyBusy_ = true;
    if (selectionStep) clearSelection();
    exec();
    kb.cursorKeyBusy_ = false;
    repaint();
}

// Lets only one function key run at a time. The count is tested again before the decrement so that
// it cannot fall below zero if it was reset during the call.
void Keyboard::KeyDownSteps::runFunctionKey(int path, int index)
{
    if (kb.funcKeyDepth_ >= 1) return;
    ++kb.funcKeyDepth_;
    kb.links_.fkeys->ExecFuncKey(path, index, Shift);
    if (kb.funcKeyDepth_ >= 1) --kb.funcKeyDepth_;
}

// The cursor keys; true when the key was one.
bool Keyboard::CursorKeyDown(KeyDownSteps& k)
{
    // The trace letter and the sent letter can differ: Home logs F but sends ESC H, and PageUp
    // logs U but sends ESC V. Each row sets either exec or arrow, depending on which signature its
    // method has.
    struct CursorKey {
        int key;
        char logLetter;
        char seqLetter;
        void (Keyboard::*exec)(int);
        void (Keyboard::*arrow)(int, bool);
    };
    static const CursorKey cursorKeys[] = {
        {vk::Up, 'A', 'A', nullptr, &Keyboard::ExecUpArrow},
        {vk::Down, 'B', 'B', nullptr, &Keyboard::ExecDownArrow},
        {vk::Right, 'C', 'C', nullptr, &Keyboard::ExecRightArrow},
        {vk::Left, 'D', 'D', nullptr, &Keyboard::ExecLeftArrow},
        {vk::Home, 'F', 'H', &Keyboard::ExecHomeKey, nullptr},
        {vk::End, 'F', 'F', &Keyboard::ExecEndKey, nullptr},
        {vk::PageUp, 'U', 'V', &Keyboard::ExecPageUp, nullptr},
        {vk::PageDown, 'V', 'U', &Keyboard::ExecPageDown, nullptr},
    };
    for (const CursorKey& c : cursorKeys) {
        if (k.KeyCode != c.key) continue;
        if (k.L()) return true;
        if (c.key == vk::Right) {
            // Right accepts a pending national variant (or ends an armed entry).
            if (extendCharState_ > 0) {
                if (extendCharCode_ >= 0) {
                    extendCharState_ = 3;
                    int v = extendCharCode_;
                    DisplayInputChar(v);
                }
                EndExtendEntry();
                return true;
            }
        } else if (k.X()) {
            return true;
        }
        // P() comes before CURB(), so an open tab-stop panel stops the key without a record-mode
        // bell. From CURB() on KeyCode is 0, which is why the code below compares c.key.
        if (k.P() || k.CURB()) return true;
        KeyLogLine(c.logLetter);
        // With strapA_ set the host gets the sequence and no local cursor move is made.
        if (strapA_) {
            XmitFunction(Esc(c.seqLetter));
            return true;
        }
        k.local([&] {
            if (c.arrow) (this->*c.arrow)(k.Shift, false);
            else (this->*c.exec)(k.Shift);
        }, true);
        // Set after the move, so the first press runs with the flag as it was; Form_KeyUp clears
        // it when Up or Down is released.
        if (c.key == vk::Up || c.key == vk::Down) arrowKeyRepeat_ = true;
        return true;
    }
    return false;
}

// The other named keys; true when the key was one.
bool Keyboard::NamedKeyDown(KeyDownSteps& k)
{
    DisplayMemory& m = *links_.mem;
    Edit& ed = *links_.edit;
    FunctionKeys& fk = *links_.fkeys;
    switch (k.KeyCode) {
    case 'B':
        if (k.L()) return true;
        // Shift value 4 is Alt alone, so Alt+B sends a break. A plain B keeps its code and is
        // handled by its character.
        if (k.Shift == 4) {
            if (k.X()) return true;
            k.C();
            links_.line->SendBreak_Click();
        }
        return true;
    case vk::Pause:
        if (k.L()) return true;
        k.C();
        if (k.X() || k.U() || k.R()) return true;
        if (k.Shift == 0) StopStartButton_Click();
        else links_.line->SendBreak_Click();
        return true;
    // The code is not zeroed, so the character of the Esc key still reaches the character steps
    // after the panel and selection are closed.
    case vk::Esc:
        if (k.L()) return true;
        if (ed.TabPanelVisible()) ed.TabCancel_Click();
        k.clearSelection();
        return true;
    case vk::Tab:
        if (k.L() || k.X() || k.P() || k.CURB()) return true;
        KeyLogLine('I');
        // The character 9 that follows is dropped by TerminalWindow_KeyPress while strapA_ is set;
        // otherwise the tab would be handled twice.
        if (strapA_) {
            XmitFunction(k.Shift == 0 ? std::string(1, ctl::TAB) : Esc('i'));
            return true;
        }
        if (k.Shift == 1) {
            cursorKeyBusy_ = true;
            ExecTabKey(k.Shift);
            cursorKeyBusy_ = false;
            k.repaint();
            // Shift+Tab has done its work here, so the character that comes with it must be
            // skipped. Plain Tab does nothing here and is left to its character.
            swallowNextKeyPress_ = true;
        }
        return true;
    case vk::Backspace:
        if (k.L() || k.X() || k.P() || k.U() || k.R()) return true;
        if (ed.SelectActive()) {
            k.C();
            ed.ClipCut();
            ed.InitSelectSwallowingBackspace();
        }
        return true;
    case vk::Insert:
        if (k.L() || k.X() || k.P() || k.CURB()) return true;
        cursorKeyBusy_ = true;
        ExecInsertKey(k.Shift);
        cursorKeyBusy_ = false;
        // Plain Insert is completed on release: Form_KeyUp switches the mode or sends the
        // sequence.
        if (k.Shift == 0) return true;
        if (strapA_) XmitFunction(Esc('L'));
        else k.repaint();
        return true;
    // Three cases in order: strapA_ sends ESC P, or ESC M with a shift key; an active selection is
    // cut; otherwise ExecDeleteKey works on the screen.
    case vk::Delete:
        if (k.L() || k.X() || k.P() || k.CURB()) return true;
        if (strapA_) {
            XmitFunction(Esc(k.Shift != 0 ? 'M' : 'P'));
        } else if (ed.SelectActive()) {
            cursorKeyBusy_ = true;
            ed.ClipCut();
            ed.EndSelection();
            k.repaint();
            cursorKeyBusy_ = false;
        } else {
            k.local([&] { ExecDeleteKey(k.Shift); }, false);
        }
        return true;
    case vk::ScrollLock:
        if (k.L() || k.X() || k.P() || k.CURB()) return true;
        cursorKeyBusy_ = true;
        k.clearSelection();
        // The state is flipped first, so MemoryLock() in the next line already gives the new
        // value.
        m.SetMemoryLock(!m.MemoryLock());
        m.MemLock(m.MemoryLock() ? "on" : "off");
        cursorKeyBusy_ = false;
        return true;
    case vk::F9:
        // There is no X() test, so F9 also works while an extended-character entry is under way.
        if (k.L() || k.P() || k.R()) return true;
        k.C();
        k.runFunctionKey(0, 8);
        return true;
    case vk::F10:
    case vk::F11: {
        // Taken before C() zeroes the code; F10 gives 9 and F11 gives 10, the indexes of the
        // enable flags.
        const int n = k.KeyCode - vk::F1;
        if (k.L() || k.X() || k.P()) return true;
        if (!fk.FuncKeyEnabled()[0][static_cast<std::size_t>(n)]) return true;
        if (k.R()) return true;
        k.C();
        k.runFunctionKey(0, n);
        return true;
    }
    case vk::F12:
        if (k.L() || k.X() || k.P() || k.R()) return true;
        k.C();
        k.runFunctionKey(0, 11);
        return true;
    case vk::Shift:
    case vk::Ctrl:
        if (k.L() || k.R()) return true;
        return true;
    default: break;
    }
    return false;
}

// F1 to F8: the current function-key set's keys.
void Keyboard::FunctionKeyDown(KeyDownSteps& k)
{
    FunctionKeys& fk = *links_.fkeys;
    // F1 to F8 give 0 to 7. F2 (n = 1) skips the lock and tab-panel tests, and only F8 (n = 7) is
    // refused here in record mode.
    const int n = k.KeyCode - vk::F1;
    if (n == 3 && k.Shift == 4) return;  // Alt+F4 belongs to the window
    if (n != 1 && k.L()) return;
    k.X0();
    if (n != 1 && k.P()) return;
    k.C();
    if (n == 7 && k.R()) return;
    if (fk.UserKeyXmitActive()) return;
    if (fk.CurFuncPath() == FunctionKeys::UserKeySet && fk.UserKeyWaiting()) {
        // One key at most is held, with -1 meaning none. The keyboard is locked before the key is
        // handed over; a further key that gets this far only rings the bell.
        if (fk.PendingFuncKey() == -1) {
            SetKeyboardLocked(true);
            fk.HoldFuncKeyForHost(n);
        } else {
            k.bell();
        }
    }
    if (fk.UserKeyWaiting() || funcKeyDepth_ >= 1) return;
    ++funcKeyDepth_;
    fk.ExecFuncKey(fk.CurFuncPath(), n, k.Shift);
    if (funcKeyDepth_ >= 1) --funcKeyDepth_;
}

// Every other key: the quiet keys stop here, the rest go on to the character steps.
void Keyboard::OtherKeyDown(KeyDownSteps& k)
{
    const bool quietKey = (k.KeyCode >= 1 && k.KeyCode <= 4) || k.KeyCode == 12 || k.KeyCode == vk::Alt ||
                          k.KeyCode == vk::CapsLock || (k.KeyCode >= 41 && k.KeyCode <= 44) || k.KeyCode == 47 ||
                          (k.KeyCode >= 106 && k.KeyCode <= 111) || (k.KeyCode >= 124 && k.KeyCode <= 127) ||
                          k.KeyCode == vk::NumLock;
    if (quietKey) {
        // The tests are called for their effects: L() and R() zero the code, and R() rings the
        // bell.
        if (k.L() || k.X() || k.R()) return;
        return;
    }
    // Every other key: its character goes on to the character steps.
    if (k.R() || k.L()) return;
}

// A character set to 0 here does not reach TerminalWindow_KeyPress.
void Keyboard::Form_KeyPress(int& KeyAscii)
{
    FunctionKeys& fk = *links_.fkeys;
    Edit& ed = *links_.edit;
    Settings& st = *links_.prefs;
    if (KeyboardLocked()) {
        RingBell();
        KeyAscii = 0;
        return;
    }
    if (swallowNextKeyPress_) {
        swallowNextKeyPress_ = false;
        KeyAscii = 0;
    }
    // With a selection active, Backspace only ends it, so the character deletes nothing more after
    // the key-down has cut the text.
    if (KeyAscii == 8 && ed.SelectActive()) {
        KeyAscii = 0;
        ed.ClearSelectActive();
    }
    if (KeyAscii == 13) {
        if (enterKeyBusy_) {
            KeyAscii = 0;
            return;
        }
        enterKeyBusy_ = true;
        // The keypad Enter is told by the key event itself.
        const bool keypad = (st.NumpadEnterKey() == 1 || st.NumpadEnterKey() == 2) && enterFromKeypad_;
        // Enter is dropped by default; only the plain case of KeyboardEnterKey 0 below puts 13
        // back.
        KeyAscii = 0;
        auto blockEnter = [&] {
            if (links_.record->RecordModeState() != 0) RingBell();
            else fk.ExecFuncKey(0, 11, keyShiftState_);
        };
        // NumpadEnterKey 1 makes the keypad key act as function key 11 and 2 makes it a tab; with
        // any other value it follows the main Enter key's setting.
        if (keypad && st.NumpadEnterKey() == 1) {
            blockEnter();
        } else if (keypad) {
            if (fk.UserKeysMenu()) {
            } else if (links_.record->RecordModeState() != 0) {
                RingBell();
            } else if (!cursorKeyBusy_) {
                KeyLogLine('I');
                if (strapA_) {
                    XmitFunction(keyShiftState_ == 0 ? std::string(1, ctl::TAB) : Esc('i'));
                } else {
                    // The tab goes straight to the terminal's character step, which takes a
                    // reference and therefore needs a variable.
                    int tab = 9;
                    TerminalWindow_KeyPress(tab);
                }
            }
        } else if (st.KeyboardEnterKey() == 0) {
            // Bit 4 of XmitMode must be set: mode 5 passes (5 & 4 = 4), mode 3 does not. With
            // automatic line feed on, Enter stays an ordinary 13.
            if (st.SmartReturnMode() && (fk.XmitMode() & 4) && !links_.line->AutoLF())
                fk.ExecFuncKey(0, 11, keyShiftState_);
            else
                KeyAscii = 13;
        } else if (st.KeyboardEnterKey() == 1) {
            blockEnter();
        }
    }
    enterKeyBusy_ = false;
}

void Keyboard::Form_KeyUp(int& KeyCode, int Shift)
{
    if (links_.edit->TabPanelVisible() || KeyboardLocked()) return;
    switch (KeyCode) {
    case vk::Up:
    case vk::Down: arrowKeyRepeat_ = false; break;
    case vk::Insert:
        // A remapped Insert sent its string on key-down, so its release must not switch the insert
        // mode too.
        if (!keyRemap_[vk::Insert].empty()) {
            KeyCode = 0;
            break;
        }
        if (Shift != 0) break;
        // The sequence asks for the opposite of the current state: ESC R when insert mode is on,
        // ESC Q when it is off.
        if (strapA_) XmitFunction(Esc(InsertMode() ? 'R' : 'Q'));
        else SetInsertStatus();
        break;
    default: break;
    }
}

// Rings the bell for a locked keyboard; KeyPressed calls it only for keys the form steps did not
// consume.
void Keyboard::TerminalWindow_KeyDown(int&, int)
{
    if (keyDownBusy_) return;
    keyDownBusy_ = true;
    if (KeyboardLocked() && links_.host->BellEnabled()) links_.host->MVBell();
    keyDownBusy_ = false;
}

void Keyboard::TerminalWindow_KeyPress(int& KeyAscii)
{
    Rendering& rd = *links_.view;
    Edit& ed = *links_.edit;
    FunctionKeys& fk = *links_.fkeys;
    Output& out = *links_.record;
    // Enter on a form's focused check box, radio button or button drawn in
    // the terminal window presses it instead of going to the host.
    if (KeyAscii == 13 && links_.inlineForm->PressFocusedObject()) {
        KeyAscii = 0;
        return;
    }
    links_.line->ConvertTransmissions();
    // Each exit after this point ends here. The character is stored before it is zeroed, so
    // lastKeyAscii_ keeps it as the steps left it.
    auto finish = [&] {
        FocusTerminalWindow();
        lastKeyAscii_ = KeyAscii;
        KeyAscii = 0;
    };
    if (KeyboardLocked()) {
        RingBell();
        finish();
        return;
    }
    // At most six nested presses of one character are processed.
    if (keyPressBusy_ && KeyAscii == repeatKeyAscii_) {
        // The first press sets the count to 1 and five nested ones raise it to 6; the next finds 6
        // > 5 and is dropped.
        if (repeatKeyCount_ > 5) {
            finish();
            return;
        }
        ++repeatKeyCount_;
    } else {
        repeatKeyAscii_ = KeyAscii;
        repeatKeyCount_ = 1;
    }
    keyPressBusy_ = true;
    rd.ResetBlinkPhase();

    // A lambda, so that its early returns still lead to the clearing of keyPressBusy_ and to
    // finish().
    auto body = [&] {
        if (ed.SelectActive()) {
            // A printable character replaces the selection: the text is cut and insert mode is
            // switched on if it was off. Other characters only end the selection.
            if (KeyAscii >= 32 && KeyAscii <= 126) {
                ed.ClipCut();
                if (!InsertMode()) SetInsertStatus();
            }
            ed.EndSelection();
            links_.mem->MarkAllRowsChanged();
        }
        // In record mode 1, Enter sends the CR and locks both the record mode and the keyboard;
        // the CR is not passed to DisplayInputChar.
        if (out.RecordModeState() == 1 && KeyAscii == 13) {
            out.LockRecordMode();
            links_.line->xmitchar(std::string(1, ctl::CR), true);
            SetKeyboardLocked(true);
            return;
        }
        if (out.RecordModeState() == 2) {
            RingBell();
            return;
        }
        if (KeyAscii == 9 && strapA_) return;
        // Lowercase letters lie 32 above capitals, so 'a' (97) becomes 'A' (65); other characters
        // stay as typed.
        if (links_.prefs->CapsLockMode() && KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;
        if (rd.TermMsgPanel().Visible) {
            // With label state 0 or 1 the message panel takes every character, and Enter closes it
            // and brings the key row back. In other states the character, Enter included, also
            // goes on to DisplayInputChar.
            const bool labelsBack = fk.FuncKeyLabelState() == 0 || fk.FuncKeyLabelState() == 1;
            if (KeyAscii == 13) {
                rd.SetTermMsgPanelVisible(false);
                rd.ClearTermMsgPanel();
                FocusTerminalWindow();
                if (labelsBack) fk.ShowKeyRow();
            }
            if (labelsBack) return;
        }
        DisplayInputChar(KeyAscii);
    };
    body();
    keyPressBusy_ = false;
    finish();
}

} // namespace mv
