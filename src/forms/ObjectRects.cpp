/*
 * Works out where each kind of object lies, from the unscaled corners and character counts in its
 * record. The PixelRect functions scale a corner to whole pixels through ScaledPixel and add
 * character cells taken from FieldMetrics, which FieldMetricsOf fills from one row of the size
 * table. The ObjectArea functions work in double from a scale or a FormsView and keep fractional
 * edges. RestoreRect and EntryListArea choose the right calculation for an object's kind, the
 * first by kind and index, the second by its place in the object list.
 */
#include "forms/ObjectRects.h"

#include "forms/ScriptText.h"
#include "forms/SizeTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mv::forms {

FieldMetrics FieldMetricsOf(int sizeIndex)
{
    const SizeTableRow* row = &SizeRow(sizeIndex);
    // A row without a character height is replaced whole by row 2, so the scale factor and the
    // widths also come from there and stay consistent with each other.
    if (row->CharHeight == 0) row = &SizeRow(2);
    const CellMetrics c = MetricsOf(*row);
    FieldMetrics m;
    m.ScaleFactor = row->ScaleFactor;
    m.CharWidth = c.CharWidth;
    m.CharHeight = c.CharHeight;
    m.HalfCharWidth = c.HalfCharWidth;
    m.QuarterCharWidth = c.QuarterCharWidth;
    m.ComboBoxWidth = row->ComboBaseWidth;
    m.ComboBoxCharWidth = row->ComboCharWidth;
    m.ListBoxWidth = row->ListBaseWidth;
    m.ListBoxCharWidth = row->ListCharWidth;
    return m;
}

// Gives 0 for infinity or NaN. The clamp comes before the cast because converting a double outside
// the integer's range is undefined. Halves go to the even neighbour by default: 2.5 gives 2 and
// 3.5 gives 4.
std::int64_t RoundedPixel(double v)
{
    if (!std::isfinite(v)) return 0;
    // Far beyond any layer, and exact in a double.
    constexpr double limit = 9007199254740992.0;  // 2^53
    return static_cast<std::int64_t>(std::nearbyint(std::clamp(v, -limit, limit)));
}

// Both factors are widened to double, so a large coordinate is not rounded to float precision
// first. 11 at scale 1.5 is 16.5 and gives 16.
std::int64_t ScaledPixel(std::int64_t v, float scaleFactor)
{
    return RoundedPixel(static_cast<double>(v) * static_cast<double>(scaleFactor));
}

// The clamp makes the narrowing to int lossless for values inside the limit and pins those beyond
// it, instead of letting them wrap.
int WindowPixels(std::int64_t v)
{
    constexpr std::int64_t limit = 16'777'215;
    return static_cast<int>(std::clamp<std::int64_t>(v, -limit, limit));
}

namespace {

// Entry boxes and display fields: Length characters by DisplayLines lines,
// with the text margins on every side.
template <class Record>
PixelRect TextFieldRect(const Record& r, const FieldMetrics& m)
{
    PixelRect p;
    p.X = ScaledPixel(r.Xcoord1, m.ScaleFactor);
    p.Y = ScaledPixel(r.Ycoord1, m.ScaleFactor);
    // Character sizes already belong to the chosen size row, so only the corner is scaled. Ten
    // characters of width 8 with a half width of 4 give 88. The 64-bit product avoids int
    // overflow.
    p.W = std::int64_t(r.Length) * m.CharWidth + 2 * m.HalfCharWidth;
    p.H = std::int64_t(r.DisplayLines) * m.CharHeight + 2 * m.QuarterCharWidth;
    return p;
}

} // namespace

PixelRect EntryFieldRect(const CursorRecord& r, const FieldMetrics& m) { return TextFieldRect(r, m); }

PixelRect DisplayFieldRect(const DisplayFieldRecord& r, const FieldMetrics& m) { return TextFieldRect(r, m); }

