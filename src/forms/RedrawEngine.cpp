/*
 * Carries pending changes of the form to the window. DisplayCursor drives it: a new picture is
 * shown whole, otherwise a fixed run of steps looks at the pending indexes in the model, shows
 * what changed and resets them. Values and marks are wiped by copying the data layer over the
 * cursor layer, and the result goes to the window through the ToWindow hook. Other hooks draw the
 * focus and mouse marks and fill the live controls. The marks are moved last, because restoring an
 * area would wipe a mark already drawn there.
 */
#include "forms/RedrawEngine.h"

#include "forms/DrawingBar.h"
#include "forms/FormScript.h"
#include "forms/FormsModel.h"
#include "forms/ObjectRects.h"
#include "forms/ScriptText.h"
#include "forms/SizeTable.h"

namespace mv::forms {

namespace {

// A number as the state lines write it: a blank before one that is not negative.
std::string Signed(int v)
{
    return v < 0 ? std::to_string(v) : " " + std::to_string(v);
}

} // namespace

// A missing log gives false, so code that has seen true here may use m_.Log() without a null test.
bool RedrawEngine::Routines() const
{
    FormsDebugLog* log = const_cast<FormsModel&>(m_).Log();
    return log && log->DebugActive() && log->DebugRoutines();
}

void RedrawEngine::Status(const std::string& text)
{
    if (Routines()) m_.Log()->WriteToDebugFile("status", text);
}

// Takes a rectangle in layer pixels and hands its visible part to the window. Returns -1 when the
// copy went through, even with no hook set, and 0 when nothing of it is visible or there is no
// cursor layer.
int RedrawEngine::CopyCursorToWindow(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    // Stays in scope across the hook call. DisplayCursor holds one of its own, so the two nest.
    const DrawingBar bar(platform_);
    WindowCopy c;
    if (!CutToVisible(x, y, w, h, View, c)) return 0;
    if (!picture_.Layers().cursor.Exists()) return 0;
    if (hooks_.ToWindow) hooks_.ToWindow(c);
    return -1;
}

void RedrawEngine::CopyVisibleArea()
{
    // Offsets count cells: an Xoffset of 3 with cells 8 wide starts at pixel 24. Widening before
    // the product keeps it from overflowing int.
    CopyCursorToWindow(std::int64_t(View.Xoffset) * View.CharWidth, std::int64_t(View.Yoffset) * View.CharHeight,
                       View.DisplayWidth, View.DisplayHeight);
}

// Wipes whatever was drawn over the object on the cursor layer, then shows the result. A mark that
// should remain has to be drawn again afterwards. An object that does not exist changes nothing.
void RedrawEngine::RestoreObjectArea(int kind, int index)
{
    PixelRect r;
    const FieldMetrics fm = FieldMetricsOf(picture_.SizeIndex());
    if (!RestoreRect(m_, kind, index, fm, SizeRow(picture_.SizeIndex()).EntryHeight, r)) return;
    CopyArea(picture_.Layers().cursor.image, picture_.Layers().data.image, r.X, r.Y, r.W, r.H);
    CopyCursorToWindow(r.X, r.Y, r.W, r.H);
}

void RedrawEngine::Section(const std::function<void(int, int)>& f, int listIndex)
{
    // An index that names no list entry gives no object.
    const int kind = m_.EntryType(listIndex);
    // The hook is still called, with 0 and 0, so the hooks passed here must accept "no object";
    // OldFocusObj may well be 0.
    const int index = kind ? m_.EntryIndex(listIndex) : 0;
    if (f) f(kind, index);
}

void RedrawEngine::DisplayCursor()
{
    // 1. Suspended: nothing at all.
    if (m_.SuspendDisplayCursor()) return;
    const DrawingBar bar(platform_);
    // A count rather than a flag, so a nested call does not end the outer one's state. The
    // destructor lowers it on every way out, exceptions included.
    ++drawing_;
    struct Depth {
        int& n;
        ~Depth() { --n; }
    } depth{drawing_};
    // 2. Entry.
    const bool routines = Routines();
    if (routines) m_.Log()->WriteToDebugFile("enter", "DisplayCursor");
    Status("IgnorePaintEvent = True");
    m_.SetIgnorePaintEvent(true);

    // A new picture skips the other steps and leaves their pending indexes set, so those are dealt
    // with at the next call.
    if (initializeCursor_) {
        DrawNewPicture();
    } else {
        ShowRefresh();
        ShowPressedButton();
        ShowDisplayFieldText(routines);
        ShowCheckMark();
        ShowEntryBoxText(routines);
        ShowPickListValue(routines);
        ShowRadioDots();
        MoveFocusAndMouseMarks();
    }
    // 14. Exit.
    Status("IgnorePaintEvent = False");
    m_.SetIgnorePaintEvent(false);
    if (routines) m_.Log()->WriteToDebugFile("exit", "DisplayCursor");
}

// 3. A new picture: the whole visible area and the marks; nothing else.
void RedrawEngine::DrawNewPicture()
{
    Status("InitializeCursor = True");
    // Cleared before the hooks run, so a DisplayCursor called from one of them takes the ordinary
    // steps instead of starting the picture again.
    initializeCursor_ = false;
    CopyVisibleArea();
    // An object that has both focus and mouse gets just the focus mark.
    if (m_.CurMouseObj() > 0 && m_.CurMouseObj() != m_.CurFocusObj()) {
        Section(hooks_.DrawMouseCursor, m_.CurMouseObj());
        m_.SetOldMouseObj(m_.CurMouseObj());
    }
    Section(hooks_.DrawFocusCursor, m_.CurFocusObj());
}

// 4. Refresh.
void RedrawEngine::ShowRefresh()
{
    if (!refreshDisplay_) return;
    Status("RefreshDisplay = true");
    refreshDisplay_ = false;
    // With the hook set, the whole refresh is left to it; the plain copy is the fallback.
    if (hooks_.MoveToNewOffSets) hooks_.MoveToNewOffSets();
    else CopyVisibleArea();
}

// 5. A button pressed or released.
void RedrawEngine::ShowPressedButton()
{
    if (m_.ButtonIndex() <= 0) return;
    Status("ButtonIndex = " + Signed(m_.ButtonIndex()) + "; ShowButtonDown = " + Signed(showButtonDown_ ? -1 : 0));
    const int b = m_.ButtonIndex();
    // The index is cleared before the hook is called, so a nested call does not show the same
    // button twice.
    m_.SetButtonIndex(0);
    if (hooks_.DrawButtonRequest) hooks_.DrawButtonRequest(b);
    else if (hooks_.DrawFocusCursor) hooks_.DrawFocusCursor(kButton, b);
}

// 6. A display field's text.
void RedrawEngine::ShowDisplayFieldText(bool routines)
{
    if (m_.DisplayFieldIndex() <= 0) return;
    const int d = m_.DisplayFieldIndex();
    m_.SetDisplayFieldIndex(0);
    // A missing record still gives a log label, with an empty name; the restore then finds no
    // rectangle and does nothing.
    const DisplayFieldRecord* r = m_.DisplayFieldAt(d);
    RestoreValueArea(kDisplayField, d, "DisplayField = " + (r ? r->Name : std::string()), routines);
}

// 7. A check box's mark (already on the cursor layer).
void RedrawEngine::ShowCheckMark()
{
    if (m_.CheckIndex() <= 0) return;
    const double s = picture_.ScaleFactor();
    Status("CheckIndex = " + Signed(m_.CheckIndex()));
    if (const CheckRecord* r = m_.CheckAt(m_.CheckIndex())) {
        // The mark starts 2 units inside the box and is 8 units wide. For a box at (10, 20) and
        // scale 1.5 that is x = 18, y = 33, w = 12; with one pixel more on each side, 14 by 14
        // pixels are copied from (17, 32).
        const std::int64_t x = RoundedPixel((r->Xcoord1 + 2.0) * s), y = RoundedPixel((r->Ycoord1 + 2.0) * s);
        const std::int64_t w = RoundedPixel(8.0 * s);
        CopyCursorToWindow(x - 1, y - 1, w + 2, w + 2);
    }
    m_.SetCheckIndex(0);
}

// CheckFocusAndMouse: an object that holds or held the focus takes its value
// in the live control (0 comes back); otherwise the mouse mark may lie over it.
int RedrawEngine::CheckFocusAndMouse(int listIndex, bool& mouseOver) const
{
    mouseOver = false;
    // Once the index is 0 the mouse test below cannot succeed, so an object with the focus reports
    // no mouse mark.
    if (m_.CurFocusObj() > 0 && listIndex == m_.CurFocusObj()) listIndex = 0;
    if (m_.OldFocusObj() > 0 && listIndex == m_.OldFocusObj()) listIndex = 0;
    mouseOver = m_.CurMouseObj() > 0 && m_.CurMouseObj() == listIndex;
    return listIndex;
}

void RedrawEngine::RestoreValueArea(int kind, int index, const std::string& label, bool routines)
{
    if (routines) m_.Log()->WriteToDebugFile("enter", "UpdateObjValue: " + label);
    RestoreObjectArea(kind, index);
    if (routines) m_.Log()->WriteToDebugFile("exit", "UpdateObjValue");
}

// Three outcomes: an object missing from the object list just has its pending index cleared; one
// that holds or held the focus gets its value through live(); another has its area restored from
// the data layer.
void RedrawEngine::ShowControlValue(int kind, int index, void (FormsModel::*setIndex)(int), const std::string& label,
                                    bool routines, const std::function<void()>& live)
{
    int listIndex = m_.GetObjectIndexByType(kind, index);
    if (listIndex > 0) {
        bool mouseOver = false;
        listIndex = CheckFocusAndMouse(listIndex, mouseOver);
        if (listIndex > 0) {
            (m_.*setIndex)(0);
            RestoreValueArea(kind, index, label, routines);
            // Restoring the area wiped the mouse mark along with the old value, so it is drawn
            // again.
            if (mouseOver && hooks_.DrawMouseCursor) hooks_.DrawMouseCursor(kind, index);
        } else {
            live();
        }
    }
    (m_.*setIndex)(0);
}

// 8. An entry box's text.
void RedrawEngine::ShowEntryBoxText(bool routines)
{
    if (m_.CursorIndex() <= 0) return;
    const int c = m_.CursorIndex();
    Status("CursorIndex = " + Signed(c));
    const CursorRecord* named = m_.CursorAt(c);
    ShowControlValue(kEntryBox, c, &FormsModel::SetCursorIndex, "Cursor = " + (named ? named->Name : std::string()),
                     routines, [&] {
                         if (const CursorRecord* r = m_.CursorAt(c)) {
                             // A copy, so the live control and the old entry text get the same
                             // string even if the hook changes the record.
                             const std::string text = r->Text;
                             if (hooks_.SetLiveEntryText) hooks_.SetLiveEntryText(text);
                             m_.SetOldEntryText(text);
                         }
                     });
}

// 9. A pick list's value.
void RedrawEngine::ShowPickListValue(bool routines)
{
    if (m_.PickIndex() <= 0) return;
    const int p = m_.PickIndex();
    const PickRecord* named = m_.PickAt(p);
    ShowControlValue(kPickList, p, &FormsModel::SetPickIndex, "PickList = " + (named ? named->Name : std::string()),
                     routines, [&] {
                         if (hooks_.LoadPickBox) hooks_.LoadPickBox(p);
                     });
}

// 10. Radio dots (already on the cursor layer), the selected one first.
void RedrawEngine::ShowRadioDots()
{
    if (m_.TrueRadioIndex() <= 0 && m_.FalseRadioIndex() <= 0) return;
    const double s = picture_.ScaleFactor();
    Status("TrueRadioIndex = " + std::to_string(m_.TrueRadioIndex()) +
           "; FalseRadioIndex = " + std::to_string(m_.FalseRadioIndex()));
    // Without radio buttons no pixels are copied, yet both indexes are still cleared below.
    if (m_.ObjTypeCount()[kRadio] > 0) {
        for (const int k : {m_.TrueRadioIndex(), m_.FalseRadioIndex()}) {
            if (k <= 0) continue;
            if (const RadioRecord* r = m_.RadioAt(k)) {
                const std::int64_t w = RoundedPixel(9.0 * s);
                // The dot's square starts 3 units inside the button: at scale 1 a button at (10,
                // 20) copies 9 by 9 pixels from (13, 23).
                CopyCursorToWindow(RoundedPixel((r->Xcoord1 + 3.0) * s), RoundedPixel((r->Ycoord1 + 3.0) * s), w, w);
            }
        }
    }
    m_.SetTrueRadioIndex(0);
    m_.SetFalseRadioIndex(0);
}

// 11.-13. The state line, then the focus and the mouse marks where they moved.
void RedrawEngine::MoveFocusAndMouseMarks()
{
    bool mouseErased = false;
    Status("CurFocusObj = " + Signed(m_.CurFocusObj()) + "; OldFocusObj = " + Signed(m_.OldFocusObj()) +
           "; CurMouseObj = " + Signed(m_.CurMouseObj()) + "; OldMouseObj = " + Signed(m_.OldMouseObj()));
    // The focus moved: the mouse mark off the new focus, the old focus mark
    // off, the new one on.
    if (m_.CurFocusObj() != m_.OldFocusObj()) {
        // This must precede drawing the focus mark, since the restore would wipe that mark too.
        if (m_.CurMouseObj() > 0 && m_.CurMouseObj() == m_.CurFocusObj()) {
            const int kind = m_.EntryType(m_.CurMouseObj());
            RestoreObjectArea(kind, m_.EntryIndex(m_.CurMouseObj()));
            mouseErased = true;
        }
        // The old mark goes first, so erasing it cannot damage the new one where the two overlap.
        // OldFocusObj is updated after both calls because the erase still needs it.
        Section(hooks_.EraseFocusCursor, m_.OldFocusObj());
        Section(hooks_.DrawFocusCursor, m_.CurFocusObj());
        m_.SetOldFocusObj(m_.CurFocusObj());
    }
    // The mouse moved.
    if (m_.CurMouseObj() != m_.OldMouseObj()) {
        // An old mouse object that now has the focus is left alone, because restoring it would
        // wipe the focus mark just drawn.
        if (m_.OldMouseObj() != 0 && m_.OldMouseObj() != m_.CurFocusObj() && !mouseErased)
            RestoreObjectArea(m_.EntryType(m_.OldMouseObj()), m_.EntryIndex(m_.OldMouseObj()));
        if (m_.CurMouseObj() != 0 && m_.CurMouseObj() != m_.CurFocusObj()) Section(hooks_.DrawMouseCursor, m_.CurMouseObj());
        // Records where the mouse is even when no mark was drawn, so the step rests until it moves
        // again.
        m_.SetOldMouseObj(m_.CurMouseObj());
    }
}

} // namespace mv::forms
