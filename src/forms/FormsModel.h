#pragma once
// The forms window's object model: the seven object kinds and their records,
// the per-kind arrays, the object list in screen order, the tab order and the
// focus, pick-list and radio values, the state kept across a rebuild, the hit
// test, the directional focus search, the window's control layout and the
// object dumps. Headless: the live controls and the window are reached
// through FormsWindowPort (forms/FormsPort.h), the log through FormsDebugLog.
//
// Every array keeps index 0 unused, as the object numbers start at 1. The
// accessors (ButtonAt, CheckAt, ...) check the real size of the array as well
// as the kind's count: an index outside both names no object and gives null.

#include "forms/DebugLog.h"
#include "forms/FormsPort.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace mv::forms {

// Kind codes (ObjType).
enum : int {
    kButton = 1,
    kCheck = 2,
    kEntryBox = 3,
    kPickList = 4,
    kRadio = 5,
    kClickMap = 6,
    kDisplayField = 7,
};
inline constexpr int kObjKinds = 7;
inline constexpr int kMaxObjects = 500;   // per kind, in the object list, in the tab order
inline constexpr int kArrayGrowth = 10;   // a kind's array grows by this many records
inline constexpr int kFunctionKeys = 12;  // F1 .. F12

// Flags are held as True -1 and False 0, as the dumps and the replies read them.
inline constexpr int kTrue = -1;
inline constexpr int kFalse = 0;

struct ButtonRecord {
    std::string Action;
    int Xcoord1 = 0, Ycoord1 = 0, Xcoord2 = 0, Ycoord2 = 0;
    std::string ClickAffect;
    std::string FocusAffect;
    std::string Spare;  // kept for the record's shape; nothing reads it
};

struct CheckRecord {
    std::string Name;
    int Xcoord1 = 0, Ycoord1 = 0;
    int Value = kFalse;
};

// The field drawn under an entry box, a pick list or a display field.
struct FieldLook {
    std::string FieldStyle;
    int FieldColor = 0;
    int FieldPenWidth = 1;
};

// The colours and shadow of an entry box or a pick list, and its field.
struct ControlLook : FieldLook {
    int FillColor = 0;
    int FontColor = 0;
    int EntryColor = 0;
    int Shadow = kFalse;
    int ShadowColor = 0;
    int Sxoffset = 0, Syoffset = 0;
};

// An entry box. StartRow and StartCol are used by the objects drawn in the
// terminal window only.
struct CursorRecord : ControlLook {
    std::string Name;
    int Xcoord1 = 0, Ycoord1 = 0;
    int MaxChars = 0;
    int StartRow = 0, StartCol = 0;
    int Length = 0;
    std::string Text;
    int textalign = 0;  // 0 left, 1 right, 2 centred
    int DisplayLines = 1;
    int Border = kFalse;
    int BorderWidth = 0;
    int BorderColor = 0;
    int BorderStyle = 0;  // 0 line, 1 embossed, 2 recessed
    int CursorStyle = 0;  // 0 box, 1 underline, other none
    int Status = 0;
};

// A pick list: items List[1..Count], selected items SelList[1..SelCount].
struct PickRecord : ControlLook {
    std::string Name;
    int Xcoord1 = 0, Ycoord1 = 0;
    int Length = 0;
    int MaxChars = 0;
    int StartRow = 0, StartCol = 0;
    int Height = 0;
    int Type = 0;  // 0 single pick, otherwise multi-pick
    std::vector<std::string> List = {"", ""};
    int Count = 0;
    std::vector<std::string> SelList = {"", ""};
    int SelCount = 0;
};

struct RadioRecord {
    std::string Name;  // the group
    int Xcoord1 = 0, Ycoord1 = 0;
    int Index = 0;     // member number within the group
    int Value = kFalse;
};

struct ClickMapRecord {
    std::string Name;
    int Xcoord1 = 0, Ycoord1 = 0, Xcoord2 = 0, Ycoord2 = 0;
    // The drawing options current at the map's line.
    int BorderFlag = 0, BorderColor = 0, BorderWidth = 0, BorderStyle = 0;
    int FillFlag = 0, FillColor = 0, BlendFlag = 0, BlendColor = 0;
    int ShadowFlag = 0, ShadowColor = 0, ShadowXoffset = 0, ShadowYoffset = 0;
    std::string Spare;
};

