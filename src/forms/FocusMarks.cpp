// The focus mark of the forms window and the scrolling to the focus.
#include "forms/FormMarks.h"

#include "forms/DrawingBar.h"
#include "forms/FormScript.h"
#include "forms/FormsModel.h"
#include "forms/RedrawEngine.h"
#include "forms/SizeTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mv::forms {

namespace {

constexpr int kGrey = 0x808080;
constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0;

// Integer division that cuts towards zero, as the offsets are computed.
std::int64_t Cut(std::int64_t a, std::int64_t b) { return b ? a / b : 0; }
// A fraction of a length, rounded to the nearest whole number, halves to even.
std::int64_t Part(double f, std::int64_t v) { return static_cast<std::int64_t>(std::nearbyint(f * double(v))); }
// Upward division for positive values.
std::int64_t Ceil(std::int64_t a, std::int64_t b) { return b > 0 ? (a + b - 1) / b : 0; }

} // namespace

// Starts from the hooks already set and replaces only its own, so those installed by others
// survive. The hooks hold a pointer to this object, which must live as long as the engine may call
// them.
void FormMarks::Install()
{
    RedrawEngine::Hooks h = redraw_.Calls();
    h.DrawFocusCursor = [this](int k, int i) { DrawFocusCursor(k, i); };
    h.EraseFocusCursor = [this](int k, int i) { EraseFocusCursor(k, i); };
    h.DrawMouseCursor = [this](int k, int i) { DrawMouseCursor(k, i); };
    h.DrawButtonRequest = [this](int i) { DrawButtonRequest(i); };
    h.MoveToNewOffSets = [this] { MoveToNewOffSets(); };
    h.LoadPickBox = [this](int i) { LoadPickBox(i); };
    h.SetLiveEntryText = [this](const std::string& t) { return SetLiveEntryText(t); };
    redraw_.SetCalls(std::move(h));
}

// The measures are looked up afresh on each call, so they follow a change of the picture's size
// index.
FieldMetrics FormMarks::Metrics() const { return FieldMetricsOf(picture_.SizeIndex()); }
int FormMarks::LineHeight() const { return SizeRow(picture_.SizeIndex()).EntryHeight; }
int FormMarks::ListBoxHeight() const { return SizeRow(picture_.SizeIndex()).ListHeight; }
int FormMarks::ComboBoxHeight() const { return SizeRow(picture_.SizeIndex()).ComboHeight; }
// Offsets count characters, not pixels: an Xoffset of 5 with characters 8 pixels wide is 40
// pixels. The product is formed in 64 bits.
std::int64_t FormMarks::Left() const { return std::int64_t(redraw_.View.Xoffset) * redraw_.View.CharWidth; }
std::int64_t FormMarks::Top() const { return std::int64_t(redraw_.View.Yoffset) * redraw_.View.CharHeight; }

// Limits a span to the range from 16 pixels before the picture up to shown, changing both
// arguments. With shown = 800, a start of -100 and a size of 150 become -16 and 66, so the end
// stays at 50. A span wholly past the end becomes 800 with size 0, and a negative size counts as
// 0.
void FormMarks::ShownSpan(std::int64_t& from, std::int64_t& size, std::int64_t shown)
{
    constexpr std::int64_t kEdge = 16;
    const std::int64_t first = std::clamp<std::int64_t>(from, -kEdge, shown);
    const std::int64_t end = std::clamp<std::int64_t>(from + std::max<std::int64_t>(size, 0), first, shown);
    from = first;
    size = end - first;
}

std::int64_t FormMarks::ShownWidth() const
{
    // The window may be larger than the layer, and a layer without an image has width 0, so the
    // larger of the two counts.
    return std::max<std::int64_t>(picture_.Layers().cursor.image.width(), redraw_.View.DisplayWidth);
}

std::int64_t FormMarks::ShownHeight() const
{
    return std::max<std::int64_t>(picture_.Layers().cursor.image.height(), redraw_.View.DisplayHeight);
}

// Marks go on the cursor layer only. They reach the window when the caller copies the area.
void FormMarks::Rect(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int colour)
{
    picture_.Layers().DrawRectOnBitmap("cursor", x, y, w, h, colour);
}

