// The focus moves of a form drawn in the terminal window.

#include "forms_inline/InlineFocus.h"

#include "forms/ScriptText.h"
#include "forms_inline/InlineObjects.h"

#include <cmath>
#include <optional>

namespace mv::inline_focus {

using namespace forms;

namespace {

// Works out which object gets the focus next. The tab words only calculate a new tab index, while
// the arrow words build a Mover that compares the rectangles SearchRect gives for the listed
// objects, first those in line with the focus and then by distance. Mover itself changes nothing:
// MoveCurFocus passes its result to FocusOn, and without a result the focus stays. Positions and
// indexes count from 1, and an index beyond the count or the span gives a null pointer, so that
// object is skipped instead of read out of bounds.
template <typename T>
const T* At(std::span<T> v, int count, int i)
{
    if (i < 1 || i > count || i >= static_cast<int>(v.size())) return nullptr;
    return &v[i];
}

// Distances are compared as whole numbers, halves to the even one.
long long Distance(int x, int y, int px, int py)
{
    // Widening before the subtraction keeps large coordinates from overflowing int.
    const double dx = static_cast<double>(x) - px, dy = static_cast<double>(y) - py;
    // Offsets of 8 and 16 give 17.89, so 18, the same as a straight offset of 18. Such ties
    // matter: NearestScan gives them to the later object, Nearest to the first.
    return std::llround(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
}

class Mover {
public:
    explicit Mover(InlineObjects& o) : o_(o), n_(o.ObjectCount()), cur_(o.CurFocusObj())
    {
        // SearchRect writes to f_ only when it succeeds, so a click map reaches this branch with
        // f_ still at its zeros.
        if (cur_ >= 1 && cur_ <= n_ && !SearchRect(o_, cur_, f_)) {
            // A click map in focus searches from its own rectangle.
            const auto& e = o_.ObjectList()[cur_];
            if (e.ObjType == kClickMap)
                if (const auto* m = At(o_.ClickMap(), o_.ObjTypeCount()[kClickMap], e.ObjIndex))
                    f_ = {m->Xcoord1, m->Ycoord1, m->Xcoord2, m->Ycoord2};
        }
    }

    std::optional<int> Up()
    {
        if (auto p = AlignedUp()) return p;
        // Only the first box accepted has to lie above the focus; after that the distance alone
        // decides among the earlier positions.
        if (auto p = NearestScan(cur_ - 1, 0, -1, f_.x1, f_.y1, [&](const SearchBox& r) { return r.y1 < f_.y1; }))
            return p;
        // Wraps to the end of the list and walks back toward the focus. The target is y 2000 in
        // the focus's column, so of two boxes above that line in one column the lower is nearer.
        // With the focus last in the list the scan is empty.
        return WrapScan(n_, cur_, -1, f_.x1, 2000);
    }

    std::optional<int> Down()
    {
        if (auto p = AlignedDown()) return p;
        if (auto p = NearestScan(cur_ + 1, n_ + 1, 1, f_.x1, f_.y1, [&](const SearchBox& r) { return r.y1 > f_.y1; }))
            return p;
        return WrapScan(1, cur_, 1, f_.x1, 0);
    }

    std::optional<int> Right()
    {
        // Two passes over the whole list: boxes right of the focus whose top lies within its
        // height, then boxes that start higher but reach down to its top. List order decides, not
        // distance. The last object skips both and wraps.
        if (cur_ != n_) {
            if (auto p = First(1, n_ + 1, 1, [&](const SearchBox& r) {
                    return r.x1 > f_.x2 && f_.y1 <= r.y1 && r.y1 <= f_.y2;
                }))
                return p;
            if (auto p = First(1, n_ + 1, 1, [&](const SearchBox& r) {
                    return r.x1 > f_.x2 && r.y1 < f_.y1 && r.y2 >= f_.y1;
                }))
                return p;
        }
        // The wrap aims at x 0 on the focus's row, which favors the box nearest the left edge.
        return Nearest(0, f_.y1, false);
    }

    std::optional<int> Left()
    {
        const auto rows = [&](const SearchBox& r) { return f_.y1 <= r.y1 && r.y1 <= f_.y2; };
        const auto reach = [&](const SearchBox& r) { return r.y1 < f_.y1 && r.y2 >= f_.y1; };
        const auto leftRows = [&](const SearchBox& r) { return r.x1 < f_.x1 && rows(r); };
        const auto leftReach = [&](const SearchBox& r) { return r.x1 < f_.x1 && reach(r); };
        const auto atOrRightRows = [&](const SearchBox& r) { return r.x1 >= f_.x1 && rows(r); };
        const auto atOrRightReach = [&](const SearchBox& r) { return r.x1 >= f_.x1 && reach(r); };
        // Objects listed before the focus are tried backward from it, then those after it forward.
        // If none lies to the left, the same row is searched from the end of the list for boxes at
        // or right of the focus, and last comes the box whose right edge is nearest x 3000.
        if (auto p = First(cur_ - 1, 0, -1, leftRows)) return p;
        if (auto p = First(cur_ + 1, n_ + 1, 1, leftRows)) return p;
        if (auto p = First(cur_ - 1, 0, -1, leftReach)) return p;
        if (auto p = First(cur_ + 1, n_ + 1, 1, leftReach)) return p;
        if (auto p = First(n_, cur_, -1, atOrRightRows)) return p;
        if (auto p = First(cur_ - 1, 0, -1, atOrRightRows)) return p;
        if (auto p = First(n_, cur_, -1, atOrRightReach)) return p;
        if (auto p = First(cur_ - 1, 0, -1, atOrRightReach)) return p;
        return Nearest(3000, f_.y1, true);
    }

private:
    // Leaves out the focus itself and whatever has no search rectangle, so a click map is not a
    // target of these searches.
    bool Box(int p, SearchBox& r) const { return p >= 1 && p <= n_ && p != cur_ && SearchRect(o_, p, r); }

    // Positions from..to (exclusive) in steps of step.
    template <typename F>
    std::optional<int> First(int from, int to, int step, F cond) const
    {
        SearchBox r;
        // The loop ends only when p equals to, so to must lie in the direction of step; equal
        // bounds make an empty scan.
        for (int p = from; p != to; p += step)
            if (Box(p, r) && cond(r)) return p;
        return std::nullopt;
    }

    std::optional<int> AlignedUp() const
    {
        // The first box above that overlaps the focus's columns becomes the candidate, and a
        // higher one can no longer replace it. With the focus at x 80 to 160, y 64, a box at x 96,
        // y 48 is the candidate; one at x 80, y 48 further back wins at once for its equal left
        // edge, but at y 32 it is skipped.
        int cand = 0, candRow = 0;
        SearchBox r;
        for (int p = cur_ - 1; p >= 1; --p) {
            if (!Box(p, r)) continue;
            if (!cand) {
                if (r.y1 < f_.y1 && ((f_.x1 <= r.x1 && r.x1 <= f_.x2) || (r.x1 < f_.x1 && f_.x1 < r.x2))) {
                    if (r.x1 == f_.x1) return p;
                    cand = p, candRow = r.y1;
                }
            } else {
                if (r.y1 < candRow) continue;
                if (r.x1 == f_.x1) return p;
                if (f_.x1 < r.x1 && r.x1 <= f_.x2) cand = p, candRow = r.y1;
                else if (r.x1 < f_.x1 && f_.x1 <= r.x2 && r.x2 <= f_.x2) return p;
            }
        }
        if (cand) return cand;
        return std::nullopt;
    }

    std::optional<int> AlignedDown() const
    {
        int cand = 0, candRow = 0;
        SearchBox r;
        for (int p = cur_ + 1; p <= n_; ++p) {
            if (!Box(p, r)) continue;
            if (!cand) {
                // Equality counts: an entry box on row 5 ends at y 80, exactly where row 6 begins.
                // Once there is a candidate, boxes below its row are skipped.
                if (r.y1 >= f_.y2 && ((f_.x1 <= r.x1 && r.x1 <= f_.x2) || (r.x1 < f_.x1 && f_.x1 <= r.x2))) {
                    if (r.x1 == f_.x1) return p;
                    cand = p, candRow = r.y1;
                }
            } else {
                if (r.y1 > candRow) continue;
                if (r.x1 == f_.x1) return p;
                if (f_.x1 < r.x1 && r.x1 <= f_.x2) cand = p, candRow = r.y1;
                else if (r.x1 < f_.x1 && f_.x1 <= r.x2) return p;
            }
        }
        if (cand) return cand;
        return std::nullopt;
    }

    // The first object meeting start becomes the best; every later one no
    // farther than the best replaces it. With untilFarther the scan ends at
    // the first one farther than the best.
    template <typename F>
    std::optional<int> NearestScan(int from, int to, int step, int px, int py, F start,
                                   bool untilFarther = false) const
    {
        int best = 0;
        long long bd = 0;
        SearchBox r;
        for (int p = from; p != to; p += step) {
            if (!Box(p, r)) continue;
            const long long d = Distance(r.x1, r.y1, px, py);
            // For distances 40, 32, 32 and 50 the third box wins; with untilFarther the scan stops
            // at the 50 and does not see what follows.
            if (!best) {
                if (start(r)) best = p, bd = d;
            } else if (d <= bd) {
                best = p, bd = d;
            } else if (untilFarther) {
                break;
            }
        }
        if (best) return best;
        return std::nullopt;
    }

    // As NearestScan from the first object on, ending at the first one
    // farther than the best.
    std::optional<int> WrapScan(int from, int to, int step, int px, int py) const
    {
        return NearestScan(from, to, step, px, py, [](const SearchBox&) { return true; }, true);
    }

    // The nearest of all objects but the focus; the first of equals.
    std::optional<int> Nearest(int px, int py, bool fromRight) const
    {
        int best = 0;
        long long bd = 0;
        SearchBox r;
        for (int p = 1; p <= n_; ++p) {
            if (!Box(p, r)) continue;
            const long long d = Distance(fromRight ? r.x2 : r.x1, r.y1, px, py);
            if (!best || d < bd) best = p, bd = d;
        }
        if (best) return best;
        return std::nullopt;
    }

    InlineObjects& o_;
    int n_, cur_;
    SearchBox f_;
};

} // namespace

bool SearchRect(const InlineObjects& o, int pos, SearchBox& r)
{
    if (pos < 1 || pos > o.ObjectCount() || pos > InlineObjects::kMaxListed) return false;
    const ObjectListEntry& e = o.ObjectList()[pos];
    // The kind is checked before it serves as an index into ObjTypeCount; an unknown kind gets
    // count 0.
    const int n = (e.ObjType >= 1 && e.ObjType <= kObjKinds) ? o.ObjTypeCount()[e.ObjType] : 0;
    switch (e.ObjType) {
    case kButton:
        if (const auto* b = At(o.ButtonObj(), n, e.ObjIndex)) {
            r = {b->Xcoord1, b->Ycoord1, b->Xcoord2, b->Ycoord2};
            return true;
        }
        break;
    case kCheck:
        if (const auto* c = At(o.Check(), n, e.ObjIndex)) {
            r = {c->Xcoord1, c->Ycoord1, c->Xcoord1 + 12, c->Ycoord1 + 12};
            return true;
        }
        break;
    case kRadio:
        if (const auto* c = At(o.Radio(), n, e.ObjIndex)) {
            r = {c->Xcoord1, c->Ycoord1, c->Xcoord1 + 12, c->Ycoord1 + 12};
            return true;
        }
        break;
    case kEntryBox:
        if (const auto* c = At(o.Cursor(), n, e.ObjIndex)) {
            // Columns are 8 pixels wide and rows 16 high, with rows counted from 1: StartCol 10,
            // StartRow 5 and Length 20 give 80, 64, 240, 80.
            r.x1 = c->StartCol * 8, r.y1 = (c->StartRow - 1) * 16;
            r.x2 = r.x1 + c->Length * 8, r.y2 = r.y1 + 16;
            return true;
        }
        break;
    case kPickList:
        if (const auto* p = At(o.Pick(), n, e.ObjIndex)) {
            r.x1 = p->StartCol * 8, r.y1 = (p->StartRow - 1) * 16;
            // Type 0 takes up one row whatever its Height; other types take Height rows, so 4
            // gives 64 pixels.
            r.x2 = r.x1 + p->Length * 8, r.y2 = r.y1 + (p->Type == 0 ? 16 : p->Height * 16);
            return true;
        }
        break;
    default: break;
    }
    return false;
}

void MoveCurFocus(InlineObjects& o, const std::string& word)
{
    const std::string w = UpperAscii(word);
    if (w == "HOME" || w == "END" || w == "PREVIOUS" || w == "NEXT") {
        if (o.TabCount() <= 0) return;
        int t = o.TabIndex();
        if (w == "HOME") t = 1;
        else if (w == "END") t = o.TabCount();
        // Off the tab list (TabIndex 0) PREVIOUS goes to the last position.
        else if (w == "PREVIOUS") t = (t <= 1 || t > o.TabCount()) ? o.TabCount() : t - 1;
        else t = (t >= o.TabCount() || t < 0) ? 1 : t + 1;
        o.FocusTab(t);
        return;
    }
    if (w != "UP" && w != "DOWN" && w != "LEFT" && w != "RIGHT") return;
    if (o.ObjectCount() <= 1) return;
    std::optional<int> to;
    // With two objects each arrow goes to the other one without comparing rectangles, so here even
    // a click map can get the focus.
    if (o.ObjectCount() == 2) {
        to = o.CurFocusObj() == 1 ? 2 : 1;
    } else {
        Mover m(o);
        if (w == "UP") to = m.Up();
        else if (w == "DOWN") to = m.Down();
        else if (w == "RIGHT") to = m.Right();
        else to = m.Left();
    }
    if (!to) return;
    o.FocusOn(*to);
}

} // namespace mv::inline_focus
