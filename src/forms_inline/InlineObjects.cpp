// Records, the object list, the tab list and the lookups of the objects of a
// form drawn into the terminal window.

#include "forms_inline/InlineObjects.h"

#include "forms/ScriptText.h"
#include "shell/Shell.h"

#include <cmath>

namespace mv {

using namespace mv::forms;

namespace {

// Stores a form's objects in one array per kind and keeps two lists over them: the object list,
// sorted by y and then x, and the tab list, whose entries are positions in the object list.
// AddObject creates a record and SortPXObj then enters it, moving the tab entries along when it
// inserts in the middle. The lookups and the hit test walk the object list and reach the records
// through NameOf, KeyPosition and At. Indexes and positions start at 1, and 0 stands for none.
template <class T>
void Reset(std::vector<T>& v)
{
    v.clear();
    v.emplace_back();  // element 0 is never used
}

// Gives the record only when i is from 1 to count and lies inside the array, otherwise null. The
// pointer holds until the array next grows or is emptied.
template <class T>
const T* At(const std::vector<T>& v, int count, int i)
{
    if (i < 1 || i > count || i >= static_cast<int>(v.size())) return nullptr;
    return &v[static_cast<size_t>(i)];
}

// Nearest whole number, halves to the even one.
int Nearest(float v)
{
    // 2.5 gives 2 and 3.5 gives 4 in the default rounding mode.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

// Drops the records and lists but leaves the cell mode, the button tab stops and the list
// separator as they are. References and spans to records taken earlier are invalid afterwards.
void InlineObjects::Clear()
{
    objectCount_ = 0;
    tabCount_ = 0;
    tabIndex_ = 0;
    curFocusObj_ = curMouseObj_ = oldFocusObj_ = oldMouseObj_ = 0;
    focusValueChanged_ = 0;
    Reset(displayField_);
    Reset(clickMap_);
    Reset(radio_);
    Reset(pick_);
    Reset(cursor_);
    Reset(check_);
    Reset(buttonObj_);
    objTypeCount_.fill(0);
    objTypeCapacity_.fill(0);
    for (int i = 0; i < kMaxListed; ++i) {
        objectList_[static_cast<size_t>(i)].ObjType = 0;
        objectList_[static_cast<size_t>(i)].ObjIndex = 0;
        tabArray_[static_cast<size_t>(i)] = 0;
    }
}

int InlineObjects::AddObject(int ObjType)
{
    // Shared by all kinds: count and capacity belong to ObjType, v is that kind's array. Growing v
    // can move its records, so references and spans taken before the call must be fetched again.
    auto add = [&](auto& v) {
        int& count = objTypeCount_[static_cast<size_t>(ObjType)];
        int& capacity = objTypeCapacity_[static_cast<size_t>(ObjType)];
        // The first object of a kind makes room for ten; a full array grows by ten.
        if (capacity == 0) {
            count = 0;
            capacity = 10;
        } else if (count >= capacity) {
            // The capacity is a number kept beside the array, not its real size: adding the
            // eleventh object raises it from 10 to 20.
            capacity += 10;
        }
        if (v.empty()) v.emplace_back();
        // Cuts or fills the array to the live records plus element 0, so the new one lands at
        // count + 1. With two objects the size becomes 3 and the new record gets index 3.
        v.resize(static_cast<size_t>(count) + 1);
        v.emplace_back();
        return ++count;
    };
    switch (ObjType) {
    case kButton: return add(buttonObj_);
    case kCheck: return add(check_);
    case kEntryBox: return add(cursor_);
    case kPickList: return add(pick_);
    case kRadio: return add(radio_);
    case kClickMap: return add(clickMap_);
    case kDisplayField: return add(displayField_);
    default: return 0;
    }
}

// Checks the index against the kind's count, so a stale or zero index gives false and leaves name
// untouched.
bool InlineObjects::NameOf(int ObjType, int i, std::string& name) const
{
    const auto n = [&](int k) { return objTypeCount_[static_cast<size_t>(k)]; };
    switch (ObjType) {
    case kButton: if (auto* r = At(buttonObj_, n(kButton), i)) { name = r->Action; return true; } break;
    case kCheck: if (auto* r = At(check_, n(kCheck), i)) { name = r->Name; return true; } break;
    case kEntryBox: if (auto* r = At(cursor_, n(kEntryBox), i)) { name = r->Name; return true; } break;
    case kPickList: if (auto* r = At(pick_, n(kPickList), i)) { name = r->Name; return true; } break;
    case kRadio: if (auto* r = At(radio_, n(kRadio), i)) { name = r->Name; return true; } break;
    case kClickMap: if (auto* r = At(clickMap_, n(kClickMap), i)) { name = r->Name; return true; } break;
    case kDisplayField: if (auto* r = At(displayField_, n(kDisplayField), i)) { name = r->Name; return true; } break;
    default: break;
    }
    return false;
}

bool InlineObjects::KeyPosition(int ObjType, int i, int& x, int& y) const
{
    const auto n = [&](int k) { return objTypeCount_[static_cast<size_t>(k)]; };
    // Turns a cell into the same 8 by 16 grid the script reader uses for its keys: row 2, column 4
    // gives x 24, y 16. It returns true so that the cases can return its result directly.
    const auto cell = [&](int row, int col) {
        y = row == 0 ? 0 : (row - 1) * 16;
        x = col == 0 ? 0 : (col - 1) * 8;
        return true;
    };
    switch (ObjType) {
    case kButton: if (auto* r = At(buttonObj_, n(kButton), i)) { x = r->Xcoord1; y = r->Ycoord1; return true; } break;
    case kCheck: if (auto* r = At(check_, n(kCheck), i)) { x = r->Xcoord1; y = r->Ycoord1; return true; } break;
    case kRadio: if (auto* r = At(radio_, n(kRadio), i)) { x = r->Xcoord1; y = r->Ycoord1; return true; } break;
    case kClickMap: if (auto* r = At(clickMap_, n(kClickMap), i)) { x = r->Xcoord1; y = r->Ycoord1; return true; } break;
    case kEntryBox: if (auto* r = At(cursor_, n(kEntryBox), i)) return cell(r->StartRow, r->StartCol); break;
    case kPickList: if (auto* r = At(pick_, n(kPickList), i)) return cell(r->StartRow, r->StartCol); break;
    default: break;
    }
    return false;
}

bool InlineObjects::IsTabStop(int ObjType) const
{
    switch (ObjType) {
    case kCheck:
    case kEntryBox:
    case kPickList:
    case kRadio: return true;
    // The setting is read when SortPXObj enters a button; changing it later neither adds nor
    // removes tab entries.
    case kButton: return buttonTabStops_;
    default: return false;
    }
}

// Finds the first listed object that lies after the new one, moves the rest up by one and puts the
// new entry there. Keys of listed objects are read from their records on each call, so a record
// moved after its insertion is compared at its new place but not re-sorted.
void InlineObjects::SortPXObj(int ObjIndex, int ObjType, int newX, int newY)
{
    // With the list full the object is not entered, though its record stays in its kind's array.
    if (objectCount_ >= kMaxListed || objectCount_ < 0) return;
    int p = objectCount_ + 1;
    for (int i = 1; i <= objectCount_; ++i) {
        int x = 0, y = 0;
        const auto& e = objectList_[static_cast<size_t>(i)];
        KeyPosition(e.ObjType, e.ObjIndex, x, y);
        // Strict comparison, so an object with the same key goes behind those already there. With
        // keys (8,16), (40,16) and (8,32), a new (24,16) gets position 2.
        if (y > newY || (y == newY && x > newX)) {
            p = i;
            break;
        }
    }
    if (p <= objectCount_) {
        // Runs from the end down, so that no entry is overwritten before it has been moved.
        for (int i = objectCount_; i >= p; --i) {
            objectList_[static_cast<size_t>(i) + 1].ObjType = objectList_[static_cast<size_t>(i)].ObjType;
            objectList_[static_cast<size_t>(i) + 1].ObjIndex = objectList_[static_cast<size_t>(i)].ObjIndex;
        }
        // Tab entries are list positions and must follow the move: 1, 2, 3 becomes 1, 3, 4 for an
        // insert at 2.
        for (int t = 1; t <= tabCount_; ++t)
            if (tabArray_[static_cast<size_t>(t)] >= p) ++tabArray_[static_cast<size_t>(t)];
    }
    objectList_[static_cast<size_t>(p)].ObjType = ObjType;
    objectList_[static_cast<size_t>(p)].ObjIndex = ObjIndex;
    // Appended at the end, so the tab list starts out in the order of insertion and not in screen
    // order.
    if (IsTabStop(ObjType) && tabCount_ < kMaxListed) tabArray_[static_cast<size_t>(++tabCount_)] = p;
    ++objectCount_;
}

void InlineObjects::FindObjbyName(const std::string& ObjName, int& ObjType, int& ObjIndex) const
{
    // Both results stay 0 when no name matches. Letter case is ignored, and an entry box wins over
    // a pick list or display field of the same name.
    ObjType = 0;
    ObjIndex = 0;
    const std::string want = UpperAscii(ObjName);
    for (int kind : {kEntryBox, kPickList, kDisplayField}) {
        for (int i = 1; i <= objTypeCount_[static_cast<size_t>(kind)]; ++i) {
            std::string name;
            if (NameOf(kind, i, name) && UpperAscii(name) == want) {
                ObjType = kind;
                ObjIndex = i;
                return;
            }
        }
    }
}

int InlineObjects::FindListIndexbyName(const std::string& ObjName) const
{
    const std::string want = UpperAscii(ObjName);
    // Where several objects share a name, the one highest on the screen, then furthest left, is
    // found.
    for (int i = 1; i <= objectCount_; ++i) {
        const auto& e = objectList_[static_cast<size_t>(i)];
        if (e.ObjType != kCheck && e.ObjType != kEntryBox && e.ObjType != kPickList && e.ObjType != kRadio)
            continue;
        std::string name;
        if (NameOf(e.ObjType, e.ObjIndex, name) && UpperAscii(name) == want) return i;
    }
    return 0;
}

// pos must be a valid list position; the callers' loops see to that. Pixel-placed kinds are tested
// in scaled window pixels, cell-placed ones by column and row.
bool InlineObjects::Hit(int pos, float x, float y, const InlineView& v) const
{
    const auto& e = objectList_[static_cast<size_t>(pos)];
    const float s = v.FontScale;
    const auto n = [&](int k) { return objTypeCount_[static_cast<size_t>(k)]; };
    const auto inRect = [&](int x1, int y1, int x2, int y2) {
        const float l = static_cast<float>(x1) * s, r = static_cast<float>(x2) * s;
        const float t = static_cast<float>(y1) * s, b = static_cast<float>(y2) * s;
        return l <= x && x <= r && t <= y && y <= b;
    };
    const auto cellOf = [&](int& c, int& r) {
        // Rounds to the nearest cell number instead of cutting off: at width 8, x 20 gives 2 and x
        // 21 gives 3. A cell size of 0 or less gives 0, avoiding the division.
        c = v.CellWidth > 0 ? Nearest(x / static_cast<float>(v.CellWidth)) : 0;
        r = v.CellHeight > 0 ? Nearest(y / static_cast<float>(v.CellHeight)) : 0;
    };
    switch (e.ObjType) {
    case kButton:
        if (auto* o = At(buttonObj_, n(kButton), e.ObjIndex)) return inRect(o->Xcoord1, o->Ycoord1, o->Xcoord2, o->Ycoord2);
        break;
    case kClickMap:
        if (auto* o = At(clickMap_, n(kClickMap), e.ObjIndex)) return inRect(o->Xcoord1, o->Ycoord1, o->Xcoord2, o->Ycoord2);
        break;
    case kCheck:
        if (auto* o = At(check_, n(kCheck), e.ObjIndex)) return inRect(o->Xcoord1, o->Ycoord1, o->Xcoord1 + 12, o->Ycoord1 + 12);
        break;
    case kRadio:
        if (auto* o = At(radio_, n(kRadio), e.ObjIndex)) return inRect(o->Xcoord1, o->Ycoord1, o->Xcoord1 + 12, o->Ycoord1 + 12);
        break;
    case kEntryBox:
        if (auto* o = At(cursor_, n(kEntryBox), e.ObjIndex)) {
            int c = 0, r = 0;
            cellOf(c, r);
            // Both ends count: start column 3 with length 5 accepts columns 3 to 8.
            return o->StartCol <= c && c <= o->StartCol + o->Length && r == o->StartRow;
        }
        break;
    case kPickList:
        if (auto* o = At(pick_, n(kPickList), e.ObjIndex)) {
            int c = 0, r = 0;
            cellOf(c, r);
            if (!(o->StartCol <= c && c <= o->StartCol + o->Length)) return false;
            // Type 0 answers on its start row alone. The other type covers its height, so start
            // row 4 with height 3 takes rows 4 to 6.
            if (o->Type == 0) return r == o->StartRow;
            return o->StartRow <= r && r <= o->StartRow + o->Height - 1;
        }
        break;
    default: break;
    }
    return false;
}

int InlineObjects::GetCurObjIndex(float x, float y, const InlineView& v) const
{
    if (objectCount_ <= 0) return 0;
    // The point is moved by the scrolled part into form coordinates: a LeftCol of 2 at cell width
    // 8 adds 16 to x.
    if (v.InTerminalFormLayout != 0) {
        x += static_cast<float>(v.LeftCol * v.CellWidth);
        y += static_cast<float>(v.TopRow * v.CellHeight);
    }
    // Goes backwards, so where objects overlap the one later in the list is found.
    for (int i = std::min(objectCount_, kMaxListed); i >= 1; --i) {
        if (v.InTerminalFormLayout != 1 && objectList_[static_cast<size_t>(i)].ObjType != kButton) continue;
        if (Hit(i, x, y, v)) return i;
    }
    return 0;
}

int InlineObjects::SetCurTabIndex(int ObjListIndex) const
{
    // Just looks the position up and changes nothing; FocusOn stores the result as the tab
    // position.
    for (int t = 1; t <= tabCount_; ++t)
        if (tabArray_[static_cast<size_t>(t)] == ObjListIndex) return t;
    return 0;
}

// Places the named objects first, in the order given, and then the remaining tab entries in their
// former order. With entries 1, 3, 2 and a list naming just the object at position 2, the result
// is 2, 1, 3.
void InlineObjects::SetPXTabOrder(const std::string& TabListStr)
{
    if (TabListStr.empty() || tabCount_ < 1) return;
    // A working copy in which a placed entry is set to 0, so a name given twice has no effect the
    // second time.
    std::vector<int> old(tabArray_.begin() + 1, tabArray_.begin() + 1 + tabCount_);
    std::vector<int> order;
    order.reserve(static_cast<size_t>(tabCount_));
    std::string rest = TabListStr;
    while (!rest.empty() && static_cast<int>(order.size()) < tabCount_) {
        const std::string want = UpperAscii(ProgramFiles::TakeToken(rest, listSeparator_));
        for (int i = 1; i <= objectCount_; ++i) {
            const auto& e = objectList_[static_cast<size_t>(i)];
            std::string name;
            if (e.ObjType < kButton || e.ObjType > kClickMap || !NameOf(e.ObjType, e.ObjIndex, name)) continue;
            if (UpperAscii(name) != want) continue;
            // Only an object that still has an unplaced tab entry is placed, so
            // the list keeps TabCount entries that each name a listed object.
            for (auto& o : old) {
                if (o == i) {
                    order.push_back(i);
                    o = 0;
                    break;
                }
            }
            // The search ends at the first object of that name, even if it had no tab entry left
            // to place.
            break;
        }
    }
    for (int o : old)
        if (o != 0 && static_cast<int>(order.size()) < tabCount_) order.push_back(o);
    // order holds tabCount_ entries by now, because each old one was placed by name or added by
    // the loop above.
    for (int t = 1; t <= tabCount_; ++t) tabArray_[static_cast<size_t>(t)] = order[static_cast<size_t>(t) - 1];
}

} // namespace mv
