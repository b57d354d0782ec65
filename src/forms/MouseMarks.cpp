// The mouse mark of the forms window and the erasing of the focus mark.
#include "forms/FormMarks.h"

#include "forms/DrawingBar.h"
#include "forms/FormScript.h"
#include "forms/FormsModel.h"
#include "forms/Layers.h"
#include "forms/RedrawEngine.h"
#include "forms/ScriptText.h"
#include "forms/SizeTable.h"

namespace mv::forms {

namespace {

constexpr int kGrey = 0x808080;

// Widens r to take in a control's shadow, on the side the shadow falls.
void WidenByShadow(PixelRect& r, const ControlLook& look, float s)
{
    if (look.Shadow == 0) return;
    const std::int64_t sx = ScaledPixel(look.Sxoffset, s), sy = ScaledPixel(look.Syoffset, s);
    // A negative offset moves the left edge out and adds as much to the width, so the right edge
    // stays put: X 100, W 50 and sx -3 give X 97, W 53, still ending at 150. A positive offset
    // just lengthens W.
    if (sx < 0) r.X += sx, r.W -= sx;
    else r.W += sx;
    if (sy < 0) r.Y += sy, r.H -= sy;
    else r.H += sy;
}

} // namespace

void FormMarks::CopyBack(const PixelRect& r)
{
    FormsDebugLog* log = m_.Log();
    if (log && log->DebugActive() && log->DebugBitmaps())
        log->WriteToDebugFile("status", "CursorDC x = " + std::to_string(r.X) + ", y =" + std::to_string(r.Y) +
                                            ", w = " + std::to_string(r.W) + ", h = " + std::to_string(r.H) +
                                            "  <- DataDC x = " + std::to_string(r.X) + ", y = " + std::to_string(r.Y));
    // The cursor layer is mended first and then shown; the other way round the window would get
    // the old mark again.
    CopyArea(picture_.Layers().cursor.image, picture_.Layers().data.image, r.X, r.Y, r.W, r.H);
    redraw_.CopyCursorToWindow(r.X, r.Y, r.W, r.H);
}

// r counts as a result where the return is true. Click maps and display fields end in the default
// branch, so nothing is copied back for them.
bool FormMarks::EraseRect(int kind, int index, PixelRect& r)
{
    const FieldMetrics fm = Metrics();
    const float s = fm.ScaleFactor;
    switch (kind) {
    case kButton:
    case kCheck:
    case kRadio: return RestoreRect(m_, kind, index, fm, LineHeight(), r);
    case kEntryBox: {
        const CursorRecord* c = m_.CursorAt(index);
        if (!c) return false;
        r = EntryFieldRect(*c, fm);
        // A box of several lines is measured anew from Length, plus two characters: Length 10,
        // CharWidth 8 and HalfCharWidth 4 give 12 * 8 + 8 = 104.
        if (c->DisplayLines != 1) r.W = (std::int64_t(c->Length) + 2) * fm.CharWidth + 2 * fm.HalfCharWidth;
        if (c->Border != 0) {
            const double p = double(c->BorderWidth) * double(s);
            // Border styles 1 and 2 count the scaled pen width less its half: a scaled width of 6
            // gives e = 6 - 3 = 3, while style 0 gives the full 6.
            std::int64_t e = c->BorderStyle == 1 || c->BorderStyle == 2 ? RoundedPixel(p) - RoundedPixel(p / 2) : RoundedPixel(p);
            if (e < 1) e = 1;
            r = {r.X - e, r.Y - e, r.W + 2 * e, r.H + 2 * e};
        }
        // Added after the border, so that the shadow widens the outer edge and not the bare field.
        WidenByShadow(r, *c, s);
        return true;
    }
    case kPickList: {
        const PickRecord* p = m_.PickAt(index);
        if (!p) return false;
        r.X = ScaledPixel(p->Xcoord1, s);
        r.Y = ScaledPixel(p->Ycoord1, s);
        // Both kinds with the combo box's columns.
        r.W = fm.ComboBoxWidth + (std::int64_t(p->Length) - 1) * fm.ComboBoxCharWidth;
        // The top moves up and the height grows by the same amount, so the bottom stays: Y 50,
        // QuarterCharWidth 2 and a box height of 20 give Y 49, H 21, ending at 70.
        if (p->Type == 0) {
            r.Y = r.Y - fm.QuarterCharWidth + 1;
            r.H = ComboBoxHeight() + fm.QuarterCharWidth - 1;
        } else {
            r.H = (std::int64_t(p->Height) - 1) * fm.CharHeight + ListBoxHeight();
        }
        WidenByShadow(r, *p, s);
        return true;
    }
    default: return false;
    }
}

void FormMarks::EraseFocusCursor(int kind, int index)
{
    // Held by name until the method returns; an unnamed temporary would be gone before the first
    // drawing call.
    const DrawingBar bar(redraw_.platform());
    FormsDebugLog* log = m_.Log();
    const bool routines = log && log->DebugActive() && log->DebugRoutines();
    if (routines) log->WriteToDebugFile("enter", "EraseFocusCursor: OldFocusObj = " + std::to_string(m_.OldFocusObj()));
    FormsWindowPort& w = m_.Window();
    for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1, LiveControl::MultiPickBox,
                          LiveControl::SinglePickBox})
        w.HideLiveControl(c);
    PixelRect r;
    if (EraseRect(kind, index, r)) CopyBack(r);
    if (routines) log->WriteToDebugFile("exit", "EraseFocusCursor");
}