PixelRect PickFieldRect(const PickRecord& r, const FieldMetrics& m)
{
    PixelRect p;
    p.X = ScaledPixel(r.Xcoord1, m.ScaleFactor);
    p.Y = ScaledPixel(r.Ycoord1, m.ScaleFactor);
    if (r.Type == 0) {
        // The base width already covers the first character, so only Length - 1 more are added: a
        // base of 30, a character width of 8 and a Length of 5 give 62.
        p.W = m.ComboBoxWidth + (std::int64_t(r.Length) - 1) * m.ComboBoxCharWidth;
        p.H = m.CharHeight + 2 * m.QuarterCharWidth;
    } else {
        p.W = m.ListBoxWidth + (std::int64_t(r.Length) - 1) * m.ListBoxCharWidth;
        p.H = std::int64_t(r.Height) * m.CharHeight + m.QuarterCharWidth;
    }
    return p;
}

namespace {

// The area inside a text field's margins: the corner moves in by one margin and the size leaves
// both out, so the 88-pixel field above has an 80-pixel value area.
PixelRect ValueRect(int x, int y, int length, int lines, const FieldMetrics& m)
{
    PixelRect p;
    p.X = ScaledPixel(x, m.ScaleFactor) + m.HalfCharWidth;
    p.Y = ScaledPixel(y, m.ScaleFactor) + m.QuarterCharWidth;
    p.W = std::int64_t(length) * m.CharWidth;
    p.H = std::int64_t(lines) * m.CharHeight;
    return p;
}

} // namespace

PixelRect EntryValueRect(const CursorRecord& r, const FieldMetrics& m)
{
    return ValueRect(r.Xcoord1, r.Ycoord1, r.Length, r.DisplayLines, m);
}

PixelRect DisplayValueRect(const DisplayFieldRecord& r, const FieldMetrics& m)
{
    return ValueRect(r.Xcoord1, r.Ycoord1, r.Length, r.DisplayLines, m);
}

PixelRect PickValueRect(const PickRecord& r, const FieldMetrics& m)
{
    return ValueRect(r.Xcoord1, r.Ycoord1, r.Length, r.Type == 0 ? 1 : r.Height, m);
}

// Returns false for an unknown kind or a missing record and then leaves out untouched; callers
// must test the result before using it.
bool RestoreRect(FormsModel& model, int kind, int index, const FieldMetrics& m, int lineHeight, PixelRect& out)
{
    const float s = m.ScaleFactor;
    // One operand is widened before the subtraction, so corners far apart cannot overflow int, and
    // the size never comes out negative.
    auto extent = [s](int a, int b) { return ScaledPixel(std::llabs(std::int64_t(b) - a), s); };
    // The same 12 units that Box12 uses for check boxes and radio buttons.
    const std::int64_t side = ScaledPixel(12, s);
    PixelRect r;
    switch (kind) {
    case kButton:
        if (const ButtonRecord* b = model.ButtonAt(index)) {
            // One pixel is added on every side, so the origin moves by 1 and the size grows by 2.
            // With x corners 10 and 50 at scale 2, the rectangle starts at 19 and is 82 wide.
            r = {ScaledPixel(b->Xcoord1, s) - 1, ScaledPixel(b->Ycoord1, s) - 1, extent(b->Xcoord1, b->Xcoord2) + 2,
                 extent(b->Ycoord1, b->Ycoord2) + 2};
            break;
        }
        return false;
    case kCheck:
        if (const CheckRecord* c = model.CheckAt(index)) {
            r = {ScaledPixel(c->Xcoord1, s) - 1, ScaledPixel(c->Ycoord1, s) - 1, side + 2, side + 2};
            break;
        }
        return false;
    case kRadio:
        if (const RadioRecord* c = model.RadioAt(index)) {
            r = {ScaledPixel(c->Xcoord1, s) - 1, ScaledPixel(c->Ycoord1, s) - 1, side + 2, side + 2};
            break;
        }
        return false;
    case kEntryBox:
        if (const CursorRecord* c = model.CursorAt(index)) {
            r = EntryFieldRect(*c, m);
            break;
        }
        return false;
    case kPickList:
        if (const PickRecord* p = model.PickAt(index)) {
            r = PickFieldRect(*p, m);
            break;
        }
        return false;
    case kClickMap:
        if (const ClickMapRecord* c = model.ClickMapAt(index)) {
            r = {ScaledPixel(c->Xcoord1, s), ScaledPixel(c->Ycoord1, s), extent(c->Xcoord1, c->Xcoord2),
                 extent(c->Ycoord1, c->Ycoord2)};
            break;
        }
        return false;
    case kDisplayField:
        if (const DisplayFieldRecord* d = model.DisplayFieldAt(index)) {
            // The margins go outwards from the scaled corner here, and lines are counted in
            // lineHeight, which no other kind uses.
            r = {ScaledPixel(d->Xcoord1, s) - m.HalfCharWidth, ScaledPixel(d->Ycoord1, s) - m.QuarterCharWidth,
                 std::int64_t(d->Length) * m.CharWidth + 2 * m.HalfCharWidth,
                 std::int64_t(d->DisplayLines) * lineHeight + 2 * m.QuarterCharWidth};
            break;
        }
        return false;
    default:
        return false;
    }
    out = r;
    return true;
}