// Draws a grey ring one pixel outside the box, then a grey right and bottom edge and a white top
// and left edge inside it. White comes last, so the top right and bottom left corner pixels, which
// both colours share, end up white.
void FormMarks::RaisedFrame(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    Rect(x + w, y - 1, 1, h + 2, kGrey);
    Rect(x - 1, y + h, w + 2, 1, kGrey);
    Rect(x - 1, y - 1, w + 2, 1, kGrey);
    Rect(x - 1, y - 1, 1, h + 2, kGrey);
    Rect(x + w - 1, y, 1, h, kGrey);
    Rect(x, y + h - 1, w, 1, kGrey);
    Rect(x, y, w, 1, kWhite);
    Rect(x, y, 1, h, kWhite);
}

// The ring lies just outside r and leaves its content alone: a box at 10,10 of 12 by 12 gets a
// frame over pixels 9 to 22 each way. Callers must therefore copy one pixel more on each side.
void FormMarks::Frame(const PixelRect& r, int colour)
{
    Rect(r.X - 1, r.Y - 1, r.W + 2, 1, colour);
    Rect(r.X + r.W, r.Y - 1, 1, r.H + 2, colour);
    Rect(r.X - 1, r.Y + r.H, r.W + 2, 1, colour);
    Rect(r.X - 1, r.Y - 1, 1, r.H + 2, colour);
}