struct DisplayFieldRecord : FieldLook {
    std::string Name;
    int Xcoord1 = 0, Ycoord1 = 0;
    int Xcoord2 = 0;
    int StartRow = 0, StartCol = 0;
    int Length = 0;
    int MaxChars = 0;
    int DisplayLines = 1;
    std::string Text;
    int textalign = 0;
    int FontColor = 0;
};

// The records of one name (upper-cased): for each kind, the indices within
// the kind of the records of that name, in ascending order.
struct NamedObjects {
    std::array<std::vector<int>, kObjKinds + 1> Indices;
    // Record ObjIndex of kind ObjType is one of them.
    bool Has(int ObjType, int ObjIndex) const;
};

struct ObjectListEntry {
    int ObjType = 0;
    int ObjIndex = 0;
    int Spare = 0;  // never read
};

// A pick list's values kept across a rebuild.
struct SavedPickEntry {
    int Count = 0;
    std::vector<std::string> List;
    int SelCount = 0;
    std::vector<std::string> SelList;
};

// The live control that was open over the form when the state was saved.
struct SavedControlRecord {
    bool Open = false;            // one of the live controls was visible
    std::string Text;             // the visible entry box's text
    int ListIndex = -1;           // the single-pick control's selected line
    std::vector<int> Selected;    // the multi-pick control's flags, lines 0..count-1
};

// What the hit test and the searches need of the picture: the scroll
// position in cells, the cell, the scale of the size step, the height of one
// control line and the layer size in pixels.
struct FormsView {
    int Xoffset = 0, Yoffset = 0;
    int CharWidth = 8, CharHeight = 16;
    float ScaleFactor = 1.0f;
    int ControlHeight = 16;
    int BackgroundWidth = 800, BackgroundHeight = 600;
};

// The window's control geometry for one layout (pixels for the window's
// children, twips inside the status bar).
struct FormsLayout {
    int DisplayWidth = 800, DisplayHeight = 600;
    int PlexaLeft = 0, PlexaTop = 0, PlexaWidth = 800, PlexaHeight = 600;
    int VScrollLeft = 800, VScrollTop = 0, VScrollWidth = 17, VScrollHeight = 600;
    int Status0Left = 0, Status0Top = 600, Status0Width = 800, Status0Height = 23;
    int Status1Left = 800, Status1Top = 600, Status1Width = 17, Status1Height = 23;
    // Inside StatusPanel(0), twips.
    int HScrollLeft = 0, HScrollTop = 45, HScrollWidth = 0, HScrollHeight = 255;
    int RefreshLeft = 0, RefreshTop = 60, RefreshWidth = 750, RefreshHeight = 255;
    int SizeLeft = 0, SizeTop = 45, SizeWidth = 780, SizeHeight = 255;
    int ReloadLeft = 0, ReloadTop = 45, ReloadWidth = 780, ReloadHeight = 255;
    bool ReloadVisible = false;
    // The live controls.
    std::string ControlFontName;
    int ControlFontSize = 0;
    int EntryBoxHeight = 0;      // both entry boxes
    int MultiPickHeight = 0;     // the multi-pick list
    bool ControlsSized = false;  // the size step was valid: fonts and heights apply
};

class FormsModel {
public:
    explicit FormsModel(FormsDebugLog* log = nullptr);
    // The window port and the name index point into the model itself.
    FormsModel(const FormsModel&) = delete;
    FormsModel& operator=(const FormsModel&) = delete;

    // ---- The live controls and the window --------------------------------
    void SetWindow(FormsWindowPort* port) { window_ = port ? port : &headless_; }
    FormsWindowPort& Window() { return *window_; }
    RecordingFormsWindow& Headless() { return headless_; }  // stands in until the window installs itself
    const RecordingFormsWindow& Headless() const { return headless_; }

