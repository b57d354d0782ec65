/*
 * Keeps the objects of a form in one record array per kind, together with an object list in
 * reading order, a tab order and a lookup by name. GrowKind makes room for a record, SortPXObj
 * places it in the list, and IndexObjectName enters its name for the lookups. A record number
 * counts within its kind, while a list index counts across the whole form; both start at 1, and 0
 * means none. The tab order and the focus hold list indexes, and MoveCurFocus changes the focus
 * through them. InitializeObjects empties all of this for the next form.
 */
#include "forms/FormsModel.h"

#include <algorithm>
#include <type_traits>

namespace mv::forms {

namespace {

// Gives the record numbered i, or null. Two bounds are needed because the vector is longer than
// the number of records in use: slot 0 stays empty and spare slots follow the last record. The
// pointer goes stale when GrowKind resizes that array.
template <typename T>
T* At(std::vector<T>& v, int i, int count)
{
    if (i < 1 || i > count || i >= static_cast<int>(v.size()))
        return nullptr;
    return &v[static_cast<size_t>(i)];
}

} // namespace

// The binary search relies on the ascending order that IndexObjectName keeps when it inserts.
bool NamedObjects::Has(int ObjType, int ObjIndex) const
{
    if (ObjType < 1 || ObjType > kObjKinds)
        return false;
    const std::vector<int>& v = Indices[static_cast<size_t>(ObjType)];
    return std::binary_search(v.begin(), v.end(), ObjIndex);
}

FormsModel::FormsModel(FormsDebugLog* log) : log_(log) {}

ButtonRecord* FormsModel::ButtonAt(int i) { return At(buttonObj_, i, objTypeCount_[kButton]); }
CheckRecord* FormsModel::CheckAt(int i) { return At(check_, i, objTypeCount_[kCheck]); }
CursorRecord* FormsModel::CursorAt(int i) { return At(cursor_, i, objTypeCount_[kEntryBox]); }
PickRecord* FormsModel::PickAt(int i) { return At(pick_, i, objTypeCount_[kPickList]); }
RadioRecord* FormsModel::RadioAt(int i) { return At(radio_, i, objTypeCount_[kRadio]); }
ClickMapRecord* FormsModel::ClickMapAt(int i) { return At(clickMap_, i, objTypeCount_[kClickMap]); }
DisplayFieldRecord* FormsModel::DisplayFieldAt(int i)
{
    return At(displayField_, i, objTypeCount_[kDisplayField]);
}

// Outside the list the answer is 0, which is no kind, so callers can pass a 0 index from a failed
// lookup without testing it first.
int FormsModel::EntryType(int i) const
{
    if (i < 1 || i > objectCount_ || i > kMaxObjects)
        return 0;
    return objectList_[static_cast<size_t>(i)].ObjType;
}

int FormsModel::EntryIndex(int i) const
{
    if (i < 1 || i > objectCount_ || i > kMaxObjects)
        return 0;
    return objectList_[static_cast<size_t>(i)].ObjIndex;
}

bool FormsModel::EntryCorner(int i, int& x, int& y)
{
    return VisitEntry(i, [&](const auto& r) {
        x = r.Xcoord1;
        y = r.Ycoord1;
    });
}

bool FormsModel::EntryName(int i, std::string& name)
{
    return VisitEntry(i, [&](const auto& r) {
        // A button record is known by its Action, here as in RecordName, so both give the same
        // name for one object.
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, ButtonRecord>) name = r.Action;
        else name = r.Name;
    });
}

namespace {

// One slot more than the capacity, so that the record numbered capacity still has a place when
// counting from 1.
template <typename T>
void GrowArray(std::vector<T>& v, int capacity)
{
    v.resize(static_cast<size_t>(capacity) + 1);
}

} // namespace