void FormMarks::UpdatePickBackground()
{
    const PickRecord* p = m_.PickAt(m_.EntryIndex(m_.CurFocusObj()));
    if (!p) return;
    const FieldMetrics fm = Metrics();
    // The strip spans the full height of the layer, whatever the list's own Y and height. With a
    // scaled X of 100, Length 10, CharWidth 8 and HalfCharWidth 4 it runs from 96 for 88 pixels.
    const std::int64_t x = ScaledPixel(p->Xcoord1, fm.ScaleFactor) - fm.HalfCharWidth;
    const std::int64_t w = std::int64_t(p->Length) * fm.CharWidth + 2 * fm.HalfCharWidth;
    const std::int64_t h = picture_.Layers().cursor.image.height();
    FormsDebugLog* log = m_.Log();
    if (log && log->DebugActive() && log->DebugRoutines()) log->WriteToDebugFile("enter", "UpdatePickBackground");
    redraw_.CopyCursorToWindow(x, 0, w, h);
    if (log && log->DebugActive() && log->DebugRoutines()) log->WriteToDebugFile("exit", "UpdatePickBackground");
}

void FormMarks::DrawMouseCursor(int kind, int index)
{
    const DrawingBar bar(redraw_.platform());
    FormsDebugLog* log = m_.Log();
    const bool routines = log && log->DebugActive() && log->DebugRoutines();
    if (routines) log->WriteToDebugFile("enter", "DrawMouseCursor: CurMouseObj = " + std::to_string(m_.CurMouseObj()));
    if (m_.EntryType(m_.CurFocusObj()) == kPickList && m_.CurMouseObj() != m_.CurFocusObj()) {
        const PickRecord* p = m_.PickAt(m_.EntryIndex(m_.CurFocusObj()));
        if (p && p->Type == 0) UpdatePickBackground();
    }
    const FieldMetrics fm = Metrics();
    PixelRect r;
    switch (kind) {
    case kButton: {
        const ButtonRecord* b = m_.ButtonAt(index);
        if (!b || !ScrollRect(kind, index, r)) break;
        const std::int64_t x = r.X, y = r.Y, w = r.W, h = r.H;
        // A button with a FocusAffect gets no frame here, but its area is still copied to the
        // window.
        if (b->FocusAffect.empty()) RaisedFrame(x, y, w, h);
        redraw_.CopyCursorToWindow(x - 1, y - 1, w + 2, h + 2);
        break;
    }
    case kCheck:
    case kRadio:
        if (!ScrollRect(kind, index, r)) break;
        Frame(r, kGrey);
        redraw_.CopyCursorToWindow(r.X - 1, r.Y - 1, r.W + 2, r.H + 2);
        break;
    case kEntryBox:
    case kPickList:
    case kClickMap: {
        if (!RestoreRect(m_, kind, index, fm, LineHeight(), r)) break;
        const std::int64_t x = r.X, y = r.Y, w = r.W, h = r.H;
        // Four strips that meet without overlapping. For x 10, y 20, w 30, h 12 the top covers
        // columns 10 to 38 of row 20, the sides rows 20 to 29, and the bottom lies on row 30, one
        // row above the rectangle's last.
        Rect(x, y, w - 1, 1, kGrey);
        Rect(x + w - 1, y, 1, h - 2, kGrey);
        Rect(x, y + h - 2, w, 1, kGrey);
        Rect(x, y, 1, h - 2, kGrey);
        redraw_.CopyCursorToWindow(x, y, w, h);
        break;
    }
    default: break;
    }
    if (routines) log->WriteToDebugFile("exit", "DrawMouseCursor");
}

} // namespace mv::forms