    // ---- Objects ----------------------------------------------------------
    std::vector<ButtonRecord>& ButtonObj() { return buttonObj_; }
    const std::vector<ButtonRecord>& ButtonObj() const { return buttonObj_; }
    std::vector<CheckRecord>& Check() { return check_; }
    const std::vector<CheckRecord>& Check() const { return check_; }
    std::vector<CursorRecord>& Cursor() { return cursor_; }
    const std::vector<CursorRecord>& Cursor() const { return cursor_; }
    std::vector<PickRecord>& Pick() { return pick_; }
    const std::vector<PickRecord>& Pick() const { return pick_; }
    std::vector<RadioRecord>& Radio() { return radio_; }
    const std::vector<RadioRecord>& Radio() const { return radio_; }
    std::vector<ClickMapRecord>& ClickMap() { return clickMap_; }
    const std::vector<ClickMapRecord>& ClickMap() const { return clickMap_; }
    std::vector<DisplayFieldRecord>& DisplayField() { return displayField_; }
    const std::vector<DisplayFieldRecord>& DisplayField() const { return displayField_; }
    std::array<int, kObjKinds + 1>& ObjTypeCount() { return objTypeCount_; }  // objects per kind, 1..7
    const std::array<int, kObjKinds + 1>& ObjTypeCount() const { return objTypeCount_; }
    std::array<int, kObjKinds + 1>& ObjTypeCapacity() { return objTypeCapacity_; }  // upper index of each array, 0 without one
    const std::array<int, kObjKinds + 1>& ObjTypeCapacity() const { return objTypeCapacity_; }

    // Records by index within the kind; null for anything that is not a
    // present object (index outside 1..count or outside the array).
    ButtonRecord* ButtonAt(int i);
    CheckRecord* CheckAt(int i);
    CursorRecord* CursorAt(int i);
    PickRecord* PickAt(int i);
    RadioRecord* RadioAt(int i);
    ClickMapRecord* ClickMapAt(int i);
    DisplayFieldRecord* DisplayFieldAt(int i);
    const RadioRecord* RadioAt(int i) const { return const_cast<FormsModel*>(this)->RadioAt(i); }

    // The object list: entries 1..ObjectCount, in screen order.
    std::array<ObjectListEntry, kMaxObjects + 1>& ObjectList() { return objectList_; }
    const std::array<ObjectListEntry, kMaxObjects + 1>& ObjectList() const { return objectList_; }
    int ObjectCount() const { return objectCount_; }
    void SetObjectCount(int v) { objectCount_ = v; }
    // The kind of list entry i (0 outside 1..ObjectCount).
    int EntryType(int i) const;
    int EntryIndex(int i) const;
    // Top-left corner of list entry i's object; false when it names none.
    bool EntryCorner(int i, int& x, int& y);
    // The object's name as the lookups see it (a button's Action); false
    // when entry i names no present object.
    bool EntryName(int i, std::string& name);
    // Hands list entry i's object record (a button, check box, entry box,
    // pick list, radio button or click map) to visit; false when it names
    // none of those.
    template <typename Visit>
    bool VisitEntry(int i, Visit&& visit);

    // Makes room for one more object of the kind by the growth rule and
    // returns its index within the kind, 0 when the kind is full or unknown.
    int GrowKind(int ObjType);
    // Enters object ObjIndex of kind ObjType at (newX, newY) into the list.
    // True (-1) when the object's position is listed afterwards, 0 when the
    // list is full.
    int SortPXObj(int ObjIndex, int ObjType, int newX, int newY);
    // Resets the object model and empties the live controls.
    void InitializeObjects();
    // The form's generation: it changes whenever the objects are emptied (a
    // new form from the host, a rebuild at another size, the window's
    // release). A caller that holds an object, its index or the form across
    // a step that lets events run compares it afterwards, and looks things
    // up again or stops when it changed.
    std::uint64_t Generation() const { return generation_; }
    int GetObjectIndexByType(int ObjType, int ObjIndex) const;
    // The lookups by name ignore the case of ASCII letters (Upper); they go
    // through the name index below, so a lookup costs about the length of
    // the name looked for, whatever the names of the form's objects.
    int GetObjectIndexByName(const std::string& ObjName, int FindTrueValue = 0);
    int GetDisplayFldIndex(const std::string& ObjName);

