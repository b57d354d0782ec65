#pragma once
// Where the terminal's own keys and size changes meet a form drawn in the
// terminal window. Each returns at once (false) while the mode is off, so
// the running program takes its usual way.

#include "edit/EditNeeds.h"
#include "forms_inline/FormsInlineNeeds.h"

#include <string>

namespace mv {

class FormsInline;
struct InlineView;

class InlineGates {
public:
    explicit InlineGates(FormsInline& forms) : fi_(forms) {}
    // The terminal window's repaints, geometry and display memory (the
    // owner's Connect hands them over).
    void Connect(Rendering& paint, const Rendering& geometry,
                 DisplayMemory& text);

    // Home, End, Tab and Shift+Tab ("home", "end", "next", "previous") in form
    // layout with objects: the value being left is stored, the focus moves and
    // the view follows it. True when the key was taken.
    bool FocusKey(const std::string& word);

    // The arrow keys ("up", "down", "right", "left") with objects: the value
    // being left is stored and the focus moves; with no object in focus the Up
    // arrow gives it back to the object a key focused last. True when taken.
    bool ArrowKey(const std::string& word);

    // F12 with a button in focus: its action goes to the host. True when taken.
    bool EnterKey();

    // Before the form is built anew for a font size or window change: the values
    // are kept and the objects emptied; while the script's run waits, the rebuild
    // is put off until the wait has ended. False (nothing done) while the mode is off.
    bool KeepValuesForRebuild();

    // The mouse over the terminal window (X, Y in its pixels) while the mode is
    // on with objects: a move tracks the object under the pointer (a change asks
    // for a repaint); a release on an object stores the value being left, moves
    // the focus there and acts on the object (true: the release was taken); a
    // double click on an object or left of or above the text ends there (true).
    // A press on an object is the form's (true): no selection starts, and the
    // release acts on the object.
    bool MouseDown(float X, float Y);
    void MouseMove(float X, float Y);
    bool MouseUp(float X, float Y);
    bool DoubleClickTaken(float X, float Y);

private:
    FormsInline& fi_;
    Rendering* paint_ = nullptr;
    const Rendering* geometry_ = nullptr;
    DisplayMemory* text_ = nullptr;

    bool Active() const;
    InlineView ViewOf() const;
};

} // namespace mv