// Reserves the next record of a kind and returns its number, or 0 for an unknown kind or a full
// one. The arrays grow in steps of kArrayGrowth, and a resize can move the records, so pointers to
// records of this kind must be fetched again afterwards.
int FormsModel::GrowKind(int ObjType)
{
    if (ObjType < 1 || ObjType > kObjKinds)
        return 0;
    int& count = objTypeCount_[static_cast<size_t>(ObjType)];
    int& capacity = objTypeCapacity_[static_cast<size_t>(ObjType)];
    if (count >= kMaxObjects)
        return 0;
    // Capacity 0 is the state InitializeObjects leaves, and numbering starts again from there.
    if (capacity == 0) {
        count = 0;
        capacity = kArrayGrowth;
    } else if (count >= capacity) {
        capacity += kArrayGrowth;
    }
    switch (ObjType) {
    case kButton: GrowArray(buttonObj_, capacity); break;
    case kCheck: GrowArray(check_, capacity); break;
    case kEntryBox: GrowArray(cursor_, capacity); break;
    case kPickList: GrowArray(pick_, capacity); break;
    case kRadio: GrowArray(radio_, capacity); break;
    case kClickMap: GrowArray(clickMap_, capacity); break;
    case kDisplayField: GrowArray(displayField_, capacity); break;
    default: break;
    }
    ++count;
    return count;
}

// Inserts an object so that the list stays ordered by Ycoord1 and, within a row, by Xcoord1. With
// entries at (10,5), (30,5), (10,9) and a new one at (20,5), below is 3; the walk back sets pos to
// 2 at x 30 and stops at x 10, so the new entry becomes number 2. Later entries move up by one, so
// list indexes noted for them before the call no longer fit. Returns kFalse only when the list is
// full.
int FormsModel::SortPXObj(int ObjIndex, int ObjType, int newX, int newY)
{
    if (objectCount_ >= kMaxObjects)
        return kFalse;
    if (objectCount_ < 0)
        objectCount_ = 0;
    const ObjectListEntry fresh{ObjType, ObjIndex, 0};
    if (objectCount_ == 0) {
        objectList_[1] = fresh;
        objectCount_ = 1;
        return kTrue;
    }
    // Entries 1..before-1 lie above the new row or on it; find the end of
    // the walk: the first entry with a greater Ycoord1.
    int below = objectCount_ + 1;
    for (int i = 1; i <= objectCount_; ++i) {
        int x = 0, y = 0;
        EntryCorner(i, x, y);
        if (y > newY) {
            below = i;
            break;
        }
    }
    int pos = below;  // without entries of the same row: before the first lower one
    for (int i = below - 1; i >= 1; --i) {
        int x = 0, y = 0;
        EntryCorner(i, x, y);
        if (y != newY)
            break;
        if (x < newX) {
            pos = i + 1;
            break;
        }
        if (x == newX)
            return kTrue;  // one entry for one position: the earlier object keeps it
        pos = i;           // every same-row entry so far lies to the right
    }
    // Runs from the end downwards so that no entry is overwritten before it has been copied. The
    // check for a full list at the top keeps the highest slot written within kMaxObjects.
    for (int i = objectCount_; i >= pos; --i)
        objectList_[static_cast<size_t>(i) + 1] = objectList_[static_cast<size_t>(i)];
    objectList_[static_cast<size_t>(pos)] = fresh;
    ++objectCount_;
    return kTrue;
}

// The flag and the blocked signals of the live controls change together; setting one alone would
// leave the two out of step.
void FormsModel::SetSuspendDisplayCursor(bool on)
{
    suspendDisplayCursor_ = on;
    window_->BlockLiveControlSignals(on);
}

