#pragma once
// The objects of a form drawn into the terminal window: one array per kind
// (the forms window's record types), the object list in screen order, the
// tab list, the focus and mouse fields and the form-wide settings of the
// script's /MODE line. Headless; the terminal window reads and changes it
// through these operations.
//
// Every array keeps index 0 unused; live objects are 1..ObjTypeCount()[kind].

#include "forms/FormsModel.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace mv {

struct InlineObjectsTestAccess;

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

    // The records of each kind, 1..ObjTypeCount()[kind] (element 0 is never
    // used). Their contents are the callers' to change; the arrays grow only
    // by AddObject and empty only by Clear.
    std::span<forms::ButtonRecord> ButtonObj() { return buttonObj_; }
    std::span<const forms::ButtonRecord> ButtonObj() const { return buttonObj_; }
    std::span<forms::CheckRecord> Check() { return check_; }
    std::span<const forms::CheckRecord> Check() const { return check_; }
    std::span<forms::CursorRecord> Cursor() { return cursor_; }
    std::span<const forms::CursorRecord> Cursor() const { return cursor_; }
    std::span<forms::PickRecord> Pick() { return pick_; }
    std::span<const forms::PickRecord> Pick() const { return pick_; }
    std::span<forms::RadioRecord> Radio() { return radio_; }
    std::span<const forms::RadioRecord> Radio() const { return radio_; }
    std::span<forms::ClickMapRecord> ClickMap() { return clickMap_; }
    std::span<const forms::ClickMapRecord> ClickMap() const { return clickMap_; }
    std::span<forms::DisplayFieldRecord> DisplayField() { return displayField_; }
    std::span<const forms::DisplayFieldRecord> DisplayField() const { return displayField_; }
    const std::array<int, forms::kObjKinds + 1>& ObjTypeCount() const { return objTypeCount_; }
    const std::array<int, forms::kObjKinds + 1>& ObjTypeCapacity() const { return objTypeCapacity_; }

    // Entries 1..ObjectCount() in screen order (display fields are never
    // listed); SortPXObj enters them.
    const std::array<forms::ObjectListEntry, kMaxListed + 1>& ObjectList() const { return objectList_; }
    int ObjectCount() const { return objectCount_; }
    // Entries 1..TabCount(), each an ObjectList position; SortPXObj and
    // SetPXTabOrder change them.
    const std::array<int, kMaxListed + 1>& TabArray() const { return tabArray_; }
    int TabCount() const { return tabCount_; }
    // The tab position of the focus.
    int TabIndex() const { return tabIndex_; }

    // The focus and mouse objects (ObjectList positions; 0 none) and the
    // ones before them.
    int CurFocusObj() const { return curFocusObj_; }
    int OldFocusObj() const { return oldFocusObj_; }
    int CurMouseObj() const { return curMouseObj_; }
    int OldMouseObj() const { return oldMouseObj_; }
    // The focus moves to pos; the tab position follows it.
    void FocusOn(int pos)
    {
        curFocusObj_ = pos;
        tabIndex_ = SetCurTabIndex(pos);
    }
    // The focus moves to tab position t.
    void FocusTab(int t)
    {
        tabIndex_ = t;
        curFocusObj_ = tabArray_[static_cast<size_t>(t)];
    }
    // The focus moves to pos, the tab position staying where it is.
    void SetCurFocusObj(int pos) { curFocusObj_ = pos; }
    // The focus moves to pos, and neither it nor the mouse object counts as
    // having its mark drawn.
    void FocusUnmarked(int pos)
    {
        curFocusObj_ = pos;
        oldFocusObj_ = 0;
        oldMouseObj_ = 0;
    }
    // The mouse moves over pos (0 none).
    void MouseOn(int pos)
    {
        oldMouseObj_ = curMouseObj_;
        curMouseObj_ = pos;
    }
    // The focus and mouse marks are drawn where the objects are now.
    void MarksDrawn()
    {
        oldMouseObj_ = curMouseObj_;
        oldFocusObj_ = curFocusObj_;
    }
    // No focus, no mouse object, no marks, no changed value.
    void ClearFocus()
    {
        curMouseObj_ = oldMouseObj_ = curFocusObj_ = oldFocusObj_ = 0;
        focusValueChanged_ = 0;
    }
    // The focus object's value changed since it took the focus.
    int FocusValueChanged() const { return focusValueChanged_; }
    void SetFocusValueChanged(int changed) { focusValueChanged_ = changed; }

    // Form-wide settings of the /MODE line.
    int CellMode() const { return cellMode_; }  // 1 in cell mode
    void SetCellMode(int mode) { cellMode_ = mode; }
    bool ButtonTabStops() const { return buttonTabStops_; }
    void SetButtonTabStops(bool on) { buttonTabStops_ = on; }
    const std::string& ListSeparator() const { return listSeparator_; }
    void SetListSeparator(const std::string& sep) { listSeparator_ = sep; }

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
    friend struct InlineObjectsTestAccess;

    std::vector<forms::ButtonRecord> buttonObj_;
    std::vector<forms::CheckRecord> check_;
    std::vector<forms::CursorRecord> cursor_;
    std::vector<forms::PickRecord> pick_;
    std::vector<forms::RadioRecord> radio_;
    std::vector<forms::ClickMapRecord> clickMap_;
    std::vector<forms::DisplayFieldRecord> displayField_;
    std::array<int, forms::kObjKinds + 1> objTypeCount_{};
    std::array<int, forms::kObjKinds + 1> objTypeCapacity_{};

    // Entries 1..ObjectCount in screen order (display fields are never listed).
    std::array<forms::ObjectListEntry, kMaxListed + 1> objectList_{};
    int objectCount_ = 0;
    // Entries 1..tabCount_, each an ObjectList position.
    std::array<int, kMaxListed + 1> tabArray_{};
    int tabCount_ = 0;
    int tabIndex_ = 0;

    int curFocusObj_ = 0, oldFocusObj_ = 0;
    int curMouseObj_ = 0, oldMouseObj_ = 0;
    int focusValueChanged_ = 0;

    // Form-wide settings.
    int cellMode_ = 0;      // 1 in cell mode
    bool buttonTabStops_ = false;
    std::string listSeparator_ = "|";

    bool Hit(int listPos, float x, float y, const InlineView& view) const;
};

} // namespace mv
