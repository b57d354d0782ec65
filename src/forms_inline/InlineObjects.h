#pragma once
// The objects of a form drawn into the terminal window: one array per kind
// (the forms window's record types), the object list in screen order, the
// tab list, the focus and mouse fields and the form-wide settings of the
// script's /MODE line. Headless; the terminal window reads and changes it
// through these operations.
//
// Every array keeps index 0 unused; live objects are 1..ObjTypeCount[kind].

#include "forms/FormsModel.h"

#include <array>
#include <string>
#include <vector>

namespace mv {

// What the hit test needs of the terminal window.
struct InlineView {
    // The first column and row the painter shows: in form layout the form
    // scrolls with them.
    int LeftCol = 0;
    int TopRow = 0;
    int CellWidth = 8, CellHeight = 16;
    float FontScale = 1.0f;
    int InTerminalFormLayout = 0;  // 0 wallpaper (buttons only), 1 form
};

class InlineObjects {
public:
    static constexpr int kMaxListed = forms::kMaxObjects;  // 500

    std::vector<forms::ButtonRecord> ButtonObj;
    std::vector<forms::CheckRecord> Check;
    std::vector<forms::CursorRecord> Cursor;
    std::vector<forms::PickRecord> Pick;
    std::vector<forms::RadioRecord> Radio;
    std::vector<forms::ClickMapRecord> ClickMap;
    std::vector<forms::DisplayFieldRecord> DisplayField;
    std::array<int, forms::kObjKinds + 1> ObjTypeCount{};
    std::array<int, forms::kObjKinds + 1> ObjTypeCapacity{};

    // Entries 1..ObjectCount in screen order (display fields are never listed).
    std::array<forms::ObjectListEntry, kMaxListed + 1> ObjectList{};
    int ObjectCount = 0;
    // Entries 1..TabCount, each an ObjectList position.
    std::array<int, kMaxListed + 1> TabArray{};
    int TabCount = 0;
    int TabIndex = 0;

    int CurFocusObj = 0, OldFocusObj = 0;
    int CurMouseObj = 0, OldMouseObj = 0;
    int FocusValueChanged = 0;

    // Form-wide settings.
    int CellMode = 0;      // 1 in cell mode
    bool ButtonTabStops = false;
    std::string ListSeparator = "|";

    // Empties every array, count, list and focus field.
    void Clear();

    // Appends a fresh record of the kind and returns its index (1-based);
    // 0 for an unknown kind.
    int AddObject(int ObjType);

    // The record's name as the lookups compare it (a button's Action); false
    // when the kind and index name no present object.
    bool NameOf(int ObjType, int ObjIndex, std::string& name) const;
    // The key position of a listed kind's object; false when none.
    bool KeyPosition(int ObjType, int ObjIndex, int& x, int& y) const;
    bool IsTabStop(int ObjType) const;

    // Enters object ObjIndex of kind ObjType at key position (newX, newY)
    // into the object list and, for a tab stop, the tab list.
    void SortPXObj(int ObjIndex, int ObjType, int newX, int newY);
    // Entry box, pick list or display field by name (in that order).
    void FindObjbyName(const std::string& ObjName, int& ObjType, int& ObjIndex) const;
    // ObjectList position of the first check box, entry box, pick list or
    // radio button of that name; 0 when none.
    int FindListIndexbyName(const std::string& ObjName) const;
    // ObjectList position of the object under the point (window pixels); 0.
    int GetCurObjIndex(float x, float y, const InlineView& view) const;
    // First tab position holding ObjListIndex; 0 when none.
    int SetCurTabIndex(int ObjListIndex) const;
    // Reorders the tab list by the names in TabListStr.
    void SetPXTabOrder(const std::string& TabListStr);

private:
    bool Hit(int listPos, float x, float y, const InlineView& view) const;
};

} // namespace mv