// Brings the model back to an empty form. Painting is ignored from before the first change until
// the last one, because in between the counts, arrays and list do not agree with each other.
void FormsModel::InitializeObjects()
{
    const bool routines = Routines();
    if (routines) {
        Write("enter", "InitializeObjects");
        Write("status", "IgnorePaintEvent = True");
    }
    ignorePaintEvent_ = true;
    ++generation_;

    // The live controls are emptied with their signals blocked, so nothing
    // reacts to the emptying; no events run in the middle of the reset.
    for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1, LiveControl::MultiPickBox,
                          LiveControl::SinglePickBox}) {
        window_->HideLiveControl(c);
        SetSuspendDisplayCursor(true);
        window_->EmptyLiveControl(c);
        SetSuspendDisplayCursor(false);
    }

    objectCount_ = 0;
    tabCount_ = 0;
    curMouseObj_ = 0;
    oldMouseObj_ = 0;
    curFocusObj_ = 0;
    // The value -1 equals neither a list index nor the 0 of no focus, so the old and the current
    // focus differ after a reset.
    oldFocusObj_ = -1;
    buttonIndex_ = checkIndex_ = cursorIndex_ = displayFieldIndex_ = pickIndex_ = 0;
    trueRadioIndex_ = falseRadioIndex_ = 0;
    tabIndex_ = 0;

    resourceServer_.clear();
    resourceUser_.clear();
    resourcePassword_.clear();
    resourcePort_ = 0;
    resourcePassive_ = false;

    buttonObj_.clear();
    check_.clear();
    cursor_.clear();
    pick_.clear();
    radio_.clear();
    clickMap_.clear();
    displayField_.clear();
    oldSelected_.clear();
    oldSelCount_ = 0;

    // indexedAs_ points at the key strings inside names_, so the two have to be emptied together;
    // pointers left behind would refer to destroyed strings.
    names_.clear();
    for (auto& keys : indexedAs_)
        keys.clear();
    objTypeCount_.fill(0);
    objTypeCapacity_.fill(0);
    objectList_.fill(ObjectListEntry{});
    tabArray_.fill(0);

    for (auto& k : functionKey_)
        k.clear();
    functionObj_.fill(0);

    ignorePaintEvent_ = false;
    if (routines) {
        Write("status", "IgnorePaintEvent = False");
        Write("exit", "InitializeObjects");
    }
}

// Turns a kind and record number into a list index, 0 when the object is not listed. An object
// that SortPXObj turned down for its position has a record but no entry here.
int FormsModel::GetObjectIndexByType(int ObjType, int ObjIndex) const
{
    for (int i = 1; i <= objectCount_ && i <= kMaxObjects; ++i)
        if (objectList_[static_cast<size_t>(i)].ObjType == ObjType &&
            objectList_[static_cast<size_t>(i)].ObjIndex == ObjIndex)
            return i;
    return 0;
}

// The pointer leads into the record itself, so it follows later changes of the name but does not
// outlast a resize of the array.
const std::string* FormsModel::RecordName(int ObjType, int ObjIndex)
{
    switch (ObjType) {
    case kButton: if (auto* r = ButtonAt(ObjIndex)) return &r->Action; break;
    case kCheck: if (auto* r = CheckAt(ObjIndex)) return &r->Name; break;
    case kEntryBox: if (auto* r = CursorAt(ObjIndex)) return &r->Name; break;
    case kPickList: if (auto* r = PickAt(ObjIndex)) return &r->Name; break;
    case kRadio: if (auto* r = RadioAt(ObjIndex)) return &r->Name; break;
    case kClickMap: if (auto* r = ClickMapAt(ObjIndex)) return &r->Name; break;
    case kDisplayField: if (auto* r = DisplayFieldAt(ObjIndex)) return &r->Name; break;
    default: break;
    }
    return nullptr;
}

// Takes an object out of the name lookup by the key it was entered under, not by its present name,
// since the record may have been renamed meanwhile. The caller must have checked ObjType.
void FormsModel::UnindexObjectName(int ObjType, int ObjIndex)
{
    std::vector<const std::string*>& keys = indexedAs_[static_cast<size_t>(ObjType)];
    if (ObjIndex < 0 || static_cast<size_t>(ObjIndex) >= keys.size() || !keys[static_cast<size_t>(ObjIndex)])
        return;
    const auto it = names_.find(*keys[static_cast<size_t>(ObjIndex)]);
    // Cleared before the entry can be erased below, as the pointer refers to that entry's own key.
    keys[static_cast<size_t>(ObjIndex)] = nullptr;
    if (it == names_.end())
        return;
    std::vector<int>& v = it->second.Indices[static_cast<size_t>(ObjType)];
    const auto at = std::lower_bound(v.begin(), v.end(), ObjIndex);
    if (at != v.end() && *at == ObjIndex)
        v.erase(at);
    // The name stays while an object of some other kind, or another of the same kind, still uses
    // it.
    for (const std::vector<int>& kind : it->second.Indices)
        if (!kind.empty())
            return;
    names_.erase(it);
}

