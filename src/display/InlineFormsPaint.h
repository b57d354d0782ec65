#pragma once
// What the painter asks of a form drawn in the terminal window. The
// renderer's adapter for those forms (InlineTerminalView.cpp) implements it;
// while the mode is off every answer leaves the painter on its usual way.

#include <memory>

namespace mv {

class DisplayMemory;
class Rendering;
class FormsInline;
class Settings;
class FunctionKeys;
class Shell;

// What the terminal window's side of a form drawn in it works on: the
// renderer and display memory (its own folder's), the form, and the
// settings, key row and system menu that a form's layout changes.
struct InlineViewLinks {
    Rendering& render;
    DisplayMemory& mem;
    FormsInline& form;
    Settings& settings;
    FunctionKeys& keyRow;
    Shell& systemMenu;
};

class InlineFormsPaint {
public:
    virtual ~InlineFormsPaint() = default;
    // The mode is on.
    virtual bool ModeOn() const = 0;
    // The mode is on in form layout: the form scrolls with the text rows and
    // owns the window (no cursor, no cursor position, scroll bars its own).
    virtual bool FormOwnsWindow() const = 0;
    // The first picture row of the back picture shown at the window's top.
    virtual int FormPixelTop() const = 0;
    // Before the passes of a paint: true asks for a full repaint because the
    // focus or the object under the mouse changed since the last paint.
    virtual bool PreparePaint() = 0;
    // After the paint: the marks of the object under the mouse and of the
    // focused object, the overlay control over a focused entry box or pick
    // list (or the keyboard back to the terminal), and the painted focus and
    // mouse objects noted.
    virtual void CompletePaint() = 0;
};

std::unique_ptr<InlineFormsPaint> MakeInlineFormsPaint(const InlineViewLinks& links);

} // namespace mv