namespace {

// Each edge is computed in full, then held in single precision once.
float Edge(double v) { return static_cast<float>(v); }

ObjectArea Corners(double s, int x1, int y1, int x2, int y2)
{
    return {Edge(s * x1), Edge(s * y1), Edge(s * x2), Edge(s * y2)};
}

// Adding 12.0 makes the sum a double, so it cannot overflow int. At scale 1.25 an x of 10 gives
// edges 12.5 and 27.5, left unrounded.
ObjectArea Box12(double s, int x, int y)
{
    return {Edge(s * x), Edge(s * y), Edge(s * (x + 12.0)), Edge(s * (y + 12.0))};
}

// One call operator for each kind of record.
template <typename... Kinds>
struct Overloaded : Kinds... {
    using Kinds::operator()...;
};
// Lets Overloaded{...} work out its types from the lambdas given to it, as EntryListArea needs.
template <typename... Kinds>
Overloaded(Kinds...) -> Overloaded<Kinds...>;

} // namespace

ObjectArea ButtonArea(const ButtonRecord& r, double s) { return Corners(s, r.Xcoord1, r.Ycoord1, r.Xcoord2, r.Ycoord2); }
ObjectArea ClickMapArea(const ClickMapRecord& r, double s) { return Corners(s, r.Xcoord1, r.Ycoord1, r.Xcoord2, r.Ycoord2); }
ObjectArea CheckArea(const CheckRecord& r, double s) { return Box12(s, r.Xcoord1, r.Ycoord1); }
ObjectArea RadioArea(const RadioRecord& r, double s) { return Box12(s, r.Xcoord1, r.Ycoord1); }

// The corner is scaled, but the character width and control height are added unscaled, as the view
// gives them. No margins are included, unlike EntryFieldRect.
ObjectArea EntryArea(const CursorRecord& r, const FormsView& v)
{
    const double s = v.ScaleFactor;
    return {Edge(s * r.Xcoord1), Edge(s * r.Ycoord1),
            Edge(s * r.Xcoord1 + double(r.Length) * v.CharWidth),
            Edge(s * r.Ycoord1 + double(r.DisplayLines) * v.ControlHeight)};
}

ObjectArea PickArea(const PickRecord& r, const FormsView& v)
{
    const double s = v.ScaleFactor;
    // A single-pick list counts as one line high whatever its Height says.
    const int lines = r.Type == 0 ? 1 : r.Height;
    return {Edge(s * r.Xcoord1), Edge(s * r.Ycoord1),
            Edge(s * r.Xcoord1 + double(r.Length) * v.CharWidth),
            Edge(s * r.Ycoord1 + double(lines) * v.ControlHeight)};
}

// Each lambda handles one record type and stores its area. If VisitEntry calls none of them, the
// area is returned as it was default-built.
ObjectArea EntryListArea(FormsModel& m, int i, const FormsView& view)
{
    const double s = view.ScaleFactor;
    ObjectArea area;
    m.VisitEntry(i, Overloaded{
        [&](const ButtonRecord& r) { area = ButtonArea(r, s); },
        [&](const CheckRecord& r) { area = CheckArea(r, s); },
        [&](const CursorRecord& r) { area = EntryArea(r, view); },
        [&](const PickRecord& r) { area = PickArea(r, view); },
        [&](const RadioRecord& r) { area = RadioArea(r, s); },
        [&](const ClickMapRecord& r) { area = ClickMapArea(r, s); },
    });
    return area;
}

} // namespace mv::forms