// Enters an object under its current name in upper case, which makes the lookups ignore case. It
// has to be called again after a rename; the old entry is removed first, so an object is never
// listed under two names. An object without a record ends up not indexed.
void FormsModel::IndexObjectName(int ObjType, int ObjIndex)
{
    if (ObjType < 1 || ObjType > kObjKinds || ObjIndex < 1)
        return;
    UnindexObjectName(ObjType, ObjIndex);
    const std::string* name = RecordName(ObjType, ObjIndex);
    if (!name)
        return;
    const auto it = names_.try_emplace(Upper(*name)).first;
    std::vector<int>& v = it->second.Indices[static_cast<size_t>(ObjType)];
    v.insert(std::lower_bound(v.begin(), v.end(), ObjIndex), ObjIndex);
    std::vector<const std::string*>& keys = indexedAs_[static_cast<size_t>(ObjType)];
    if (keys.size() <= static_cast<size_t>(ObjIndex))
        keys.resize(static_cast<size_t>(ObjIndex) + 1, nullptr);
    // Relies on the map keeping its keys at a fixed address while other names are added or
    // removed.
    keys[static_cast<size_t>(ObjIndex)] = &it->first;
}

const NamedObjects* FormsModel::ObjectsNamed(const std::string& upperName) const
{
    const auto it = names_.find(upperName);
    return it == names_.end() ? nullptr : &it->second;
}

// Finds a list index by name, 0 for none. An object that is not a radio wins at once. For radios,
// a nonzero FindTrueValue asks for the first member that is set; otherwise the member with the
// lowest Index is taken. Members numbered 3, 1, 2 at list places 4, 5, 6 give 5.
int FormsModel::GetObjectIndexByName(const std::string& ObjName, int FindTrueValue)
{
    const NamedObjects* named = ObjectsNamed(Upper(ObjName));
    if (!named)
        return 0;
    int remembered = -1;       // list index of the lowest-numbered member so far
    int rememberedIndex = -1;  // its Index
    for (int i = 1; i <= objectCount_ && i <= kMaxObjects; ++i) {
        const int type = EntryType(i);
        if (type < kButton || type > kRadio)
            continue;  // click maps are never found by name
        const int k = EntryIndex(i);
        if (!named->Has(type, k) || !RecordName(type, k))
            continue;
        if (type != kRadio)
            return i;
        const RadioRecord* r = RadioAt(k);
        if (FindTrueValue != 0) {
            if (r->Value != kFalse)
                return i;
        } else if (rememberedIndex < 0 || r->Index < rememberedIndex) {
            // A remembered number below 0 counts as none.
            remembered = i;
            rememberedIndex = r->Index;
        }
    }
    if (FindTrueValue == 0 && remembered > 0 && rememberedIndex >= 0)
        return remembered;
    return 0;
}

// Returns a record number of the display field kind, not a list index. With several fields of one
// name it is the lowest number, as the indices are sorted.
int FormsModel::GetDisplayFldIndex(const std::string& ObjName)
{
    const RoutineLines routine(*this, "GetDisplayFldIndex");
    int found = 0;
    if (const NamedObjects* named = ObjectsNamed(Upper(ObjName)))
        for (int i : named->Indices[kDisplayField])
            if (DisplayFieldAt(i)) {
                found = i;
                break;
            }
    return found;
}

// ---- Focus moves --------------------------------------------------------------

int FormsModel::TabEntry(int p) const
{
    if (p < 1 || p > tabCount_ || p > kMaxObjects)
        return 0;
    return tabArray_[static_cast<size_t>(p)];
}