// Gives a control's box in layer pixels, from the script's coordinates and the present scale. On a
// missing record or an unknown kind it returns false and leaves r as it was, so r may be used only
// after true.
bool FormMarks::ScrollRect(int kind, int index, PixelRect& r)
{
    const FieldMetrics fm = Metrics();
    const float s = fm.ScaleFactor;
    switch (kind) {
    case kButton:
        if (const ButtonRecord* b = m_.ButtonAt(index)) {
            // The differences are taken in 64 bits, so extreme coordinates cannot overflow, and
            // the distance is scaled as a whole.
            r = {ScaledPixel(b->Xcoord1, s), ScaledPixel(b->Ycoord1, s),
                 ScaledPixel(std::llabs(std::int64_t(b->Xcoord2) - b->Xcoord1), s),
                 ScaledPixel(std::llabs(std::int64_t(b->Ycoord2) - b->Ycoord1), s)};
            return true;
        }
        return false;
    case kCheck:
    case kRadio: {
        int x = 0, y = 0;
        if (kind == kCheck) {
            const CheckRecord* c = m_.CheckAt(index);
            if (!c) return false;
            x = c->Xcoord1, y = c->Ycoord1;
        } else {
            const RadioRecord* c = m_.RadioAt(index);
            if (!c) return false;
            x = c->Xcoord1, y = c->Ycoord1;
        }
        // Check and radio marks have no size of their own: the side is 12 units, which is 18
        // pixels at a scale of 1.5.
        const std::int64_t side = ScaledPixel(12, s);
        r = {ScaledPixel(x, s), ScaledPixel(y, s), side, side};
        return true;
    }
    case kEntryBox:
        if (const CursorRecord* c = m_.CursorAt(index)) {
            r.X = ScaledPixel(c->Xcoord1, s);
            r.Y = ScaledPixel(c->Ycoord1, s);
            // One line has half a character of room on each side; more lines get two extra columns
            // and one half. With characters 8 wide, a half of 4 and Length 10, that is 88 against
            // 100 pixels.
            if (c->DisplayLines == 1) {
                r.W = std::int64_t(c->Length) * fm.CharWidth + 2 * fm.HalfCharWidth;
                r.H = fm.CharHeight + 2 * fm.QuarterCharWidth;
            } else {
                r.W = (std::int64_t(c->Length) + 2) * fm.CharWidth + fm.HalfCharWidth;
                r.H = std::int64_t(c->DisplayLines) * fm.CharHeight + 2 * fm.QuarterCharWidth;
            }
            return true;
        }
        return false;
    case kPickList:
        if (const PickRecord* p = m_.PickAt(index)) {
            r.X = ScaledPixel(p->Xcoord1, s);
            r.Y = ScaledPixel(p->Ycoord1, s);
            // ComboBoxWidth already includes the first character, so Length 10 adds nine more. In
            // the same way ListBoxHeight includes the first row of a list, so Height 5 adds four.
            if (p->Type == 0) {
                r.W = fm.ComboBoxWidth + (std::int64_t(p->Length) - 1) * fm.ComboBoxCharWidth;
                r.H = ComboBoxHeight();
            } else {
                r.W = (std::int64_t(p->Length) + 2) * fm.CharWidth;
                r.H = (std::int64_t(p->Height) - 1) * fm.CharHeight + ListBoxHeight();
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Scrolls a control into view before it is marked. While the redraw is held, or without a record,
// neither the scroll position nor objRect_ changes.
void FormMarks::ScrollStep(int kind, int index)
{
    if (redraw_.FocusRedrawHold()) return;
    PixelRect r;
    if (!ScrollRect(kind, index, r)) return;
    // MoveDisplayForCursor reads the box from this member, so it must be stored first.
    objRect_ = r;
    if (verticalScroll_.Enabled || horizontalScroll_.Enabled) MoveDisplayForCursor();
}

// Works out new offsets that bring objRect_ into the window, one axis at a time, and redraws only
// if one of them changed. A box that is wholly visible leaves its axis alone, and one that nearly
// fills the window is aligned at its start.
void FormMarks::MoveDisplayForCursor()
{
    const VisibleArea& v = redraw_.View;
    const std::int64_t x = objRect_.X, y = objRect_.Y, w = objRect_.W, h = objRect_.H;
    const std::int64_t CH = v.CharHeight, CW = v.CharWidth, DH = v.DisplayHeight, DW = v.DisplayWidth;
    redrawFocusCursor_ = 0;
    std::int64_t newX = v.Xoffset, newY = v.Yoffset;
    if (verticalScroll_.Enabled) {
        const std::int64_t top = Top();
        if (y >= top && y + h <= top + DH) {
        } else if (h >= DH - CH) {
            newY = Cut(y, CH);
        } else if (y < top) {
            // A box above the window is placed about 40% down it, so that some of what precedes it
            // shows. With DH = 400, CH = 20 and y = 1000 the offset is (1000 - 160) / 20 = 42,
            // which puts the box 160 pixels down. A box of 60% or more starts one row below the
            // top instead.
            newY = h < Part(0.6, DH) ? Cut(y - Part(0.4, DH), CH) : Cut(y, CH) - 1;
        } else if (h <= Part(0.4, DH)) {
            // A small box below the window lands about 60% down: with the same numbers (1000 -
            // 240) / 20 = 38, so it starts 240 pixels down.
            newY = Cut(y - Part(0.6, DH), CH);
        } else {
            // Its bottom edge one row inside the window.
            newY = Ceil(y + h - DH, CH) + 1;
        }
        // Near the top of the form the sum goes below 0: y = 100 gives (100 - 160) / 20 = -3. The
        // limits are applied last, so they hold for each of the cases above.
        if (newY < 0) newY = 0;
        if (newY > verticalScroll_.Max) newY = verticalScroll_.Max;
    }
    if (horizontalScroll_.Enabled) {
        // Sideways there is no 40% or 60% placing; the box is brought just inside the nearer edge
        // with one column to spare.
        const std::int64_t left = Left();
        if (x >= left && x + w <= left + DW) {
        } else if (w >= DW - CW) {
            newX = Cut(x, CW);
        } else if (x < left) {
            newX = Cut(x, CW) - 1;
        } else {
            // Its right edge one column inside the window.
            newX = Ceil(x + w - DW, CW) + 1;
        }
        if (newX < 0) newX = 0;
        if (newX > horizontalScroll_.Max) newX = horizontalScroll_.Max;
    }
    // The offsets, the last values and the bars are brought into step before anything is redrawn,
    // since the redraw reads the new offsets.
    if (newY != v.Yoffset || newX != v.Xoffset) {
        FormsDebugLog* log = m_.Log();
        const bool routines = log && log->DebugActive() && log->DebugRoutines();
        if (routines)
            log->WriteToDebugFile("enter", "MoveDisplayForCursor - both vertical and horizontal scroll are enabled");
        redraw_.View.Yoffset = static_cast<int>(newY);
        lastVScrollValue_ = static_cast<int>(newY);
        // Setting a bar can report a scroll. While this flag is set ScrollBarMoved refuses such
        // reports, so the program's own change is not taken for the user's.
        ignoreScrollEvent_ = true;
        verticalScroll_.Value = redraw_.View.Yoffset;
        redraw_.View.Xoffset = static_cast<int>(newX);
        lastHScrollValue_ = static_cast<int>(newX);
        horizontalScroll_.Value = redraw_.View.Xoffset;
        if (scrollBarsWritten_) scrollBarsWritten_();
        ignoreScrollEvent_ = false;
        redrawFocusCursor_ = -1;
        if (routines) log->WriteToDebugFile("exit", "MoveDisplayForCursor");
    }
    if (redrawFocusCursor_) {
        MoveToNewOffSets();
        redrawFocusCursor_ = 0;
    }
}

// Shifts the open live control to match the new offsets and then copies the visible area. The
// offsets must already be set. The copy is made even when no live control is showing.
void FormMarks::MoveToNewOffSets()
{
    const DrawingBar bar(redraw_.platform());
    FormsDebugLog* log = m_.Log();
    if (log && log->DebugActive() && log->DebugRoutines())
        log->WriteToDebugFile("status", "MoveToNewOffSets: Xoffset = " + std::to_string(redraw_.View.Xoffset) +
                                            "; Yoffset = " + std::to_string(redraw_.View.Yoffset));
    FormsWindowPort& w = m_.Window();
    const int i = m_.EntryIndex(m_.CurFocusObj());
    const FieldMetrics fm = Metrics();
    const float s = fm.ScaleFactor;
    // The box's corner in layer pixels, where its placing put it.
    auto at = [&](LiveControl c, std::int64_t x, std::int64_t y) {
        // Only the position matters here, so the span has size 0. The limit is applied in layer
        // pixels, before the offset is taken off.
        std::int64_t none = 0;
        ShownSpan(x, none, ShownWidth());
        ShownSpan(y, none, ShownHeight());
        w.MoveLiveControl(c, WindowPixels(x - Left()), WindowPixels(y - Top()));
    };
    const CursorRecord* c = m_.CursorAt(i);
    const PickRecord* p = m_.PickAt(i);
    // At most one control is moved: the first in this chain that is visible and has a record for
    // the focused object. Entry boxes are set in by half a character and a quarter, which leaves
    // room for the drawn border.
    if (c && w.LiveControlVisible(LiveControl::EntryBox0))
        at(LiveControl::EntryBox0, ScaledPixel(c->Xcoord1, s) + fm.HalfCharWidth,
           ScaledPixel(c->Ycoord1, s) + fm.QuarterCharWidth);
    else if (c && w.LiveControlVisible(LiveControl::EntryBox1))
        at(LiveControl::EntryBox1, ScaledPixel(c->Xcoord1, s) + fm.HalfCharWidth,
           ScaledPixel(c->Ycoord1, s) + fm.QuarterCharWidth);
    else if (p && w.LiveControlVisible(LiveControl::SinglePickBox))
        at(LiveControl::SinglePickBox, ScaledPixel(p->Xcoord1, s), ScaledPixel(p->Ycoord1, s) - fm.QuarterCharWidth + 1);
    else if (p && w.LiveControlVisible(LiveControl::MultiPickBox))
        at(LiveControl::MultiPickBox, ScaledPixel(p->Xcoord1, s), ScaledPixel(p->Ycoord1, s));
    redraw_.CopyVisibleArea();
}

// Scrolls to the focused control, marks it and settles the keyboard focus. Scrolling comes first
// because it copies the whole visible area and the mark must be copied at the new offsets. Entry
// boxes and pick lists have steps of their own.
void FormMarks::DrawFocusCursor(int kind, int index)
{
    const DrawingBar bar(redraw_.platform());
    FormsDebugLog* log = m_.Log();
    const bool routines = log && log->DebugActive() && log->DebugRoutines();
    if (routines) log->WriteToDebugFile("enter", "DrawFocusCursor: CurFocusObj = " + std::to_string(m_.CurFocusObj()));
    redrawFocusCursor_ = 0;
    switch (kind) {
    case kButton:
        ScrollStep(kind, index);
        ButtonMark(index);
        KeyboardFocusStep();
        break;
    case kCheck:
    case kRadio: {
        ScrollStep(kind, index);
        PixelRect r;
        if (ScrollRect(kind, index, r)) {
            objRect_ = r;
            Frame(r, kBlack);
            // One pixel more on each side, because Frame draws outside the box.
            redraw_.CopyCursorToWindow(r.X - 1, r.Y - 1, r.W + 2, r.H + 2);
        }
        KeyboardFocusStep();
        break;
    }
    case kEntryBox: EntryBoxStep(index); break;
    case kPickList: PickListStep(index); break;
    default: KeyboardFocusStep(); break;
    }
    if (routines)
        log->WriteToDebugFile("exit", "DrawFocusCursor - RedrawFocusCursor = " + std::to_string(redrawFocusCursor_));
}

// Repaints one button after a press or release without touching the keyboard focus. A button that
// is held down, focused or under the mouse gets its mark again; otherwise its area is put back
// without one.
void FormMarks::DrawButtonRequest(int index)
{
    const DrawingBar bar(redraw_.platform());
    FormsDebugLog* log = m_.Log();
    const bool routines = log && log->DebugActive() && log->DebugRoutines();
    if (routines) log->WriteToDebugFile("enter", "DrawButtonRequest: ButtonIndex = " + std::to_string(index));
    // The key or mouse that pressed it leaves the keyboard where it is: an
    // open live box keeps it, and so does the picture.
    ScrollStep(kButton, index);
    // The focus and mouse members hold indexes in the object list, not button numbers, so the
    // button is translated first. Only results above 0 count as found.
    const int listIndex = m_.GetObjectIndexByType(kButton, index);
    const bool marked = listIndex > 0 && (listIndex == m_.CurFocusObj() || listIndex == m_.OldMouseObj());
    PixelRect r;
    if (redraw_.ShowButtonDown() || marked) ButtonMark(index);
    else if (RestoreRect(m_, kButton, index, Metrics(), LineHeight(), r)) CopyBack(r);
    if (routines) log->WriteToDebugFile("exit", "DrawButtonRequest");
}

void FormMarks::ButtonMark(int index)
{
    const ButtonRecord* b = m_.ButtonAt(index);
    PixelRect r;
    if (!b || !ScrollRect(kButton, index, r)) return;
    objRect_ = r;
    const std::int64_t x = r.X, y = r.Y, w = r.W, h = r.H;
    // A pressed button reverses the inner edges of RaisedFrame: grey at the top and left, white at
    // the right and bottom. A button with a ClickAffect or FocusAffect of its own gets no frame in
    // that state, but its area is still copied to the window.
    if (redraw_.ShowButtonDown()) {
        if (b->ClickAffect.empty()) {
            Rect(x - 1, y - 1, w + 2, 1, kGrey);
            Rect(x + w, y - 1, 1, h + 2, kGrey);
            Rect(x - 1, y + h, w + 2, 1, kGrey);
            Rect(x - 1, y - 1, 1, h + 2, kGrey);
            Rect(x, y, w, 1, kGrey);
            Rect(x, y, 1, h, kGrey);
            Rect(x + w - 1, y, 1, h, kWhite);
            Rect(x, y + h - 1, w, 1, kWhite);
        }
    } else if (b->FocusAffect.empty()) {
        RaisedFrame(x, y, w, h);
    }
    redraw_.CopyCursorToWindow(x - 1, y - 1, w + 2, h + 2);
}

void FormMarks::KeyboardFocusStep()
{
    FormsWindowPort& w = m_.Window();
    // The picture takes the keyboard only when the forms window is already in front, so drawing a
    // mark does not pull the focus from another window. The window is enabled in either case.
    if (w.FormsWindowIsForeground() && !w.PictureHasFocus()) w.FocusPicture();
    w.SetFormsWindowEnabled(true);
}

void FormMarks::SetScrollBars(int backgroundWidth, int backgroundHeight, int& savedXoffset, int& savedYoffset)
{
    VisibleArea& v = redraw_.View;
    SetScrollBar(verticalScroll_, v.DisplayHeight, backgroundHeight, v.CharHeight, v.Yoffset, savedYoffset);
    SetScrollBar(horizontalScroll_, v.DisplayWidth, backgroundWidth, v.CharWidth, v.Xoffset, savedXoffset);
    // Taken after both bars are set, so a bar that reports the value it was just given does not
    // count as moved.
    lastVScrollValue_ = verticalScroll_.Value;
    lastHScrollValue_ = horizontalScroll_.Value;
}

// Decides whether a report from a bar is a real move: the bar must be enabled, not being set by
// the program, and at a new value. A second report of 7 in a row returns false. True only means
// that the value was recorded; the view offsets are not changed here.
bool FormMarks::ScrollBarMoved(bool vertical, int value)
{
    ScrollBarValues& bar = vertical ? verticalScroll_ : horizontalScroll_;
    int& last = vertical ? lastVScrollValue_ : lastHScrollValue_;
    if (!bar.Enabled || ignoreScrollEvent_ || value == last) return false;
    last = value;
    bar.Value = value;
    return true;
}

} // namespace mv::forms
