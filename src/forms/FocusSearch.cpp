// The object an arrow key leads to. Up and down scan the list in screen
// order for objects that overlap the start object's horizontal band and widen
// the band step by step; left and right look at strips beside the start
// object and widen its vertical band. Every widening stops at the layer's
// edges, and a band or strip edge that starts off the layer comes to the
// layer's edge in one step, so each search ends after a number of steps set
// by the layer's size, wherever the script placed its objects.

#include "forms/FormsModel.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace mv::forms {

namespace {

using L = long long;
// One widening moves a band edge by this much, or less where the layer's edge comes first: on a
// layer 640 wide, a right edge of 180 goes to 230, 280 and so on to 630, then 640.
constexpr L kStep = 50;

struct Rect {
    L x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A search coordinate worked out wider than the record's numbers, held in
// their range.
int Held(L v)
{
    return static_cast<int>(std::clamp<L>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The rectangle between a record's two corners.
template <typename Record>
Rect Spanned(const Record& r)
{
    return Rect{r.Xcoord1, r.Ycoord1, r.Xcoord2, r.Ycoord2};
}

// The rectangle of the given size at a record's first corner.
template <typename Record>
Rect Sized(const Record& r, L width, L height)
{
    return Rect{r.Xcoord1, r.Ycoord1, L(r.Xcoord1) + width, L(r.Ycoord1) + height};
}

} // namespace

// The outputs are written only on success; on false they keep the caller's values. The scans below
// preset theirs to 0 before calling.
bool FormsModel::GetSearchCoordinates(int Index, int& x1, int& y1, int& x2, int& y2)
{
    const RoutineLines routine(*this, "GetSearchCoordinates");
    if (Index < 1 || objectCount_ < 1)
        return false;
    const int k = EntryIndex(Index);
    std::optional<Rect> box;
    switch (EntryType(Index)) {
    case kButton:
        if (const ButtonRecord* r = ButtonAt(k)) box = Spanned(*r);
        break;
    case kCheck:
        if (const CheckRecord* r = CheckAt(k)) box = Sized(*r, 12, 12);
        break;
    case kEntryBox:
        // A Length of 10 gives a box 8 * 10 + 4 = 84 wide. Multiplying in L keeps a huge length
        // from overflowing int before Held clamps the result.
        if (const CursorRecord* r = CursorAt(k)) box = Sized(*r, 8 * L(r->Length) + 4, 16);
        break;
    case kPickList:
        if (const PickRecord* r = PickAt(k)) box = Sized(*r, 8 * L(r->Length) + 4, 14 * L(r->Height) + 2);
        break;
    case kRadio:
        if (const RadioRecord* r = RadioAt(k)) box = Sized(*r, 12, 12);
        break;
    case kClickMap:
        // A click map that holds the focus searches from its own rectangle.
        if (const ClickMapRecord* r = ClickMapAt(k)) box = Spanned(*r);
        break;
    default:
        break;
    }
    if (!box)
        return false;
    x1 = Held(box->x1);
    y1 = Held(box->y1);
    x2 = Held(box->x2);
    y2 = Held(box->y2);
    return true;
}

// Decides whether entry i may be reached at all, before its position is looked at. With skipGroup,
// radios of the start object's own group are passed over, so the arrow leaves the group instead of
// stepping inside it.
bool FormsModel::Candidate(int i, int start, bool skipGroup, const std::string& group)
{
    if (i == start)
        return false;
    const int type = EntryType(i);
    if (type == 0 || type == kClickMap)
        return false;
    if (skipGroup && type == kRadio) {
        const RadioRecord* r = RadioAt(EntryIndex(i));
        if (!r || SameUpper(r->Name, group))
            return false;
    }
    return true;
}

// Returns the first entry in list order that meets the band bx1..bx2, or 0. It compares no
// vertical positions, so it depends on the list being kept in screen order. With Index 4 of 6,
// down tries 5, 6 and its wrap 1, 2, 3; up tries 3, 2, 1 and its wrap 6, 5.
int FormsModel::VerticalScan(int Index, bool down, bool wrap, bool skipGroup,
                             const std::string& group, int bx1, int bx2)
{
    const int n = std::min(objectCount_, kMaxObjects);
    auto test = [&](int i) {
        if (!Candidate(i, Index, skipGroup, group))
            return false;
        int cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
        GetSearchCoordinates(i, cx1, cy1, cx2, cy2);
        // Touching edges count as overlap: for a band of 100..150, an object at 150..200 is a hit.
        // The last case catches an object wider than the band, whose edges both lie outside it.
        return cx1 == bx1 || (bx1 <= cx1 && cx1 <= bx2) || (bx1 <= cx2 && cx2 <= bx2) ||
               (cx1 <= bx1 && cx2 >= bx2);
    };
    if (down && !wrap) {
        for (int i = Index + 1; i <= n; ++i) if (test(i)) return i;
    } else if (down) {
        for (int i = 1; i <= Index - 1 && i <= n; ++i) if (test(i)) return i;
    } else if (!wrap) {
        for (int i = std::min(Index - 1, n); i >= 1; --i) if (test(i)) return i;
    } else {
        for (int i = n; i >= Index + 1; --i) if (test(i)) return i;
    }
    return 0;
}

FormsModel::SearchStart FormsModel::StartOfSearch(int Index, int flag)
{
    SearchStart s;
    GetSearchCoordinates(Index, s.x1, s.y1, s.x2, s.y2);
    // The RadioAt test also guards the dereference below, so a radio without a record searches
    // with no group to skip.
    s.skipGroup = flag != 0 && IsRadio(Index) && RadioAt(EntryIndex(Index));
    if (s.skipGroup)
        s.group = Upper(RadioAt(EntryIndex(Index))->Name);
    return s;
}

// Tries the start object's own band first, onward and then wrapped round the list, so an object
// straight in line past the wrap beats one ahead that needs a wider band. Index comes back when
// nothing is found, leaving the focus where it is.
int FormsModel::VerticalSearch(const char* name, int Index, int flag, bool down)
{
    const RoutineLines routine(*this, name);
    if (Index < 1 || objectCount_ < 1)
        return Index;
    const SearchStart start = StartOfSearch(Index, flag);
    const int sx1 = start.x1, sx2 = start.x2;
    const bool skipGroup = start.skipGroup;
    const std::string& group = start.group;
    const L W = backgroundWidth_;

    if (int h = VerticalScan(Index, down, false, skipGroup, group, sx1, sx2)) return h;
    if (int h = VerticalScan(Index, down, true, skipGroup, group, sx1, sx2)) return h;

    // Each pass starts again from the unwidened band; the wrapped part is tried only after the
    // onward part has failed at full width.
    for (bool wrap : {false, true}) {
        L x1 = sx1, x2 = sx2;
        int leftCand = 0, rightCand = 0;
        auto moveRight = [&] {
            while (x2 < W) {
                x2 = x2 < 0 ? 0 : std::min(x2 + kStep, W);
                if ((rightCand = VerticalScan(Index, down, wrap, skipGroup, group, int(x1), int(x2))))
                    break;
            }
        };
        auto moveLeft = [&] {
            while (x1 > 0) {
                x1 = x1 > W ? W : std::max<L>(x1 - kStep, 0);
                if ((leftCand = VerticalScan(Index, down, wrap, skipGroup, group, int(x1), int(x2))))
                    break;
            }
        };
        // The order matters: the second widening scans with the edge the first one has already
        // moved. When both edges have moved equally far, the side widened first wins, right for
        // down and left for up.
        if (down) { moveRight(); moveLeft(); }
        else { moveLeft(); moveRight(); }
        if (leftCand && rightCand) {
            const bool leftMovedMore = std::llabs(x1 - sx1) > std::llabs(x2 - sx2);
            if (down)
                return leftMovedMore ? leftCand : rightCand;
            return leftMovedMore ? rightCand : leftCand;
        }
        if (leftCand) return leftCand;
        if (rightCand) return rightCand;
    }
    return Index;
}

int FormsModel::SearchUpFrom(int Index, int flag)
{
    return VerticalSearch("SearchUpFrom", Index, flag, false);
}

int FormsModel::SearchDownFrom(int Index, int flag)
{
    return VerticalSearch("SearchDownFrom", Index, flag, true);
}

// Finds an object beside the start whose facing edge lies strictly between sL and sR and whose
// height meets by1..by2. It takes at most one hit from each side of Index in the list, the closest
// in list order, and then chooses between the two; 0 means no hit.
int FormsModel::SideStripScan(int Index, bool left, bool skipGroup, const std::string& group,
                              int sL, int sR, int by1, int by2)
{
    const int n = std::min(objectCount_, kMaxObjects);
    struct Hit {
        int i = 0;
        int cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    };
    auto test = [&](int i, Hit& h) {
        if (!Candidate(i, Index, skipGroup, group))
            return false;
        int cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
        GetSearchCoordinates(i, cx1, cy1, cx2, cy2);
        // Moving left, a candidate is placed by its right edge; moving right, by its left edge. In
        // a strip of 0..100, an edge at 99 counts and one at 100 doesn't.
        const int edge = left ? cx2 : cx1;
        if (!(sL < edge && edge < sR))
            return false;
        const bool meets = cy1 == by1 || cy2 == by2 || (cy1 >= by1 && cy2 <= by2) ||
                           (cy1 <= by1 && cy2 >= by2) || (by1 <= cy1 && cy1 <= by2) ||
                           (by1 <= cy2 && cy2 <= by2);
        if (!meets)
            return false;
        h = Hit{i, cx1, cy1, cx2, cy2};
        return true;
    };
    Hit a, b;
    for (int i = std::min(Index - 1, n); i >= 1; --i)
        if (test(i, a)) break;
    for (int i = Index + 1; i <= n; ++i)
        if (test(i, b)) break;
    if (!a.i) return b.i;
    if (!b.i) return a.i;
    // Aligned means that one vertical span contains the other. Such a hit beats one that only
    // partly overlaps the band, even if the other is closer.
    auto aligned = [&](const Hit& h) {
        return (h.cy1 >= by1 && h.cy2 <= by2) || (h.cy1 <= by1 && h.cy2 >= by2);
    };
    const bool alA = aligned(a), alB = aligned(b);
    if (alA != alB)
        return alA ? a.i : b.i;
    // With equal alignment the edge met first in the direction of travel wins: the greatest right
    // edge for left, the smallest left edge for right. A tie goes to the hit before Index.
    if (left)
        return a.cx2 >= b.cx2 ? a.i : b.i;
    return a.cx1 > b.cx1 ? b.i : a.i;
}

// For each vertical band, looks through the whole strip on the side of the arrow, then wraps to
// the layer's far edge and works back towards the start object in slices. Only when both fail does
// the band grow, so a wrapped object in line beats a nearer one in a higher or lower row.
int FormsModel::SideSearch(const char* name, int Index, int flag, bool left)
{
    const RoutineLines routine(*this, name);
    if (Index < 1 || objectCount_ < 1)
        return Index;
    const SearchStart start = StartOfSearch(Index, flag);
    const L W = backgroundWidth_, H = backgroundHeight_;
    L y1 = start.y1, y2 = start.y2;
    const L x1 = start.x1, x2 = start.x2;
    auto strip = [&](L a, L b) {
        return SideStripScan(Index, left, start.skipGroup, start.group, int(a), int(b), int(y1), int(y2));
    };
    for (;;) {
        if (int h = left ? strip(0, x1) : strip(x2, W))
            return h;
        if (left) {
            // The slice width depends on the distance to cover: W 640 and x2 240 leave 400,
            // remainder 0, so slices are 20 wide; x2 200 leaves 440, remainder 40, so they are 50
            // wide.
            const L s = (std::llabs(W - x2) % kStep) < 2 ? 20 : kStep;
            for (L R = W;;) {
                // With W 640, x2 200 and slices of 50, the strips run 590..640, 540..590 and so on
                // to 240..290, then 200..240. Once R is at or below 0, the rest down to x2 is one
                // strip, however far off the layer x2 lies.
                const L Lft = R <= 0 ? x2 : std::max(R - s, x2);
                if (int h = strip(Lft, R))
                    return h;
                if (Lft <= x2)
                    break;
                R = Lft;
            }
        } else {
            const L s = (x1 % kStep) < 2 ? 20 : kStep;
            for (L Lft = 0;;) {
                const L R = Lft >= W ? x1 : std::min(Lft + s, x1);
                if (int h = strip(Lft, R))
                    return h;
                if (R >= x1)
                    break;
                Lft = R;
            }
        }
        // Tested after the scans and before widening, so the full-height band is searched once
        // before giving up. For H 480, a band of 120..136 grows to 70..186, 20..236, 0..286 and
        // finally 0..480.
        if (y1 <= 0 && y2 >= H)
            break;
        y1 = y1 > H ? H : std::max<L>(y1 - kStep, 0);
        y2 = y2 < 0 ? 0 : std::min<L>(y2 + kStep, H);
    }
    return Index;
}

int FormsModel::SearchLeftFrom(int Index, int flag)
{
    return SideSearch("SearchLeftFrom", Index, flag, true);
}

int FormsModel::SearchRightFrom(int Index, int flag)
{
    return SideSearch("SearchRightFrom", Index, flag, false);
}

} // namespace mv::forms