// Lets the focus enter a radio group at its set member, whichever member the tab order names.
// Other objects pass through unchanged. If no member of the group is set, the lookup gives 0 and
// the focus is then on no object.
int FormsModel::RadioRule(int listIndex)
{
    if (!IsRadio(listIndex))
        return listIndex;
    const RadioRecord* r = RadioAt(EntryIndex(listIndex));
    if (!r)
        return listIndex;
    return GetObjectIndexByName(r->Name, kTrue);
}

// Finds the tab position of a list entry. A radio without a position of its own takes that of the
// first listed member of its group that has one: with a group at 4, 5, 6 and only 4 in the tab
// order at position 3, asking for 6 gives 3. The result 0 means outside the tab order.
int FormsModel::GetTabIndex(int ObjectListIndex) const
{
    const int n = std::min(tabCount_, kMaxObjects);
    if (n < 1)
        return 0;
    for (int p = 1; p <= n; ++p)
        if (tabArray_[static_cast<size_t>(p)] == ObjectListIndex)
            return p;
    if (!IsRadio(ObjectListIndex))
        return 0;
    const RadioRecord* me = RadioAt(EntryIndex(ObjectListIndex));
    if (!me)
        return 0;
    const NamedObjects* group = ObjectsNamed(Upper(me->Name));
    if (!group)
        return 0;
    for (int i = 1; i <= objectCount_ && i <= kMaxObjects; ++i) {
        if (!IsRadio(i) || !group->Has(kRadio, EntryIndex(i)) || !RadioAt(EntryIndex(i)))
            continue;
        for (int p = 1; p <= n; ++p)
            if (tabArray_[static_cast<size_t>(p)] == i)
                return p;
    }
    return 0;
}

