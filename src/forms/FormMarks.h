#pragma once
// The marks of the forms window and the live boxes over the focused field:
// the sections of the redraw engine that scroll the view to the focus, draw
// and erase the focus and mouse marks on the cursor layer, and place, fill
// and read the live entry and pick boxes. Headless: the live boxes and the
// window are reached through the model's FormsWindowPort, the scroll bars
// are values the window shows.

#include "forms/ObjectRects.h"
#include "forms/WindowCopy.h"

#include <functional>
#include <utility>
#include <string>

namespace mv::forms {

class FormsModel;
class FormScript;
class RedrawEngine;

class FormMarks {
public:
    FormMarks(FormsModel& model, FormScript& picture, RedrawEngine& redraw)
        : m_(model), picture_(picture), redraw_(redraw)
    {
    }

    // Fills the redraw engine's sections with this object's steps.
    void Install();

    // ---- The scroll bars as the window shows them ----------------------------
    const ScrollBarValues& VerticalScroll() const { return verticalScroll_; }
    const ScrollBarValues& HorizontalScroll() const { return horizontalScroll_; }
    // The values last seen or written, which a bar's change compares with.
    int LastVScrollValue() const { return lastVScrollValue_; }
    int LastHScrollValue() const { return lastHScrollValue_; }
    // While set a bar's change is the program's own and is not followed.
    bool IgnoreScrollEvent() const { return ignoreScrollEvent_; }
    void SetIgnoreScrollEvent(bool on) { ignoreScrollEvent_ = on; }
    // Both bars set up for the redraw engine's visible area over a layer of
    // the given size (SetScrollBar's rule: the view's offsets follow, the
    // saved offsets are taken up), their values the last seen.
    void SetScrollBars(int backgroundWidth, int backgroundHeight, int& savedXoffset, int& savedYoffset);
    // The user moved a bar to value: false when the bar is off, changes are
    // ignored or the value is the last one seen; else the bar holds it.
    bool ScrollBarMoved(bool vertical, int value);
    // Called when the bars' values were written (the window shows them).
    void SetScrollBarsWritten(std::function<void()> hook) { scrollBarsWritten_ = std::move(hook); }
    // The desktop's menu colour (0x00BBGGRR) behind a several-line entry box.
    int MenuColour() const { return menuColour_; }

    // ---- The sections ------------------------------------------------------------
    void DrawFocusCursor(int ObjKind, int ObjIndex);
    void EraseFocusCursor(int ObjKind, int ObjIndex);
    void DrawMouseCursor(int ObjKind, int ObjIndex);
    // The button request: pressed, or released with the focus look when it
    // holds the focus or the mouse mark, else as the form draws it.
    void DrawButtonRequest(int ButtonIndex);
    void MoveToNewOffSets();
    // The live pick box over pick list ObjIndex emptied and filled again.
    void LoadPickBox(int ObjIndex);
    // The open live entry box's text replaced (caret at the end); false when
    // none is open.
    bool SetLiveEntryText(const std::string& text);

    // ---- Steps, public for their tests ----------------------------------------
    // Scrolls so that ObjRect comes into view.
    void MoveDisplayForCursor();
    void LoadSinglePickBox(int ObjIndex);
    void LoadMultiPickBox(int ObjIndex);
    // The dark and light shades of a border colour.
    static void GetBorderShades(int BorderColor, int& dark, int& light);
    // The rectangle EraseFocusCursor copies back; false for a kind without one.
    bool EraseRect(int ObjKind, int ObjIndex, PixelRect& out);
    // The focus mark's rectangle of the scrolling step.
    bool ScrollRect(int ObjKind, int ObjIndex, PixelRect& out);

    // The rectangle the last mark or live box covered (what scrolling to
    // the focus brings into view).
    const PixelRect& ObjRect() const { return objRect_; }
    // The focus mark is to be drawn again after a scroll (-1), 0 not.
    int RedrawFocusCursor() const { return redrawFocusCursor_; }

private:
    friend struct FormMarksTestAccess;  // test fixtures that start from given bars and rectangle

    ScrollBarValues verticalScroll_, horizontalScroll_;
    int lastVScrollValue_ = 0, lastHScrollValue_ = 0;
    bool ignoreScrollEvent_ = false;
    std::function<void()> scrollBarsWritten_;
    int menuColour_ = 0xF0F0F0;
    PixelRect objRect_;
    int redrawFocusCursor_ = 0;

    void ScrollStep(int ObjKind, int ObjIndex);
    void KeyboardFocusStep();
    void EntryBoxStep(int ObjIndex);
    void PickListStep(int ObjIndex);
    void ButtonMark(int ObjIndex);
    void Frame(const PixelRect& r, int colour);  // one pixel outside r
    void Rect(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int colour);
    // A button without a focus effect drawn raised: grey outside and on the
    // lower right, white on the upper left.
    void RaisedFrame(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h);
    void CopyBack(const PixelRect& r);
    void UpdatePickBackground();
    FieldMetrics Metrics() const;
    int LineHeight() const;
    int ListBoxHeight() const;
    int ComboBoxHeight() const;
    std::int64_t Left() const;  // layer pixels of the visible area's corner
    std::int64_t Top() const;
    // A live box's span along one side, [from, from + size) in layer pixels,
    // cut to what the window can show along it: the layer, or the visible
    // area where that is larger (a box that starts a few pixels before it,
    // as the fields place theirs, keeps its place). The script's numbers
    // alone would make a control as large as a window may be.
    static void ShownSpan(std::int64_t& from, std::int64_t& size, std::int64_t shown);
    std::int64_t ShownWidth() const;
    std::int64_t ShownHeight() const;

    FormsModel& m_;
    FormScript& picture_;
    RedrawEngine& redraw_;
};

} // namespace mv::forms
