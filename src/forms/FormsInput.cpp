// Keys and mouse of the forms window: function keys, the keys of the live
// boxes, and the keys and mouse on the form picture.
#include "forms/FormsInput.h"

#include "forms/FormScript.h"
#include "forms/FormsModel.h"
#include "forms/RedrawEngine.h"
#include "forms/ScriptText.h"
#include "forms/SizeTable.h"

#include <Qt>

#include <chrono>
#include <cmath>

namespace mv::forms {

namespace {

// The keys that act, by the number the handlers know them by.
enum Key { kNone, kTab, kEnter, kEnd, kHome, kLeft, kUp, kRight, kDown };

// Backtab is folded into Tab with the shift bit added, so shift is both read and written here and
// the handlers need one test for going backwards. Return and the keypad's Enter count as the same
// key.
Key KeyOf(int code, int& shift)
{
    switch (code) {
    case Qt::Key_Tab: return kTab;
    case Qt::Key_Backtab: shift |= 1; return kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kEnter;
    case Qt::Key_End: return kEnd;
    case Qt::Key_Home: return kHome;
    case Qt::Key_Left: return kLeft;
    case Qt::Key_Up: return kUp;
    case Qt::Key_Right: return kRight;
    case Qt::Key_Down: return kDown;
    default: return kNone;
    }
}

const char* LogName(Key k)
{
    switch (k) {
    case kTab: return "Tab";
    case kEnter: return "Enter";
    case kEnd: return "End";
    case kHome: return "Home";
    case kLeft: return "Left Arrow";
    case kUp: return "Up Arrow";
    case kRight: return "Right Arrow";
    case kDown: return "Down Arrow";
    default: return "";
    }
}

// The word handed to MoveCurFocus for a key. Tab has no case of its own and falls to "next"; the
// callers choose "previous" themselves when a modifier is held.
const char* Word(Key k)
{
    switch (k) {
    case kEnter: return "nextcr";
    case kEnd: return "end";
    case kHome: return "home";
    case kLeft: return "left";
    case kUp: return "up";
    case kRight: return "right";
    case kDown: return "down";
    default: return "next";
    }
}

std::string ShiftText(int shift)
{
    static const char* const names[8] = {"NoShift",
                                         "UpShift",
                                         "CntlShift",
                                         "UpShift + CntlShift",
                                         "AltShift",
                                         "UpShift + AltShift",
                                         "CntlShift + AltShift",
                                         "UpShift + CntlShift + AltShift"};
    // The three low bits pick the name, and the mask keeps the index inside the array: 5 is Shift
    // (1) plus Alt (4) and gives "UpShift + AltShift".
    return std::string("; Shift = ") + names[shift & 7];
}

// F1..F12 as 1..12, else 0.
int FunctionKeyNumber(int code)
{
    // The subtraction relies on Qt numbering F1 to F12 consecutively: F3 is Key_F1 + 2 and gives
    // 3.
    return code >= Qt::Key_F1 && code <= Qt::Key_F12 ? code - Qt::Key_F1 + 1 : 0;
}

// The live controls by their place in the key table.
int Column(LiveControl c)
{
    switch (c) {
    case LiveControl::EntryBox0: return 0;
    case LiveControl::EntryBox1: return 1;
    case LiveControl::SinglePickBox: return 2;
    case LiveControl::MultiPickBox: return 3;
    }
    return 0;
}

// Whether the key acts in the control: 'a' always, 'm' with a modifier.
bool Acts(Key k, LiveControl c, int shift)
{
    // The rows follow the order of Key and the columns the numbers from Column, so a change to
    // either must be made here too. Left, for example, is "mmaa": in the entry boxes it acts only
    // with a modifier and is otherwise left to the control, while in the pick boxes it always
    // acts.
    static const char* const table[] = {
        /* kNone  */ "----",
        /* kTab   */ "aaaa",
        /* kEnter */ "amam",
        /* kEnd   */ "mmmm",
        /* kHome  */ "mmmm",
        /* kLeft  */ "mmaa",
        /* kUp    */ "ammm",
        /* kRight */ "mmaa",
        /* kDown  */ "ammm",
    };
    const char rule = table[k][Column(c)];
    return rule == 'a' || (rule == 'm' && shift != 0);
}

// Holds a flag for the length of a scope, so that every early return releases it. The destructor
// writes false and not the earlier value, so the flag must be clear on entry; the handlers test it
// before they make one.
class Busy {
public:
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

// Turns Qt's modifier flags into the compact bits used by the key table and the log: 1 for Shift,
// 2 for Ctrl, 4 for Alt. Ctrl+Alt gives 6.
int FormsInput::ShiftBits(int modifiers)
{
    int bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= 1;
    if (modifiers & Qt::ControlModifier) bits |= 2;
    if (modifiers & Qt::AltModifier) bits |= 4;
    return bits;
}

// True while a key, press or release handler is on the stack, or while the form is being drawn or
// its script interpreted. Mouse moves are not counted.
bool FormsInput::Working() const
{
    return keyHandlerBusy_ || mouseDownBusy_ || mouseUpBusy_ || redraw_.Drawing() || picture_.Running();
}

// An object has been given the focus but still differs from the old one. Index 0 means no focus,
// as after a click on a click map, and leaves nothing pending.
bool FormsInput::FocusPending() const { return m_.CurFocusObj() > 0 && m_.CurFocusObj() != m_.OldFocusObj(); }

bool FormsInput::KeysMustWait() const { return Working() || FocusPending(); }

void FormsInput::DrawPendingFocus()
{
    // Held back while a handler, a drawing or the interpreter runs, so that this path does not
    // start a redraw inside one of them.
    if (FocusPending() && !Working()) redraw_.DisplayCursor();
}

// With keyboardOnly the keyboard switch must be on; otherwise the keyboard or the routines switch
// will do. This is also the null check for the log: Status and the direct writes use m_.Log()
// untested, so they may only follow a true result.
bool FormsInput::Debug(bool keyboardOnly) const
{
    FormsDebugLog* log = const_cast<FormsModel&>(m_).Log();
    if (!log || !log->DebugActive()) return false;
    return keyboardOnly ? log->DebugKeyboard() : (log->DebugKeyboard() || log->DebugRoutines());
}

void FormsInput::Status(const std::string& text) { m_.Log()->WriteToDebugFile("status", text); }

double FormsInput::Now() const
{
    if (hooks_.Clock) return hooks_.Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FormsInput::Wait(double seconds)
{
    // Less than a millisecond left is no wait: the wait's timer counts in
    // milliseconds, and a clock far from zero may not show the rest at all.
    constexpr double kResolution = 0.001;
    const double start = Now();
    for (;;) {
        // The remaining time is worked out anew each round because the hook may come back early:
        // after 0.04 s of a 0.1 s wait, 0.06 s is asked for. A zero or negative wait returns at
        // once, and so does any wait without the hook.
        const double gone = Now() - start;
        if (seconds - gone < kResolution) return;
        if (!hooks_.WaitWithEvents) return;
        hooks_.WaitWithEvents(seconds - gone);
    }
}

// ---- Function keys ---------------------------------------------------------------

bool FormsInput::Form_KeyDown(int KeyCode, int)
{
    // Transmitting may let events run, and a key that arrives during it is refused here, not
    // queued.
    if (keyHandlerBusy_) return false;
    Busy busy(keyHandlerBusy_);
    const int n = FunctionKeyNumber(KeyCode);
    if (!n) return false;
    const bool routines = Debug(false);
    if (routines) m_.Log()->WriteToDebugFile("enter", "Form_KeyDown");
    if (Debug(true))
        Status("KeyCode = F" + std::to_string(n) + "; ShowButtonDown = " + (redraw_.ShowButtonDown() ? "-1" : "0"));
    const std::string& action = m_.FunctionKey()[static_cast<size_t>(n) - 1];
    // For a key bound to a button, the pressed state set below also stops key repeat from
    // transmitting again until Form_KeyUp clears it. A key with an action but no button has no
    // such hold.
    if (!redraw_.ShowButtonDown() && !action.empty()) {
        const int button = m_.FunctionObj()[static_cast<size_t>(n) - 1];
        if (button > 0) {
            // The pressed state and the button index must both be set before DisplayCursor, which
            // draws from them.
            redraw_.SetShowButtonDown(true);
            redraw_.SetFocusRedrawHold(true);
            m_.SetButtonIndex(button);
            redraw_.DisplayCursor();
            redraw_.SetFocusRedrawHold(false);
        }
        // The text is copied: a nested event may reload the form meanwhile.
        const std::string text = action;
        if (hooks_.XmitFunctionKey) hooks_.XmitFunctionKey(text);
    }
    if (routines) m_.Log()->WriteToDebugFile("exit", "Form_KeyDown");
    // A function key counts as handled even when the form binds nothing to it.
    return true;
}

bool FormsInput::Form_KeyUp(int KeyCode, int)
{
    // There is no busy test here, so a release that arrives while Form_KeyDown is still
    // transmitting can still draw the button up.
    const int n = FunctionKeyNumber(KeyCode);
    if (!n) return false;
    const bool routines = Debug(false);
    if (routines) m_.Log()->WriteToDebugFile("enter", "Form_KeyUp");
    if (Debug(true)) Status("KeyCode = F" + std::to_string(n));
    const int button = m_.FunctionObj()[static_cast<size_t>(n) - 1];
    // Only a button that is shown pressed and belongs to this key is drawn up again. Nothing is
    // transmitted on release.
    if (redraw_.ShowButtonDown() && !m_.FunctionKey()[static_cast<size_t>(n) - 1].empty() && button > 0) {
        redraw_.SetShowButtonDown(false);
        redraw_.SetFocusRedrawHold(true);
        m_.SetButtonIndex(button);
        redraw_.DisplayCursor();
        redraw_.SetFocusRedrawHold(false);
    }
    if (routines) m_.Log()->WriteToDebugFile("exit", "Form_KeyUp");
    return true;
}

// ---- The live boxes ------------------------------------------------------------------

bool FormsInput::EntryBox_KeyDown(int Index, int KeyCode, int Shift)
{
    return LiveKeyDown(Index == 1 ? LiveControl::EntryBox1 : LiveControl::EntryBox0, KeyCode, Shift);
}

bool FormsInput::SinglePickBox_KeyDown(int KeyCode, int Shift)
{
    return LiveKeyDown(LiveControl::SinglePickBox, KeyCode, Shift);
}

bool FormsInput::MultiPickBox_KeyDown(int KeyCode, int Shift)
{
    return LiveKeyDown(LiveControl::MultiPickBox, KeyCode, Shift);
}

bool FormsInput::EntryBox_KeyPress(int Index, int KeyAscii)
{
    // Tab (9) is claimed in both boxes, but carriage return (13) only in box 0. This agrees with
    // the key table, where plain Enter acts in box 0 and needs a modifier in box 1.
    return KeyAscii == 9 || (KeyAscii == 13 && Index == 0);
}

// Commits the box's value, moves the focus and hands the keyboard on if the new object has no live
// box. False means that the key was not acted on. While another key handler runs, the call is
// refused whole, a commit request included.
bool FormsInput::LiveKeyDown(LiveControl box, int KeyCode, int Shift)
{
    if (keyHandlerBusy_) return false;
    Busy busy(keyHandlerBusy_);
    // The code -1 is no key but a request to store the value and leave the focus alone;
    // PlexaWindow_MouseUp sends it before it moves the focus itself.
    if (KeyCode == -1) {
        Commit(box);
        return true;
    }
    int shift = ShiftBits(Shift);
    const Key k = KeyOf(KeyCode, shift);
    if (k == kNone) return false;
    const bool keyboard = box == LiveControl::SinglePickBox && k == kEnter ? Debug(true) : Debug(false);
    if (keyboard) {
        std::string prefix;
        switch (box) {
        case LiveControl::EntryBox0: prefix = "EntryBox_KeyDown(0) -> KeyCode = "; break;
        case LiveControl::EntryBox1: prefix = "EntryBox_KeyDown(1) -> KeyCode = "; break;
        case LiveControl::SinglePickBox: prefix = "SinglePickBox_KeyDown -> KeyCode = "; break;
        case LiveControl::MultiPickBox: prefix = "MultiPickBox_KeyDown -> KeyCode = "; break;
        }
        Status(prefix + LogName(k) + ShiftText(shift));
    }
    // Plain Home and End stay with the control, which takes them as Ctrl+Home
    // and Ctrl+End.
    if (!Acts(k, box, shift)) return false;
    // This comes before the focus moves, because Commit finds the record to write through
    // CurFocusObj.
    Commit(box);
    // With the old focus set to the current one first, the comparison below tells whether
    // MoveCurFocus really went anywhere.
    m_.SetOldFocusObj(m_.CurFocusObj());
    // Any modifier turns Tab backwards, not only Shift: Ctrl+Tab gives "previous" as well.
    m_.MoveCurFocus(k == kTab && shift ? "previous" : Word(k));
    FormsWindowPort& w = m_.Window();
    if (m_.CurFocusObj() != m_.OldFocusObj()) {
        redraw_.DisplayCursor();
    } else if (k == kEnter && (box == LiveControl::EntryBox0 || box == LiveControl::EntryBox1)) {
        // Enter moved the focus nowhere, so the user stays in the same box and the caret goes
        // behind its text.
        w.SetEntryBoxCaret(box, static_cast<int>(w.EntryBoxText(box).size()));
    }
    const int kind = m_.EntryType(m_.CurFocusObj());
    // Entry boxes and pick lists are worked in live boxes. For any other kind the picture needs
    // the keyboard, so that the next key reaches PlexaWindow_KeyDown.
    if (kind != kEntryBox && kind != kPickList) w.FocusPicture();
    return true;
}

// Compares the box with the old value kept in the model and, only on a difference, stores it in
// the focused object's record, redraws it and transmits it. Leaving an untouched box therefore
// sends nothing to the host.
void FormsInput::Commit(LiveControl box)
{
    FormsWindowPort& w = m_.Window();
    const bool entry = box == LiveControl::EntryBox0 || box == LiveControl::EntryBox1;
    std::string text;
    int listIndex = -1, lines = 0, selCount = 0;
    std::vector<bool> selected;
    bool changed = false;
    if (entry) {
        text = w.EntryBoxText(box);
        changed = text != m_.OldEntryText();
    } else if (box == LiveControl::SinglePickBox) {
        listIndex = w.SinglePickListIndex();
        changed = listIndex != m_.OldListIndex();
    } else {
        lines = w.MultiPickLineCount();
        for (int i = 0; i < lines; ++i) {
            selected.push_back(w.MultiPickSelected(i));
            if (selected.back()) ++selCount;
        }
        changed = selCount != m_.OldSelCount();
        for (int i = 0; !changed && i < lines; ++i) {
            const int was = static_cast<size_t>(i) < m_.OldSelected().size() ? m_.OldSelected()[static_cast<size_t>(i)] : 0;
            changed = (selected[static_cast<size_t>(i)] ? -1 : 0) != was;
        }
    }
    if (!changed) return;
    const int focus = m_.CurFocusObj();
    const int kind = entry ? kEntryBox : kPickList;
    const int index = m_.EntryIndex(focus);
    // The index is a place among the records of one kind, so it may be used only when the focused
    // object is of the kind this box edits.
    if (m_.EntryType(focus) == kind && m_.ObjTypeCount()[kind] > 0) {
        if (entry) {
            if (CursorRecord* c = m_.CursorAt(index)) c->Text = text;
        } else if (PickRecord* p = m_.PickAt(index)) {
            if (box == LiveControl::SinglePickBox) {
                // No line chosen: nothing selected.
                if (listIndex >= 0) {
                    p->SelCount = 1;
                    // The chosen texts start at index 1 and slot 0 is an empty filler, so one
                    // choice gives a list of two strings with a SelCount of 1.
                    p->SelList = {"", w.PickItemText(box, listIndex)};
                } else {
                    p->SelCount = 0;
                    p->SelList = {"", ""};
                }
            } else if (lines > 0) {
                if (selCount > 0) {
                    p->SelCount = selCount;
                    p->SelList = {""};
                    // The filler makes the size start at 1, so the loop ends once selCount texts
                    // are in: with two chosen lines it stops at size 3, without asking for the
                    // lines behind them.
                    for (int i = 0; i < lines && static_cast<int>(p->SelList.size()) <= selCount; ++i)
                        if (selected[static_cast<size_t>(i)]) p->SelList.push_back(TrimBlanks(w.PickItemText(box, i)));
                } else {
                    p->SelCount = 0;
                    p->SelList = {"", ""};
                }
            }
        }
    }
    // The picture shows the new value before the host is told of it.
    picture_.DrawNewData(m_.EntryType(focus), index, 0);
    Xmit(focus, 0, 0, 0);
}

// ---- The form picture ------------------------------------------------------------------

void FormsInput::FocusMove(const std::string& word)
{
    // As in LiveKeyDown, the old focus is levelled first, so that a word which leads nowhere costs
    // no redraw.
    m_.SetOldFocusObj(m_.CurFocusObj());
    m_.MoveCurFocus(word);
    if (m_.CurFocusObj() != m_.OldFocusObj()) redraw_.DisplayCursor();
}

bool FormsInput::PlexaWindow_KeyPress(int KeyAscii) { return KeyAscii == 9 || KeyAscii == 13; }

bool FormsInput::PlexaWindow_KeyDown(int KeyCode, int Shift)
{
    if (keyHandlerBusy_) return false;
    Busy busy(keyHandlerBusy_);
    int shift = ShiftBits(Shift);
    const Key k = KeyOf(KeyCode, shift);
    if (k == kNone) return false;
    const int kind = m_.EntryType(m_.CurFocusObj());
    // Enter acts only on buttons, check boxes and radio buttons. On anything else it is passed
    // back as not handled.
    if (k == kEnter && kind != kButton && kind != kCheck && kind != kRadio) return false;
    const bool routines = Debug(false);
    if (routines) m_.Log()->WriteToDebugFile("enter", "PlexaWindow_KeyDown");
    if (Debug(true)) Status(std::string("KeyCode = ") + LogName(k) + ShiftText(shift));
    if (k == kEnter) {
        ActOnFocused();
    } else if (k == kTab) {
        FocusMove(shift ? "previous" : "next");
    } else {
        std::string word = Word(k);
        // On a radio button any modifier changes the arrow words, so that Left becomes "altleft".
        // Home and End keep their plain words.
        if (shift && kind == kRadio && (k == kLeft || k == kUp || k == kRight || k == kDown)) word = "alt" + word;
        FocusMove(word);
    }
    if (routines) m_.Log()->WriteToDebugFile("exit", "PlexaWindow_KeyDown");
    return true;
}

void FormsInput::ActOnFocused()
{
    const int focus = m_.CurFocusObj();
    const int idx = m_.EntryIndex(focus);
    switch (m_.EntryType(focus)) {
    case kButton: {
        redraw_.SetShowButtonDown(true);
        m_.SetButtonIndex(idx);
        redraw_.DisplayCursor();
        // The button is shown pressed for a tenth of a second while events
        // run: the host's answer, often its next form, may be read meanwhile.
        const std::uint64_t form = m_.Generation();
        const double start = Now();
        // The button is given as both objects, since it held the focus itself when it was pressed.
        Xmit(focus, focus, 0, 0);
        // The time spent transmitting counts towards the tenth: after 0.03 s in Xmit, 0.07 s is
        // left to wait, and after more than 0.1 s there is no wait at all.
        Wait(0.1 - (Now() - start));
        // Cleared before the form is compared, so that a new form is not left with a button shown
        // down.
        redraw_.SetShowButtonDown(false);
        // A form that came meanwhile has drawn itself; the old form's
        // button index names nothing in it.
        if (m_.Generation() != form) break;
        // Events during the wait may have set another button index, so it is set again for the
        // drawing.
        m_.SetButtonIndex(idx);
        redraw_.DisplayCursor();
        break;
    }
    case kRadio:
    case kCheck: ChangeValue(); break;
    default: break;
    }
}

// The value change of the focused check box or radio button.
void FormsInput::ChangeValue()
{
    const int focus = m_.CurFocusObj();
    const int idx = m_.EntryIndex(focus);
    if (m_.EntryType(focus) == kRadio) {
        const RadioRecord* r = m_.RadioAt(idx);
        // A radio button that is already on stays on: nothing is drawn or sent, and it cannot be
        // switched off by choosing it again.
        if (!r || r->Value != kFalse) return;
        const int prev = m_.SaveRadioValue(idx);
        // When SaveRadioValue names this same button, 0 is stored, so that one button is not given
        // to the drawing as both on and off.
        m_.SetFalseRadioIndex(prev == idx ? 0 : prev);
        m_.SetTrueRadioIndex(idx);
        picture_.DrawNewData(kRadio, m_.TrueRadioIndex(), m_.FalseRadioIndex());
        Xmit(focus, 0, 0, 0);
        redraw_.DisplayCursor();
    } else if (m_.EntryType(focus) == kCheck) {
        CheckRecord* c = m_.CheckAt(idx);
        if (!c) return;
        // Any value other than kFalse counts as checked and turns into kFalse.
        c->Value = c->Value == kFalse ? kTrue : kFalse;
        m_.SetCheckIndex(idx);
        picture_.DrawNewData(kCheck, idx, 0);
        Xmit(focus, 0, 0, 0);
        redraw_.DisplayCursor();
    }
}

namespace {

// Gathers what the hit test needs to map a pointer position to an object. It is taken afresh for
// each event, because the scroll offsets and the scale can change between events. The offsets
// count in characters, not pixels, which is why the character size goes along.
FormsView ViewOf(const RedrawEngine& r, const FormScript& p, const FormsModel& m)
{
    FormsView v;
    v.Xoffset = r.View.Xoffset;
    v.Yoffset = r.View.Yoffset;
    v.CharWidth = r.View.CharWidth;
    v.CharHeight = r.View.CharHeight;
    v.ScaleFactor = p.ScaleFactor();
    v.ControlHeight = SizeRow(p.SizeIndex()).EntryHeight;
    v.BackgroundWidth = m.BackgroundWidth();
    v.BackgroundHeight = m.BackgroundHeight();
    return v;
}

} // namespace

void FormsInput::FollowPointer()
{
    float x = 0, y = 0;
    // The window is asked only when the form has objects. Off the picture the mouse object becomes
    // 0, and nothing is redrawn here.
    const bool on = m_.ObjectCount() > 0 && m_.Window().PointerOnPicture(x, y);
    m_.SetCurMouseObj(on ? m_.GetMouseCursorIndex(x, y, ViewOf(redraw_, picture_, m_)) : 0);
}

void FormsInput::PlexaWindow_MouseDown(int, int, float X, float Y, double pressAge)
{
    // A press that was made before the form now shown was built (the
    // program was busy, and read the host's next form before the click)
    // was meant for a form that is gone.
    pressSeen_ = true;
    // Noted ahead of the early returns, so that PlexaWindow_MouseUp can judge the release even
    // when this press did nothing.
    pressForm_ = m_.Generation();
    // With the clock at 50.0 and an age of 0.8 the press was made at 49.2; a form built at 49.5
    // makes it stale. An age of 0 or a negative builtAt_ turns the test off.
    pressStale_ = pressAge > 0 && builtAt_ >= 0 && Now() - pressAge < builtAt_;
    if (pressStale_) return;
    if (m_.DebugPanelShown() || mouseDownBusy_) return;
    Busy busy(mouseDownBusy_);
    if (m_.ObjectCount() == 0) return;
    m_.SetCurMouseObj(m_.GetMouseCursorIndex(X, Y, ViewOf(redraw_, picture_, m_)));
    const bool onButton = m_.EntryType(m_.CurMouseObj()) == kButton;
    const bool debug = Debug(false);
    if (m_.CurMouseObj() != m_.OldMouseObj()) {
        if (onButton) {
            redraw_.SetShowButtonDown(true);
            m_.SetButtonIndex(m_.EntryIndex(m_.CurMouseObj()));
            // Kept apart from the model's button index, which other drawing changes, so that the
            // release can draw this button up even when the pointer has left it.
            buttonDownIndex_ = m_.ButtonIndex();
            redraw_.SetFocusRedrawHold(true);
        }
        if (debug)
            Status("PlexaWindow_MouseDown -> CurMouseObj = " + std::to_string(m_.CurMouseObj()) +
                   "; OldMouseObj = " + std::to_string(m_.OldMouseObj()) +
                   "; buttonDownIndex_ = " + std::to_string(buttonDownIndex_));
        redraw_.DisplayCursor();
        redraw_.SetFocusRedrawHold(false);
    } else if (onButton) {
        // The pointer was already on the button, so no change of object asks for a redraw; it is
        // made here for the pressed look alone.
        if (!redraw_.ShowButtonDown()) {
            redraw_.SetShowButtonDown(true);
            m_.SetButtonIndex(m_.EntryIndex(m_.CurMouseObj()));
            buttonDownIndex_ = m_.ButtonIndex();
            if (debug)
                Status("PlexaWindow_MouseDown -> CurMouseObj = OldMouseObj = " + std::to_string(m_.CurMouseObj()) +
                       "; buttonDownIndex_ = " + std::to_string(buttonDownIndex_));
            redraw_.SetFocusRedrawHold(true);
            redraw_.DisplayCursor();
            redraw_.SetFocusRedrawHold(false);
        } else {
            m_.SetButtonIndex(0);
        }
    }
}

void FormsInput::PlexaWindow_MouseMove(int, int, float X, float Y)
{
    // The flag is also set by PlexaWindow_MouseUp around its button redraw, so moves that arrive
    // during that drawing are dropped.
    if (m_.DebugPanelShown() || mouseMoveBusy_) return;
    Busy busy(mouseMoveBusy_);
    if (m_.ObjectCount() <= 0) return;
    m_.SetCurMouseObj(m_.GetMouseCursorIndex(X, Y, ViewOf(redraw_, picture_, m_)));
    // Movement within one object costs only the hit test; a redraw follows when the object under
    // the pointer changes.
    if (m_.CurMouseObj() != m_.OldMouseObj()) {
        if (Debug(false))
            Status("PlexaWindow_MouseMove -> CurMouseObj = " + std::to_string(m_.CurMouseObj()) +
                   "; OldMouseObj = " + std::to_string(m_.OldMouseObj()));
        redraw_.DisplayCursor();
    }
}

void FormsInput::PlexaWindow_MouseUp(int, int, float X, float Y)
{
    // The click belongs to the form its press was made on: one whose press
    // was made before this form was built, or on a form that has gone
    // since, does nothing to this one (a button shown pressed on the old
    // form went with it).
    const bool pressed = pressSeen_;
    // Each press is used up by one release. A release with no press noted skips the form check and
    // is handled as usual.
    pressSeen_ = false;
    if (pressed && (pressStale_ || m_.Generation() != pressForm_)) {
        // Only a press on an earlier form can have left a button down. A stale press returned
        // before it set one, so there is nothing to undo for it.
        if (m_.Generation() != pressForm_) {
            redraw_.SetShowButtonDown(false);
            buttonDownIndex_ = 0;
        }
        return;
    }
    if (m_.DebugPanelShown() || m_.ObjectCount() == 0) return;
    // No guard of its own; the flag only holds the keys back meanwhile.
    const bool wasBusy = mouseUpBusy_;
    mouseUpBusy_ = true;
    // Puts back the earlier value where Busy would write false: a release nested in another one
    // must not clear the flag while the outer one still runs.
    struct Restore {
        bool& flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{mouseUpBusy_, wasBusy};
    const bool debug = Debug(false);
    if (debug) Status("PlexaWindow_MouseUp -> Entry CurMouseObj = " + std::to_string(m_.CurMouseObj()));
    redraw_.SetShowButtonDown(false);
    m_.SetCurMouseObj(m_.GetMouseCursorIndex(X, Y, ViewOf(redraw_, picture_, m_)));
    // The pressed button is drawn up wherever the pointer was let go. Whether it also acts is
    // decided below, by the object now under the pointer.
    if (buttonDownIndex_ > 0) {
        m_.SetButtonIndex(buttonDownIndex_);
        buttonDownIndex_ = 0;
        const bool was = mouseMoveBusy_;
        mouseMoveBusy_ = true;
        redraw_.DisplayCursor();
        mouseMoveBusy_ = was;
    }
    if (debug) Status("PlexaWindow_MouseUp -> CurMouseObj = " + std::to_string(m_.CurMouseObj()));
    FormsWindowPort& w = m_.Window();
    if (m_.CurMouseObj() != m_.CurFocusObj()) {
        // The open live box's value first.
        const int focusKind = m_.EntryType(m_.CurFocusObj());
        if (focusKind == kEntryBox) {
            // The commit must come while CurFocusObj still names the box's object; once the focus
            // has moved, the value would be looked up under the clicked object.
            if (w.LiveControlVisible(LiveControl::EntryBox0)) EntryBox_KeyDown(0, -1, 0);
            else if (w.LiveControlVisible(LiveControl::EntryBox1)) EntryBox_KeyDown(1, -1, 0);
        } else if (focusKind == kPickList) {
            if (w.LiveControlVisible(LiveControl::SinglePickBox)) SinglePickBox_KeyDown(-1, 0);
            else if (w.LiveControlVisible(LiveControl::MultiPickBox)) MultiPickBox_KeyDown(-1, 0);
        }
        const int kind = m_.EntryType(m_.CurMouseObj());
        if (kind == kClickMap) {
            // A click map does not keep the focus: it reports the point and leaves no object
            // focused.
            m_.SetCurFocusObj(0);
            if (const ClickMapRecord* c = m_.ClickMapAt(m_.EntryIndex(m_.CurMouseObj()))) {
                // The point in script units from the map's corner.
                const double s = picture_.ScaleFactor() > 0 ? picture_.ScaleFactor() : 1.0;
                // The scroll offset is added in pixels, then the scale is taken out. With X 100,
                // offset 5, character width 8, scale 1.25 and a corner at 60, the point is 140 /
                // 1.25 - 60 = 52.
                const double px = double(X) + double(redraw_.View.Xoffset) * redraw_.View.CharWidth;
                const double py = double(Y) + double(redraw_.View.Yoffset) * redraw_.View.CharHeight;
                Xmit(m_.CurMouseObj(), 0, static_cast<float>(px / s - c->Xcoord1), static_cast<float>(py / s - c->Ycoord1));
            }
        } else {
            // The focus is set before the value changes, because ChangeValue works on the focused
            // object.
            m_.SetCurFocusObj(m_.CurMouseObj());
            if (kind == kCheck || kind == kRadio) {
                ChangeValue();
            } else if (kind == kButton) {
                // The second object is the one that had the focus before: button 7 clicked with
                // the old focus on 3 sends 7 and 3. Without a different old focus the button
                // stands in both places.
                Xmit(m_.CurFocusObj(), m_.OldFocusObj() != m_.CurFocusObj() ? m_.OldFocusObj() : m_.CurFocusObj(), 0, 0);
            }
            // Brings the tab position into line with the clicked object, since the focus was set
            // directly and not through MoveCurFocus.
            m_.SetTabIndex(m_.GetTabIndex(m_.CurFocusObj()));
            if (debug)
                Status("PlexaWindow_MouseUp -> CurFocusObj = " + std::to_string(m_.CurFocusObj()) +
                       "; CurMouseObj = " + std::to_string(m_.CurMouseObj()));
        }
        redraw_.DisplayCursor();
    } else {
        // The release is on the object that already has the focus, so there is no box to commit
        // and no focus to move; only its own action runs.
        const int kind = m_.EntryType(m_.CurFocusObj());
        if (kind == kCheck || kind == kRadio) ChangeValue();
        else if (kind == kButton) Xmit(m_.CurFocusObj(), m_.CurFocusObj(), 0, 0);
        // ChangeValue has redrawn by itself where it changed something, so another redraw is
        // needed only when the object under the pointer still differs from the old one.
        if (m_.CurMouseObj() != m_.OldMouseObj()) {
            if (Debug(true))
                Status("PlexaWindow_MouseUp -> CurMouseObj = " + std::to_string(m_.CurMouseObj()) +
                       "; OldMouseObj = " + std::to_string(m_.OldMouseObj()));
            redraw_.DisplayCursor();
        }
    }
}

} // namespace mv::forms