// Moves the focus by a word, in either case; an unknown word changes nothing. Only curFocusObj_
// and tabIndex_ change here, no drawing is done. Without a tab order even the arrow words have no
// effect.
void FormsModel::MoveCurFocus(const std::string& action)
{
    if (tabCount_ < 1)
        return;
    const bool routines = Routines();
    auto state = [this] {
        return "MoveCurFocus - CurFocusObj = " + std::to_string(curFocusObj_) +
               "; TabIndex = " + std::to_string(tabIndex_);
    };
    if (routines)
        Write("enter", state());

    const std::string word = Upper(action);
    const int last = std::min(tabCount_, kMaxObjects);
    const bool inRange = tabIndex_ >= 1 && tabIndex_ <= last;
    // Wraps from the last position to 1, and also starts at 1 from a position outside the order.
    auto nextPosition = [&](int p) { return (p >= 1 && p < last) ? p + 1 : 1; };

    if (word == "HOME") {
        // At position 1 already, the focus is left as it is, so an arrow move to another member of
        // a radio group there is not undone.
        if (tabIndex_ != 1) {
            tabIndex_ = 1;
            curFocusObj_ = RadioRule(TabEntry(1));
        }
    } else if (word == "END") {
        if (tabIndex_ != last) {
            tabIndex_ = last;
            curFocusObj_ = RadioRule(TabEntry(last));
        }
    } else if (word == "PREVIOUS") {
        // From outside the tab order (an object reached by an arrow that has
        // no tab entry) the move goes to the last entry.
        tabIndex_ = (!inRange || tabIndex_ == 1) ? last : tabIndex_ - 1;
        curFocusObj_ = RadioRule(TabEntry(tabIndex_));
    } else if (word == "NEXT") {
        tabIndex_ = nextPosition(tabIndex_);
        curFocusObj_ = RadioRule(TabEntry(tabIndex_));
    } else if (word == "NEXTCR") {
        // At most one round of the tab order; the start position is tested
        // last. Nothing found: focus and position stay.
        const int start = tabIndex_;
        int p = tabIndex_;
        // With four positions and a start at 3 the order is 4, 1, 2, 3. The step limit ends the
        // round when the start is 0, which p never equals.
        for (int step = 0; step < last; ++step) {
            p = nextPosition(p);
            const int obj = TabEntry(p);
            const int type = EntryType(obj);
            if (type == kEntryBox || type == kPickList) {
                tabIndex_ = p;
                curFocusObj_ = obj;
                break;
            }
            if (p == start)
                break;
        }
    } else if (word == "UP" || word == "DOWN" || word == "LEFT" || word == "RIGHT") {
        // With two objects every arrow switches to the other one, whatever their places on the
        // form.
        if (objectCount_ == 2) {
            curFocusObj_ = curFocusObj_ == 1 ? 2 : 1;
            tabIndex_ = GetTabIndex(curFocusObj_);
        } else if (objectCount_ > 2) {
            if (!IsRadio(curFocusObj_)) {
                if (word == "UP") curFocusObj_ = SearchUpFrom(curFocusObj_, 0);
                else if (word == "DOWN") curFocusObj_ = SearchDownFrom(curFocusObj_, 0);
                else if (word == "LEFT") curFocusObj_ = SearchLeftFrom(curFocusObj_, 0);
                else curFocusObj_ = SearchRightFrom(curFocusObj_, 0);
                tabIndex_ = GetTabIndex(curFocusObj_);
            } else if (const RadioRecord* me = RadioAt(EntryIndex(curFocusObj_))) {
                // Plain arrows on a radio stay within its group and go by list order, not by
                // position. For members at 2, 5 and 7, DOWN from 7 finds nothing further on and
                // wraps to 2, and UP from 2 wraps to 7. The second loop includes the current
                // entry, so a lone member keeps the focus. tabIndex_ is not touched, as the group
                // is not left.
                const NamedObjects* group = ObjectsNamed(Upper(me->Name));
                auto member = [&](int i) {
                    return IsRadio(i) && group && group->Has(kRadio, EntryIndex(i)) && RadioAt(EntryIndex(i));
                };
                const int n = std::min(objectCount_, kMaxObjects);
                int found = 0;
                if (word == "UP" || word == "LEFT") {
                    for (int i = curFocusObj_ - 1; i >= 1 && !found; --i)
                        if (member(i)) found = i;
                    for (int i = n; i >= curFocusObj_ && !found; --i)
                        if (member(i)) found = i;
                } else {
                    for (int i = curFocusObj_ + 1; i <= n && !found; ++i)
                        if (member(i)) found = i;
                    for (int i = 1; i <= curFocusObj_ && !found; ++i)
                        if (member(i)) found = i;
                }
                if (found)
                    curFocusObj_ = found;
            }
        }
    } else if (word == "ALTUP" || word == "ALTDOWN" || word == "ALTLEFT" || word == "ALTRIGHT") {
        if (objectCount_ == 2) {
            const RadioRecord* a = IsRadio(1) ? RadioAt(EntryIndex(1)) : nullptr;
            const RadioRecord* b = IsRadio(2) ? RadioAt(EntryIndex(2)) : nullptr;
            // Two objects are switched only when they are radios of different groups; two members
            // of one group are the plain arrows' business.
            if (objTypeCount_[kRadio] == 2 && a && b && Upper(a->Name) != Upper(b->Name)) {
                curFocusObj_ = curFocusObj_ == 1 ? 2 : 1;
                tabIndex_ = GetTabIndex(curFocusObj_);
            }
        } else if (objectCount_ > 2) {
            // Unlike the plain arrows, these search from a radio as from any other object, which
            // is the way out of a group by arrow.
            if (word == "ALTUP") curFocusObj_ = SearchUpFrom(curFocusObj_, 1);
            else if (word == "ALTDOWN") curFocusObj_ = SearchDownFrom(curFocusObj_, 1);
            else if (word == "ALTLEFT") curFocusObj_ = SearchLeftFrom(curFocusObj_, 1);
            else curFocusObj_ = SearchRightFrom(curFocusObj_, 1);
            tabIndex_ = GetTabIndex(curFocusObj_);
        }
    }

    // The exit line needs logging to have been on at the start and to be on still, so it does not
    // appear without its enter line.
    if (routines && log_->DebugActive() && log_->DebugRoutines())
        Write("exit", state());
}

} // namespace mv::forms