    // ---- The name index -------------------------------------------------------
    // Enters record ObjIndex of kind ObjType under its name as it is now (a
    // button's Action); a record entered before under another name moves to
    // the new one. Whoever stores a record or changes its name calls it (the
    // builder does for every object it makes); InitializeObjects empties the
    // index with the objects.
    void IndexObjectName(int ObjType, int ObjIndex);
    // The records called upperName (upper-cased as Upper does); null when
    // there are none.
    const NamedObjects* ObjectsNamed(const std::string& upperName) const;

    // ---- Focus, mouse and tab order ----------------------------------------
    int CurFocusObj() const { return curFocusObj_; }
    void SetCurFocusObj(int v) { curFocusObj_ = v; }
    int OldFocusObj() const { return oldFocusObj_; }
    void SetOldFocusObj(int v) { oldFocusObj_ = v; }
    int CurMouseObj() const { return curMouseObj_; }
    void SetCurMouseObj(int v) { curMouseObj_ = v; }
    int OldMouseObj() const { return oldMouseObj_; }
    void SetOldMouseObj(int v) { oldMouseObj_ = v; }
    std::array<int, kMaxObjects + 1>& TabArray() { return tabArray_; }
    const std::array<int, kMaxObjects + 1>& TabArray() const { return tabArray_; }
    int TabCount() const { return tabCount_; }
    void SetTabCount(int v) { tabCount_ = v; }
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int v) { tabIndex_ = v; }
    // The TabArray entry at position p (0 outside 1..TabCount).
    int TabEntry(int p) const;
    void MoveCurFocus(const std::string& action);
    int GetTabIndex(int ObjectListIndex) const;

    // ---- Redraw requests (indices within the kind; 0 none) ------------------
    int ButtonIndex() const { return buttonIndex_; }
    void SetButtonIndex(int v) { buttonIndex_ = v; }
    int CheckIndex() const { return checkIndex_; }
    void SetCheckIndex(int v) { checkIndex_ = v; }
    int CursorIndex() const { return cursorIndex_; }
    void SetCursorIndex(int v) { cursorIndex_ = v; }
    int DisplayFieldIndex() const { return displayFieldIndex_; }
    void SetDisplayFieldIndex(int v) { displayFieldIndex_ = v; }
    int PickIndex() const { return pickIndex_; }
    void SetPickIndex(int v) { pickIndex_ = v; }
    int TrueRadioIndex() const { return trueRadioIndex_; }
    void SetTrueRadioIndex(int v) { trueRadioIndex_ = v; }
    int FalseRadioIndex() const { return falseRadioIndex_; }
    void SetFalseRadioIndex(int v) { falseRadioIndex_ = v; }

    // ---- The form's other settings, cleared with the objects ----------------
    std::array<std::string, kFunctionKeys>& FunctionKey() { return functionKey_; }
    const std::array<std::string, kFunctionKeys>& FunctionKey() const { return functionKey_; }
    std::array<int, kFunctionKeys>& FunctionObj() { return functionObj_; }
    const std::array<int, kFunctionKeys>& FunctionObj() const { return functionObj_; }
    const std::string& ResourceServer() const { return resourceServer_; }
    const std::string& ResourceUser() const { return resourceUser_; }
    const std::string& ResourcePassword() const { return resourcePassword_; }
    void SetResourceServer(std::string v) { resourceServer_ = std::move(v); }
    void SetResourceUser(std::string v) { resourceUser_ = std::move(v); }
    void SetResourcePassword(std::string v) { resourcePassword_ = std::move(v); }
    int ResourcePort() const { return resourcePort_; }
    void SetResourcePort(int v) { resourcePort_ = v; }
    bool ResourcePassive() const { return resourcePassive_; }
    void SetResourcePassive(bool v) { resourcePassive_ = v; }

    // ---- Window flags ---------------------------------------------------------
    bool IgnorePaintEvent() const { return ignorePaintEvent_; }
    void SetIgnorePaintEvent(bool v) { ignorePaintEvent_ = v; }
    // While set the redraw engine does nothing and the live controls send no
    // signals (set through SetSuspendDisplayCursor).
    bool SuspendDisplayCursor() const { return suspendDisplayCursor_; }
    void SetSuspendDisplayCursor(bool on);

    // ---- The live box's starting value (what leaving it compares with) ------
    const std::string& OldEntryText() const { return oldEntryText_; }
    void SetOldEntryText(std::string v) { oldEntryText_ = std::move(v); }
    int OldListIndex() const { return oldListIndex_; }
    void SetOldListIndex(int v) { oldListIndex_ = v; }
    // The multi-pick box fills it item by item as it opens.
    std::vector<int>& OldSelected() { return oldSelected_; }
    const std::vector<int>& OldSelected() const { return oldSelected_; }
    int OldSelCount() const { return oldSelCount_; }
    void SetOldSelCount(int v) { oldSelCount_ = v; }

    // ---- Pick lists and radio groups -------------------------------------------
    static void SeparatePickLists(std::string& textline, std::string& liststr);
    static int CountItemsInList(std::string& ListString);
    void StorePickListItems(int ObjIndex, int listcount, std::string& ListString);
    void StoreNewSelectItems(int ObjIndex, int& listcount, std::string& liststr);
    int SaveRadioValue(int ObjIndex);
    // A host value for pick list i, in the host command handler's order.
    void SetPickListValue(int ObjIndex, const std::string& value);

    // ---- State kept across a rebuild ----------------------------------------------
    const std::array<bool, kObjKinds + 1>& KindSaved() const { return kindSaved_; }
    void SetKindSaved(std::array<bool, kObjKinds + 1> v) { kindSaved_ = std::move(v); }
    const std::vector<int>& SavedCheckValue() const { return savedCheckValue_; }
    void SetSavedCheckValue(std::vector<int> v) { savedCheckValue_ = std::move(v); }
    const std::vector<std::string>& SavedEntryText() const { return savedEntryText_; }
    void SetSavedEntryText(std::vector<std::string> v) { savedEntryText_ = std::move(v); }
    const std::vector<SavedPickEntry>& SavedPickState() const { return savedPickState_; }
    void SetSavedPickState(std::vector<SavedPickEntry> v) { savedPickState_ = std::move(v); }
    const std::vector<int>& SavedRadioValue() const { return savedRadioValue_; }
    void SetSavedRadioValue(std::vector<int> v) { savedRadioValue_ = std::move(v); }
    const std::vector<std::string>& SavedDisplayText() const { return savedDisplayText_; }
    void SetSavedDisplayText(std::vector<std::string> v) { savedDisplayText_ = std::move(v); }
    int SavedFocusObj() const { return savedFocusObj_; }
    void SetSavedFocusObj(int v) { savedFocusObj_ = v; }
    int SavedMouseObj() const { return savedMouseObj_; }
    void SetSavedMouseObj(int v) { savedMouseObj_ = v; }
    int SavedTabIndex() const { return savedTabIndex_; }
    void SetSavedTabIndex(int v) { savedTabIndex_ = v; }
    int SavedXoffset() const { return savedXoffset_; }
    void SetSavedXoffset(int v) { savedXoffset_ = v; }
    int SavedYoffset() const { return savedYoffset_; }
    void SetSavedYoffset(int v) { savedYoffset_ = v; }
    // The live box takes what it shows from here and marks it used.
    SavedControlRecord& SavedControlState() { return savedControlState_; }
    const SavedControlRecord& SavedControlState() const { return savedControlState_; }
    // Copies the values, the focus and the scroll position aside. The
    // objects stay as they are (a minimised window keeps working on them).
    void SavePlexaState(int Xoffset, int Yoffset);
    // Puts the saved values back into the rebuilt objects.
    void RestorePlexaState();
    // Drops what was saved: a new form starts with its own values.
    void DiscardPlexaState();

    // ---- Hit test and directional search ---------------------------------------------
    int GetMouseCursorIndex(float X, float Y, const FormsView& view);
    bool GetSearchCoordinates(int Index, int& x1, int& y1, int& x2, int& y2);
    int SearchUpFrom(int Index, int flag);
    int SearchDownFrom(int Index, int flag);
    int SearchLeftFrom(int Index, int flag);
    int SearchRightFrom(int Index, int flag);
    // The layer size the searches widen to.
    int BackgroundWidth() const { return backgroundWidth_; }
    void SetBackgroundWidth(int v) { backgroundWidth_ = v; }
    int BackgroundHeight() const { return backgroundHeight_; }
    void SetBackgroundHeight(int v) { backgroundHeight_ = v; }

    // ---- Control layout --------------------------------------------------------------
    int DisplayWidth() const { return displayWidth_; }
    void SetDisplayWidth(int v) { displayWidth_ = v; }
    int DisplayHeight() const { return displayHeight_; }
    void SetDisplayHeight(int v) { displayHeight_ = v; }
    int ControlHeight() const { return controlHeight_; }
    void SetControlHeight(int v) { controlHeight_ = v; }
    bool LocalFormMode() const { return localFormMode_; }
    void SetLocalFormMode(bool v) { localFormMode_ = v; }
    FormsLayout& Layout() { return layout_; }
    const FormsLayout& Layout() const { return layout_; }
    // The layout for an inner area of W x H pixels at size step sizeIndex
    // with T twips per pixel; prev supplies what an impossible size keeps.
    static FormsLayout ComputeLayout(int W, int H, int T, int sizeIndex, bool localFormMode, const FormsLayout& prev);
    void BuildPlexaForm(int W, int H, int T, int sizeIndex);
    void SetFormTabOrder();
    void SetDebugTabOrder();
    // Trims the system menu; this window keeps the standard one.
    void AdjustPXMenu(int Action) { (void)Action; }

    // ---- Dumps and the debug panel -----------------------------------------------------
    void DebugObjectList();
    // The lines of "PrintList.txt" as of the given time.
    std::vector<std::string> ObjectArraysText(const QDateTime& now);
    // Writes "PrintList.txt" in the temp folder and opens it in the desktop's
    // viewer; nothing without objects.
    void PrintObjectArrays(const QDateTime& now = QDateTime::currentDateTime());
    static void ConvertToRGBColors(int color, int& red, int& green, int& blue);
    bool DebugPanelShown() const { return debugPanelShown_; }
    void SetDebugPanelShown(bool v) { debugPanelShown_ = v; }
    void MenuStartDebug();
    void MenuModifyDebug();
    void MenuStopDebug();
    void DebugCmd_Click(int Index);

    FormsDebugLog* Log() { return log_; }

