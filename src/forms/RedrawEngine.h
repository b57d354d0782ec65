#pragma once
// The redraw engine: the one place that carries the state of the forms
// window to the cursor layer and the window. Callers set a request (a value
// changed, a button pressed, a paint, a scroll, a new form) or change the
// focus or mouse object, then call DisplayCursor, which serves what is
// pending in a fixed order and clears each request it serves.
//
// The marks and the live controls are drawn by sections that the window's
// interaction code fills in (DrawFocusCursor, EraseFocusCursor,
// DrawMouseCursor, MoveToNewOffSets, LoadPickBox); a section left empty does
// nothing. Headless: ToWindow receives the copies to the window.
//
// Drawing lets no events run: while the engine serves its requests or copies
// to the window, a step that would let them run is refused and reported.

#include "forms/WindowCopy.h"

#include <functional>
#include <string>
#include <utility>

namespace mv {
class Platform;
}

namespace mv::forms {

class FormsModel;
class FormScript;

class RedrawEngine {
public:
    RedrawEngine(FormsModel& model, FormScript& picture) : m_(model), picture_(picture) {}

    // ---- Requests of the window (the value requests are the model's) ----------
    // A new picture: the marks and live controls set up afresh.
    bool InitializeCursor() const { return initializeCursor_; }
    void SetInitializeCursor(bool on) { initializeCursor_ = on; }
    // The visible area copied to the window again.
    bool RefreshDisplay() const { return refreshDisplay_; }
    void SetRefreshDisplay(bool on) { refreshDisplay_ = on; }
    // The button request draws the button pressed (held until it comes up).
    bool ShowButtonDown() const { return showButtonDown_; }
    void SetShowButtonDown(bool on) { showButtonDown_ = on; }
    // While set the focus mark does not scroll the view (a button drawn
    // pressed or released, a rebuild).
    bool FocusRedrawHold() const { return focusRedrawHold_; }
    void SetFocusRedrawHold(bool on) { focusRedrawHold_ = on; }

    // The visible area (offsets, cells and display size). Public: the
    // window's size and scroll steps set it and every redraw reads it.
    VisibleArea View;

    // ---- The window and the sections ------------------------------------------
    // What the engine calls out to: filled in once by whoever puts the window
    // together (FormMarks::Install, the window's life) or by a test; a hook
    // left empty does nothing.
    struct Hooks {
        // Copies the cursor layer's pixels of a cut rectangle to the window.
        std::function<void(const WindowCopy&)> ToWindow;
        // Sections, each given the object's kind and index within the kind.
        std::function<void(int ObjKind, int ObjIndex)> DrawFocusCursor;
        std::function<void(int ObjKind, int ObjIndex)> EraseFocusCursor;
        std::function<void(int ObjKind, int ObjIndex)> DrawMouseCursor;
        // A button drawn pressed or released at a button request (its
        // ButtonObj index): neither the keyboard nor the focus moves. Empty:
        // the focus section draws it.
        std::function<void(int ButtonIndex)> DrawButtonRequest;
        // Moves a visible live control to the offsets and recopies the visible area.
        std::function<void()> MoveToNewOffSets;
        // The live pick control over the focused pick list reloaded from it.
        std::function<void(int ObjIndex)> LoadPickBox;
        // The live entry box over the focused entry box: its text replaced,
        // the caret after the last character; false when no live entry box is up.
        std::function<bool(const std::string& text)> SetLiveEntryText;
    };
    const Hooks& Calls() const { return hooks_; }
    void SetCalls(Hooks hooks) { hooks_ = std::move(hooks); }
    void SetToWindow(std::function<void(const WindowCopy&)> toWindow) { hooks_.ToWindow = std::move(toWindow); }
    // The platform whose events drawing bars (none: nothing is barred).
    void SetPlatform(Platform* platform) { platform_ = platform; }
    Platform* platform() const { return platform_; }

    // Serves what is pending; a call with nothing pending draws nothing.
    void DisplayCursor();
    // DisplayCursor runs: the focus may be between two objects.
    bool Drawing() const { return drawing_ > 0; }

    // Copies a layer rectangle to the window, cut to the visible area; 0
    // when nothing was copied.
    int CopyCursorToWindow(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h);
    // The object's area of the data layer back into the cursor layer and to
    // the window (marks dropped, the value shown).
    void RestoreObjectArea(int ObjKind, int ObjIndex);

    // The copy of the whole visible area (the default refresh step).
    void CopyVisibleArea();

private:
    // The steps of DisplayCursor, in its order.
    void DrawNewPicture();
    void ShowRefresh();
    void ShowPressedButton();
    void ShowDisplayFieldText(bool routines);
    void ShowCheckMark();
    int CheckFocusAndMouse(int listIndex, bool& mouseOver) const;
    // An object's new value drawn again from the layers, inside the
    // UpdateObjValue lines ("label = name") when routines are written.
    void RestoreValueArea(int kind, int index, const std::string& label, bool routines);
    // An entry box's or a pick list's new value: a listed object that holds
    // or held the focus takes it in its live control (live does that); any
    // other is drawn again, its index cleared first, with the mouse mark
    // back on it where it lies. The index is cleared in the end in any case.
    void ShowControlValue(int kind, int index, void (FormsModel::*setIndex)(int), const std::string& label,
                          bool routines, const std::function<void()>& live);
    void ShowEntryBoxText(bool routines);
    void ShowPickListValue(bool routines);
    void ShowRadioDots();
    void MoveFocusAndMouseMarks();
    void Section(const std::function<void(int, int)>& f, int listIndex);
    void Status(const std::string& text);
    bool Routines() const;

    FormsModel& m_;
    FormScript& picture_;
    int drawing_ = 0;
    Hooks hooks_;
    Platform* platform_ = nullptr;
    bool initializeCursor_ = false;
    bool refreshDisplay_ = false;
    bool showButtonDown_ = false;
    bool focusRedrawHold_ = false;
};

} // namespace mv::forms
