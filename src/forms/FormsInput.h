#pragma once
// Keys and mouse of the forms window: the window's event handlers hand their
// events here. Key codes are Qt::Key values, Shift the Qt keyboard modifiers,
// points in pixels of the visible form area. A handler returns true when it
// took the key (it does not reach the control).

#include "forms/FormsPort.h"

#include <cstdint>
#include <functional>
#include <string>

namespace mv::forms {

class FormsModel;
class FormScript;
class RedrawEngine;

class FormsInput {
public:
    FormsInput(FormsModel& model, FormScript& picture, RedrawEngine& redraw)
        : m_(model), picture_(picture), redraw_(redraw)
    {
    }

    // ---- The replies and the wait (the forms subsystem wires them) ----------
    struct Hooks {
        // The record of an object (ObjectList indexes; a click map's point).
        std::function<void(int ObjIndex, int SecondObjIndex, float X, float Y)> XmitOneValue;
        // The record of a function key's text.
        std::function<void(const std::string& KeyAction)> XmitFunctionKey;
        // Waits the given seconds while pending window events run.
        std::function<void(double seconds)> WaitWithEvents;
        // The clock the waits are measured on (monotonic seconds); empty: the
        // steady clock.
        std::function<double()> Clock;
    };
    Hooks& Calls() { return hooks_; }
    const Hooks& Calls() const { return hooks_; }

    // ---- State of the handlers ---------------------------------------------------
    bool KeyHandlerBusy() const { return keyHandlerBusy_; }  // a key-down handler of the window runs
    void SetKeyHandlerBusy(bool v) { keyHandlerBusy_ = v; }
    bool MouseDownBusy() const { return mouseDownBusy_; }
    void SetMouseDownBusy(bool v) { mouseDownBusy_ = v; }
    bool MouseMoveBusy() const { return mouseMoveBusy_; }
    void SetMouseMoveBusy(bool v) { mouseMoveBusy_ = v; }
    int ButtonDownIndex() const { return buttonDownIndex_; }      // the button pressed with the mouse, 0 none
    void SetButtonDownIndex(int v) { buttonDownIndex_ = v; }
    // A key typed now would reach a control that is about to lose the
    // keyboard or the form: a key handler or a mouse release is at work,
    // the focus is being redrawn or has yet to be drawn, or the form is
    // being built. The window keeps such keys and hands them on in order
    // once this is false.
    bool KeysMustWait() const;
    // The focus has moved (a form just built) and its mark is not drawn
    // yet. Drawing it gives its live box the object's value, which would
    // wipe a key handed to the box before.
    bool FocusPending() const;
    // Draws such a focus now, as the window's next repaint would, unless
    // the form is busy: the keys kept for it can then go to its box.
    void DrawPendingFocus();

    // The window and its picture.
    bool Form_KeyDown(int KeyCode, int Shift);
    bool Form_KeyUp(int KeyCode, int Shift);
    bool PlexaWindow_KeyDown(int KeyCode, int Shift);
    bool PlexaWindow_KeyPress(int KeyAscii);
    // pressAge: how long ago the press was made, in seconds on Clock (0:
    // just now, or not known).
    void PlexaWindow_MouseDown(int Button, int Shift, float X, float Y, double pressAge = 0);
    void PlexaWindow_MouseMove(int Button, int Shift, float X, float Y);
    void PlexaWindow_MouseUp(int Button, int Shift, float X, float Y);
    // The mouse mark's object becomes the one under the pointer now (0
    // none, or the pointer off the form picture).
    void FollowPointer();
    // The form now shown has been built (a run of its script ended). A
    // click whose press was made before, or on another form, does nothing
    // to it.
    void FormBuilt() { builtAt_ = Now(); }
    // The live controls (Index: the entry box, 0 one line, 1 several). The
    // key code -1 commits the box's value only.
    bool EntryBox_KeyDown(int Index, int KeyCode, int Shift);
    bool EntryBox_KeyPress(int Index, int KeyAscii);
    bool SinglePickBox_KeyDown(int KeyCode, int Shift);
    bool MultiPickBox_KeyDown(int KeyCode, int Shift);

    // The modifier bits of Qt modifiers: 1 Shift, 2 Ctrl, 4 Alt.
    static int ShiftBits(int modifiers);

private:
    Hooks hooks_;
    bool keyHandlerBusy_ = false;
    bool mouseDownBusy_ = false;
    bool mouseMoveBusy_ = false;
    int buttonDownIndex_ = 0;
    // A handler, a redraw or the form's build is at work.
    bool Working() const;
    bool LiveKeyDown(LiveControl box, int KeyCode, int Shift);
    void Commit(LiveControl box);
    void FocusMove(const std::string& word);
    void ActOnFocused();
    void ChangeValue();
    void Xmit(int a, int b, float x, float y)
    {
        if (hooks_.XmitOneValue) hooks_.XmitOneValue(a, b, x, y);
    }
    // Waits on Clock; the wait itself runs the events (WaitWithEvents).
    void Wait(double seconds);
    double Now() const;
    bool Debug(bool keyboardOnly) const;
    void Status(const std::string& text);

    FormsModel& m_;
    FormScript& picture_;
    RedrawEngine& redraw_;
    bool mouseUpBusy_ = false;
    // When the form now shown was built (-1: none since the start), and the
    // last press: whether one came since the last release, the form it was
    // made on, and whether it was made before that form was built.
    double builtAt_ = -1;
    bool pressSeen_ = false;
    bool pressStale_ = false;
    std::uint64_t pressForm_ = 0;
};

} // namespace mv::forms