private:
    RecordingFormsWindow headless_;
    std::vector<ButtonRecord> buttonObj_;
    std::vector<CheckRecord> check_;
    std::vector<CursorRecord> cursor_;
    std::vector<PickRecord> pick_;
    std::vector<RadioRecord> radio_;
    std::vector<ClickMapRecord> clickMap_;
    std::vector<DisplayFieldRecord> displayField_;
    std::array<int, kObjKinds + 1> objTypeCount_{};
    std::array<int, kObjKinds + 1> objTypeCapacity_{};
    std::array<ObjectListEntry, kMaxObjects + 1> objectList_{};
    int objectCount_ = 0;
    int curFocusObj_ = 0;
    int oldFocusObj_ = -1;
    int curMouseObj_ = 0;
    int oldMouseObj_ = 0;
    std::array<int, kMaxObjects + 1> tabArray_{};
    int tabCount_ = 0;
    int tabIndex_ = 0;
    int buttonIndex_ = 0;
    int checkIndex_ = 0;
    int cursorIndex_ = 0;
    int displayFieldIndex_ = 0;
    int pickIndex_ = 0;
    int trueRadioIndex_ = 0;
    int falseRadioIndex_ = 0;
    std::array<std::string, kFunctionKeys> functionKey_;
    std::array<int, kFunctionKeys> functionObj_{};
    std::string resourceServer_, resourceUser_, resourcePassword_;
    int resourcePort_ = 0;
    bool resourcePassive_ = false;
    bool ignorePaintEvent_ = false;
    bool suspendDisplayCursor_ = false;
    std::string oldEntryText_;
    int oldListIndex_ = -1;
    std::vector<int> oldSelected_;
    int oldSelCount_ = 0;
    std::array<bool, kObjKinds + 1> kindSaved_{};
    std::vector<int> savedCheckValue_;
    std::vector<std::string> savedEntryText_;
    std::vector<SavedPickEntry> savedPickState_;
    std::vector<int> savedRadioValue_;
    std::vector<std::string> savedDisplayText_;
    int savedFocusObj_ = 0;
    int savedMouseObj_ = 0;
    int savedTabIndex_ = 0;
    int savedXoffset_ = 0;
    int savedYoffset_ = 0;
    SavedControlRecord savedControlState_;
    int backgroundWidth_ = 800;
    int backgroundHeight_ = 600;
    int displayWidth_ = 800;
    int displayHeight_ = 600;
    int controlHeight_ = 0;
    bool localFormMode_ = false;
    FormsLayout layout_;
    bool debugPanelShown_ = false;
    void AppendObjectListText(std::vector<std::string>& out);
    void AppendTabOrderText(std::vector<std::string>& out) const;
    bool Routines() const { return log_ && log_->DebugActive() && log_->DebugRoutines(); }
    void Write(const char* type, const std::string& text)
    {
        if (log_) log_->WriteToDebugFile(type, text);
    }
    // A routine's "enter" line now and its "exit" line as the scope ends,
    // when the routine lines are on as the routine starts.
    class RoutineLines {
    public:
        RoutineLines(FormsModel& m, const char* name) : m_(m), name_(m.Routines() ? name : nullptr)
        {
            if (name_) m_.Write("enter", name_);
        }
        ~RoutineLines()
        {
            if (name_) m_.Write("exit", name_);
        }
        RoutineLines(const RoutineLines&) = delete;
        RoutineLines& operator=(const RoutineLines&) = delete;

    private:
        FormsModel& m_;
        const char* name_;
    };
    bool Candidate(int i, int start, bool skipGroup, const std::string& group);
    int VerticalScan(int Index, bool down, bool wrap, bool skipGroup, const std::string& group,
                     int x1, int x2);
    // Where a search starts: the start object's rectangle and, when the
    // search passes over the rest of its radio group, the group's name
    // upper-cased.
    struct SearchStart {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool skipGroup = false;
        std::string group;
    };
    SearchStart StartOfSearch(int Index, int flag);
    // The searches write their routine lines under the name of the move.
    int VerticalSearch(const char* name, int Index, int flag, bool down);
    int SideStripScan(int Index, bool left, bool skipGroup, const std::string& group, int L, int R,
                      int y1, int y2);
    int SideSearch(const char* name, int Index, int flag, bool left);
    int RadioRule(int listIndex);
    bool IsRadio(int listIndex) const { return EntryType(listIndex) == kRadio; }
    void ShowDebugPanel(const std::string& title);

    // The name (or Action) of record ObjIndex of kind ObjType; null for no
    // present record.
    const std::string* RecordName(int ObjType, int ObjIndex);
    void UnindexObjectName(int ObjType, int ObjIndex);

    friend struct FormsModelTestAccess;
    FormsDebugLog* log_;
    FormsWindowPort* window_ = &headless_;
    std::uint64_t generation_ = 0;
    // Upper-cased name -> the records of that name.
    std::unordered_map<std::string, NamedObjects> names_;
    // For each kind and index, the key its record is entered under (a key
    // of names_, which stays where it is while its entry exists); null: not
    // entered.
    std::array<std::vector<const std::string*>, kObjKinds + 1> indexedAs_{};
};

template <typename Visit>
bool FormsModel::VisitEntry(int i, Visit&& visit)
{
    auto present = [&](auto* r) {
        if (!r) return false;
        visit(*r);
        return true;
    };
    const int k = EntryIndex(i);
    switch (EntryType(i)) {
    case kButton: return present(ButtonAt(k));
    case kCheck: return present(CheckAt(k));
    case kEntryBox: return present(CursorAt(k));
    case kPickList: return present(PickAt(k));
    case kRadio: return present(RadioAt(k));
    case kClickMap: return present(ClickMapAt(k));
    default: return false;
    }
}

} // namespace mv::forms
