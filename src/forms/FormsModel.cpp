#include "forms/FormsModel.h"

#include <algorithm>

namespace mv::forms {

namespace {

template <typename T>
T* At(std::vector<T>& v, int i, int count)
{
    if (i < 1 || i > count || i >= static_cast<int>(v.size()))
        return nullptr;
    return &v[static_cast<size_t>(i)];
}

} // namespace

bool NamedObjects::Has(int ObjType, int ObjIndex) const
{
    if (ObjType < 1 || ObjType > kObjKinds)
        return false;
    const std::vector<int>& v = Indices[static_cast<size_t>(ObjType)];
    return std::binary_search(v.begin(), v.end(), ObjIndex);
}

FormsModel::FormsModel(FormsDebugLog* log) : log_(log) {}

ButtonRecord* FormsModel::ButtonAt(int i) { return At(ButtonObj, i, ObjTypeCount[kButton]); }
CheckRecord* FormsModel::CheckAt(int i) { return At(Check, i, ObjTypeCount[kCheck]); }
CursorRecord* FormsModel::CursorAt(int i) { return At(Cursor, i, ObjTypeCount[kEntryBox]); }
PickRecord* FormsModel::PickAt(int i) { return At(Pick, i, ObjTypeCount[kPickList]); }
RadioRecord* FormsModel::RadioAt(int i) { return At(Radio, i, ObjTypeCount[kRadio]); }
ClickMapRecord* FormsModel::ClickMapAt(int i) { return At(ClickMap, i, ObjTypeCount[kClickMap]); }
DisplayFieldRecord* FormsModel::DisplayFieldAt(int i)
{
    return At(DisplayField, i, ObjTypeCount[kDisplayField]);
}

int FormsModel::EntryType(int i) const
{
    if (i < 1 || i > ObjectCount || i > kMaxObjects)
        return 0;
    return ObjectList[static_cast<size_t>(i)].ObjType;
}

int FormsModel::EntryIndex(int i) const
{
    if (i < 1 || i > ObjectCount || i > kMaxObjects)
        return 0;
    return ObjectList[static_cast<size_t>(i)].ObjIndex;
}

bool FormsModel::EntryCorner(int i, int& x, int& y)
{
    const int k = EntryIndex(i);
    switch (EntryType(i)) {
    case kButton:
        if (auto* r = ButtonAt(k)) { x = r->Xcoord1; y = r->Ycoord1; return true; }
        break;
    case kCheck:
        if (auto* r = CheckAt(k)) { x = r->Xcoord1; y = r->Ycoord1; return true; }
        break;
    case kEntryBox:
        if (auto* r = CursorAt(k)) { x = r->Xcoord1; y = r->Ycoord1; return true; }
        break;
    case kPickList:
        if (auto* r = PickAt(k)) { x = r->Xcoord1; y = r->Ycoord1; return true; }
        break;
    case kRadio:
        if (auto* r = RadioAt(k)) { x = r->Xcoord1; y = r->Ycoord1; return true; }
        break;
    case kClickMap:
        if (auto* r = ClickMapAt(k)) { x = r->Xcoord1; y = r->Ycoord1; return true; }
        break;
    default:
        break;
    }
    return false;
}

bool FormsModel::EntryName(int i, std::string& name)
{
    const int k = EntryIndex(i);
    switch (EntryType(i)) {
    case kButton:
        if (auto* r = ButtonAt(k)) { name = r->Action; return true; }
        break;
    case kCheck:
        if (auto* r = CheckAt(k)) { name = r->Name; return true; }
        break;
    case kEntryBox:
        if (auto* r = CursorAt(k)) { name = r->Name; return true; }
        break;
    case kPickList:
        if (auto* r = PickAt(k)) { name = r->Name; return true; }
        break;
    case kRadio:
        if (auto* r = RadioAt(k)) { name = r->Name; return true; }
        break;
    case kClickMap:
        if (auto* r = ClickMapAt(k)) { name = r->Name; return true; }
        break;
    default:
        break;
    }
    return false;
}

namespace {

template <typename T>
void GrowArray(std::vector<T>& v, int capacity)
{
    v.resize(static_cast<size_t>(capacity) + 1);
}

} // namespace

int FormsModel::GrowKind(int ObjType)
{
    if (ObjType < 1 || ObjType > kObjKinds)
        return 0;
    int& count = ObjTypeCount[static_cast<size_t>(ObjType)];
    int& capacity = ObjTypeCapacity[static_cast<size_t>(ObjType)];
    if (count >= kMaxObjects)
        return 0;
    if (capacity == 0) {
        count = 0;
        capacity = kArrayGrowth;
    } else if (count >= capacity) {
        capacity += kArrayGrowth;
    }
    switch (ObjType) {
    case kButton: GrowArray(ButtonObj, capacity); break;
    case kCheck: GrowArray(Check, capacity); break;
    case kEntryBox: GrowArray(Cursor, capacity); break;
    case kPickList: GrowArray(Pick, capacity); break;
    case kRadio: GrowArray(Radio, capacity); break;
    case kClickMap: GrowArray(ClickMap, capacity); break;
    case kDisplayField: GrowArray(DisplayField, capacity); break;
    default: break;
    }
    ++count;
    return count;
}

int FormsModel::SortPXObj(int ObjIndex, int ObjType, int newX, int newY)
{
    if (ObjectCount >= kMaxObjects)
        return kFalse;
    if (ObjectCount < 0)
        ObjectCount = 0;
    const ObjectListEntry fresh{ObjType, ObjIndex, 0};
    if (ObjectCount == 0) {
        ObjectList[1] = fresh;
        ObjectCount = 1;
        return kTrue;
    }
    // Entries 1..before-1 lie above the new row or on it; find the end of
    // the walk: the first entry with a greater Ycoord1.
    int below = ObjectCount + 1;
    for (int i = 1; i <= ObjectCount; ++i) {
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
    for (int i = ObjectCount; i >= pos; --i)
        ObjectList[static_cast<size_t>(i) + 1] = ObjectList[static_cast<size_t>(i)];
    ObjectList[static_cast<size_t>(pos)] = fresh;
    ++ObjectCount;
    return kTrue;
}

void FormsModel::SetSuspendDisplayCursor(bool on)
{
    SuspendDisplayCursor = on;
    window_->BlockLiveControlSignals(on);
}

void FormsModel::InitializeObjects()
{
    const bool routines = Routines();
    if (routines) {
        Write("enter", "InitializeObjects");
        Write("status", "IgnorePaintEvent = True");
    }
    IgnorePaintEvent = true;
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

    ObjectCount = 0;
    TabCount = 0;
    CurMouseObj = 0;
    OldMouseObj = 0;
    CurFocusObj = 0;
    OldFocusObj = -1;
    ButtonIndex = CheckIndex = CursorIndex = DisplayFieldIndex = PickIndex = 0;
    TrueRadioIndex = FalseRadioIndex = 0;
    TabIndex = 0;

    ResourceServer.clear();
    ResourceUser.clear();
    ResourcePassword.clear();
    ResourcePort = 0;
    ResourcePassive = false;

    ButtonObj.clear();
    Check.clear();
    Cursor.clear();
    Pick.clear();
    Radio.clear();
    ClickMap.clear();
    DisplayField.clear();
    OldSelected.clear();
    OldSelCount = 0;

    names_.clear();
    for (auto& keys : indexedAs_)
        keys.clear();
    ObjTypeCount.fill(0);
    ObjTypeCapacity.fill(0);
    ObjectList.fill(ObjectListEntry{});
    TabArray.fill(0);

    for (auto& k : FunctionKey)
        k.clear();
    FunctionObj.fill(0);

    IgnorePaintEvent = false;
    if (routines) {
        Write("status", "IgnorePaintEvent = False");
        Write("exit", "InitializeObjects");
    }
}

int FormsModel::GetObjectIndexByType(int ObjType, int ObjIndex) const
{
    for (int i = 1; i <= ObjectCount && i <= kMaxObjects; ++i)
        if (ObjectList[static_cast<size_t>(i)].ObjType == ObjType &&
            ObjectList[static_cast<size_t>(i)].ObjIndex == ObjIndex)
            return i;
    return 0;
}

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

void FormsModel::UnindexObjectName(int ObjType, int ObjIndex)
{
    std::vector<const std::string*>& keys = indexedAs_[static_cast<size_t>(ObjType)];
    if (ObjIndex < 0 || static_cast<size_t>(ObjIndex) >= keys.size() || !keys[static_cast<size_t>(ObjIndex)])
        return;
    const auto it = names_.find(*keys[static_cast<size_t>(ObjIndex)]);
    keys[static_cast<size_t>(ObjIndex)] = nullptr;
    if (it == names_.end())
        return;
    std::vector<int>& v = it->second.Indices[static_cast<size_t>(ObjType)];
    const auto at = std::lower_bound(v.begin(), v.end(), ObjIndex);
    if (at != v.end() && *at == ObjIndex)
        v.erase(at);
    for (const std::vector<int>& kind : it->second.Indices)
        if (!kind.empty())
            return;
    names_.erase(it);
}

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
    keys[static_cast<size_t>(ObjIndex)] = &it->first;
}

const NamedObjects* FormsModel::ObjectsNamed(const std::string& upperName) const
{
    const auto it = names_.find(upperName);
    return it == names_.end() ? nullptr : &it->second;
}

int FormsModel::GetObjectIndexByName(const std::string& ObjName, int FindTrueValue)
{
    const NamedObjects* named = ObjectsNamed(Upper(ObjName));
    if (!named)
        return 0;
    int remembered = -1;       // list index of the lowest-numbered member so far
    int rememberedIndex = -1;  // its Index
    for (int i = 1; i <= ObjectCount && i <= kMaxObjects; ++i) {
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

int FormsModel::GetDisplayFldIndex(const std::string& ObjName)
{
    const bool routines = Routines();
    if (routines)
        Write("enter", "GetDisplayFldIndex");
    int found = 0;
    if (const NamedObjects* named = ObjectsNamed(Upper(ObjName)))
        for (int i : named->Indices[kDisplayField])
            if (DisplayFieldAt(i)) {
                found = i;
                break;
            }
    if (routines)
        Write("exit", "GetDisplayFldIndex");
    return found;
}

// ---- Focus moves --------------------------------------------------------------

int FormsModel::TabEntry(int p) const
{
    if (p < 1 || p > TabCount || p > kMaxObjects)
        return 0;
    return TabArray[static_cast<size_t>(p)];
}

int FormsModel::RadioRule(int listIndex)
{
    if (!IsRadio(listIndex))
        return listIndex;
    const RadioRecord* r = RadioAt(EntryIndex(listIndex));
    if (!r)
        return listIndex;
    return GetObjectIndexByName(r->Name, kTrue);
}

int FormsModel::GetTabIndex(int ObjectListIndex) const
{
    const int n = std::min(TabCount, kMaxObjects);
    if (n < 1)
        return 0;
    for (int p = 1; p <= n; ++p)
        if (TabArray[static_cast<size_t>(p)] == ObjectListIndex)
            return p;
    if (!IsRadio(ObjectListIndex))
        return 0;
    const RadioRecord* me = RadioAt(EntryIndex(ObjectListIndex));
    if (!me)
        return 0;
    const NamedObjects* group = ObjectsNamed(Upper(me->Name));
    if (!group)
        return 0;
    for (int i = 1; i <= ObjectCount && i <= kMaxObjects; ++i) {
        if (!IsRadio(i) || !group->Has(kRadio, EntryIndex(i)) || !RadioAt(EntryIndex(i)))
            continue;
        for (int p = 1; p <= n; ++p)
            if (TabArray[static_cast<size_t>(p)] == i)
                return p;
    }
    return 0;
}

void FormsModel::MoveCurFocus(const std::string& action)
{
    if (TabCount < 1)
        return;
    const bool routines = Routines();
    auto state = [this] {
        return "MoveCurFocus - CurFocusObj = " + std::to_string(CurFocusObj) +
               "; TabIndex = " + std::to_string(TabIndex);
    };
    if (routines)
        Write("enter", state());

    const std::string word = Upper(action);
    const int last = std::min(TabCount, kMaxObjects);
    const bool inRange = TabIndex >= 1 && TabIndex <= last;
    auto nextPosition = [&](int p) { return (p >= 1 && p < last) ? p + 1 : 1; };

    if (word == "HOME") {
        if (TabIndex != 1) {
            TabIndex = 1;
            CurFocusObj = RadioRule(TabEntry(1));
        }
    } else if (word == "END") {
        if (TabIndex != last) {
            TabIndex = last;
            CurFocusObj = RadioRule(TabEntry(last));
        }
    } else if (word == "PREVIOUS") {
        // From outside the tab order (an object reached by an arrow that has
        // no tab entry) the move goes to the last entry.
        TabIndex = (!inRange || TabIndex == 1) ? last : TabIndex - 1;
        CurFocusObj = RadioRule(TabEntry(TabIndex));
    } else if (word == "NEXT") {
        TabIndex = nextPosition(TabIndex);
        CurFocusObj = RadioRule(TabEntry(TabIndex));
    } else if (word == "NEXTCR") {
        // At most one round of the tab order; the start position is tested
        // last. Nothing found: focus and position stay.
        const int start = TabIndex;
        int p = TabIndex;
        for (int step = 0; step < last; ++step) {
            p = nextPosition(p);
            const int obj = TabEntry(p);
            const int type = EntryType(obj);
            if (type == kEntryBox || type == kPickList) {
                TabIndex = p;
                CurFocusObj = obj;
                break;
            }
            if (p == start)
                break;
        }
    } else if (word == "UP" || word == "DOWN" || word == "LEFT" || word == "RIGHT") {
        if (ObjectCount == 2) {
            CurFocusObj = CurFocusObj == 1 ? 2 : 1;
            TabIndex = GetTabIndex(CurFocusObj);
        } else if (ObjectCount > 2) {
            if (!IsRadio(CurFocusObj)) {
                if (word == "UP") CurFocusObj = SearchUpFrom(CurFocusObj, 0);
                else if (word == "DOWN") CurFocusObj = SearchDownFrom(CurFocusObj, 0);
                else if (word == "LEFT") CurFocusObj = SearchLeftFrom(CurFocusObj, 0);
                else CurFocusObj = SearchRightFrom(CurFocusObj, 0);
                TabIndex = GetTabIndex(CurFocusObj);
            } else if (const RadioRecord* me = RadioAt(EntryIndex(CurFocusObj))) {
                const NamedObjects* group = ObjectsNamed(Upper(me->Name));
                auto member = [&](int i) {
                    return IsRadio(i) && group && group->Has(kRadio, EntryIndex(i)) && RadioAt(EntryIndex(i));
                };
                const int n = std::min(ObjectCount, kMaxObjects);
                int found = 0;
                if (word == "UP" || word == "LEFT") {
                    for (int i = CurFocusObj - 1; i >= 1 && !found; --i)
                        if (member(i)) found = i;
                    for (int i = n; i >= CurFocusObj && !found; --i)
                        if (member(i)) found = i;
                } else {
                    for (int i = CurFocusObj + 1; i <= n && !found; ++i)
                        if (member(i)) found = i;
                    for (int i = 1; i <= CurFocusObj && !found; ++i)
                        if (member(i)) found = i;
                }
                if (found)
                    CurFocusObj = found;
            }
        }
    } else if (word == "ALTUP" || word == "ALTDOWN" || word == "ALTLEFT" || word == "ALTRIGHT") {
        if (ObjectCount == 2) {
            const RadioRecord* a = IsRadio(1) ? RadioAt(EntryIndex(1)) : nullptr;
            const RadioRecord* b = IsRadio(2) ? RadioAt(EntryIndex(2)) : nullptr;
            if (ObjTypeCount[kRadio] == 2 && a && b && Upper(a->Name) != Upper(b->Name)) {
                CurFocusObj = CurFocusObj == 1 ? 2 : 1;
                TabIndex = GetTabIndex(CurFocusObj);
            }
        } else if (ObjectCount > 2) {
            if (word == "ALTUP") CurFocusObj = SearchUpFrom(CurFocusObj, 1);
            else if (word == "ALTDOWN") CurFocusObj = SearchDownFrom(CurFocusObj, 1);
            else if (word == "ALTLEFT") CurFocusObj = SearchLeftFrom(CurFocusObj, 1);
            else CurFocusObj = SearchRightFrom(CurFocusObj, 1);
            TabIndex = GetTabIndex(CurFocusObj);
        }
    }

    if (routines && log_->DebugActive() && log_->DebugRoutines())
        Write("exit", state());
}

} // namespace mv::forms
