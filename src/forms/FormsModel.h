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

// An entry box. StartRow and StartCol are used by the objects drawn in the
// terminal window only.
struct CursorRecord {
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
    int FillColor = 0;
    int FontColor = 0;
    int EntryColor = 0;
    int Status = 0;
    int Shadow = kFalse;
    int ShadowColor = 0;
    int Sxoffset = 0, Syoffset = 0;
    std::string FieldStyle;
    int FieldColor = 0;
    int FieldPenWidth = 1;
};

// A pick list: items List[1..Count], selected items SelList[1..SelCount].
struct PickRecord {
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
    int FillColor = 0;
    int FontColor = 0;
    int EntryColor = 0;
    int Shadow = kFalse;
    int ShadowColor = 0;
    int Sxoffset = 0, Syoffset = 0;
    std::string FieldStyle;
    int FieldColor = 0;
    int FieldPenWidth = 1;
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

struct DisplayFieldRecord {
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
    std::string FieldStyle;
    int FieldColor = 0;
    int FieldPenWidth = 1;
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
    void SetWindow(FormsWindowPort* port) { window_ = port ? port : &Headless; }
    FormsWindowPort& Window() { return *window_; }
    RecordingFormsWindow Headless;  // stands in until the window installs itself

    // ---- Objects ----------------------------------------------------------
    std::vector<ButtonRecord> ButtonObj;
    std::vector<CheckRecord> Check;
    std::vector<CursorRecord> Cursor;
    std::vector<PickRecord> Pick;
    std::vector<RadioRecord> Radio;
    std::vector<ClickMapRecord> ClickMap;
    std::vector<DisplayFieldRecord> DisplayField;
    std::array<int, kObjKinds + 1> ObjTypeCount{};     // objects per kind, 1..7
    std::array<int, kObjKinds + 1> ObjTypeCapacity{};  // upper index of each array, 0 without one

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
    std::array<ObjectListEntry, kMaxObjects + 1> ObjectList{};
    int ObjectCount = 0;
    // The kind of list entry i (0 outside 1..ObjectCount).
    int EntryType(int i) const;
    int EntryIndex(int i) const;
    // Top-left corner of list entry i's object; false when it names none.
    bool EntryCorner(int i, int& x, int& y);
    // The object's name as the lookups see it (a button's Action); false
    // when entry i names no present object.
    bool EntryName(int i, std::string& name);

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
    int CurFocusObj = 0;
    int OldFocusObj = -1;
    int CurMouseObj = 0;
    int OldMouseObj = 0;
    std::array<int, kMaxObjects + 1> TabArray{};
    int TabCount = 0;
    int TabIndex = 0;
    // The TabArray entry at position p (0 outside 1..TabCount).
    int TabEntry(int p) const;
    void MoveCurFocus(const std::string& action);
    int GetTabIndex(int ObjectListIndex) const;

    // ---- Redraw requests (indices within the kind; 0 none) ------------------
    int ButtonIndex = 0, CheckIndex = 0, CursorIndex = 0, DisplayFieldIndex = 0, PickIndex = 0,
        TrueRadioIndex = 0, FalseRadioIndex = 0;

    // ---- The form's other settings, cleared with the objects ----------------
    std::array<std::string, kFunctionKeys> FunctionKey;
    std::array<int, kFunctionKeys> FunctionObj{};
    std::string ResourceServer, ResourceUser, ResourcePassword;
    int ResourcePort = 0;
    bool ResourcePassive = false;

    // ---- Window flags ---------------------------------------------------------
    bool IgnorePaintEvent = false;
    // While set the redraw engine does nothing and the live controls send no
    // signals (set through SetSuspendDisplayCursor).
    bool SuspendDisplayCursor = false;
    void SetSuspendDisplayCursor(bool on);

    // ---- The live box's starting value (what leaving it compares with) ------
    std::string OldEntryText;
    int OldListIndex = -1;
    std::vector<int> OldSelected;
    int OldSelCount = 0;

    // ---- Pick lists and radio groups -------------------------------------------
    static void SeparatePickLists(std::string& textline, std::string& liststr);
    static int CountItemsInList(std::string& ListString);
    void StorePickListItems(int ObjIndex, int listcount, std::string& ListString);
    void StoreNewSelectItems(int ObjIndex, int& listcount, std::string& liststr);
    int SaveRadioValue(int ObjIndex);
    // A host value for pick list i, in the host command handler's order.
    void SetPickListValue(int ObjIndex, const std::string& value);

    // ---- State kept across a rebuild ----------------------------------------------
    std::array<bool, kObjKinds + 1> KindSaved{};
    std::vector<int> SavedCheckValue;
    std::vector<std::string> SavedEntryText;
    std::vector<SavedPickEntry> SavedPickState;
    std::vector<int> SavedRadioValue;
    std::vector<std::string> SavedDisplayText;
    int SavedFocusObj = 0, SavedMouseObj = 0, SavedTabIndex = 0;
    int SavedXoffset = 0, SavedYoffset = 0;
    SavedControlRecord SavedControlState;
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
    int BackgroundWidth = 800, BackgroundHeight = 600;

    // ---- Control layout --------------------------------------------------------------
    int DisplayWidth = 800, DisplayHeight = 600, ControlHeight = 0;
    bool LocalFormMode = false;
    FormsLayout Layout;
    // The layout for an inner area of W x H pixels at size step sizeIndex
    // with T twips per pixel; prev supplies what an impossible size keeps.
    static FormsLayout ComputeLayout(int W, int H, int T, int sizeIndex, bool localFormMode,
                                     const FormsLayout& prev);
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
    bool DebugPanelShown = false;
    void MenuStartDebug();
    void MenuModifyDebug();
    void MenuStopDebug();
    void DebugCmd_Click(int Index);

    FormsDebugLog* Log() { return log_; }

private:
    void AppendObjectListText(std::vector<std::string>& out);
    void AppendTabOrderText(std::vector<std::string>& out) const;
    bool Routines() const { return log_ && log_->DebugActive() && log_->DebugRoutines(); }
    void Write(const char* type, const std::string& text)
    {
        if (log_) log_->WriteToDebugFile(type, text);
    }
    bool Candidate(int i, int start, bool skipGroup, const std::string& group);
    int VerticalScan(int Index, bool down, bool wrap, bool skipGroup, const std::string& group,
                     int x1, int x2);
    int VerticalSearch(int Index, int flag, bool down);
    int SideStripScan(int Index, bool left, bool skipGroup, const std::string& group, int L, int R,
                      int y1, int y2);
    int SideSearch(int Index, int flag, bool left);
    int RadioRule(int listIndex);
    bool IsRadio(int listIndex) const { return EntryType(listIndex) == kRadio; }
    void ShowDebugPanel(const std::string& title);

    // The name (or Action) of record ObjIndex of kind ObjType; null for no
    // present record.
    const std::string* RecordName(int ObjType, int ObjIndex);
    void UnindexObjectName(int ObjType, int ObjIndex);

    FormsDebugLog* log_;
    FormsWindowPort* window_ = &Headless;
    std::uint64_t generation_ = 0;
    // Upper-cased name -> the records of that name.
    std::unordered_map<std::string, NamedObjects> names_;
    // For each kind and index, the key its record is entered under (a key
    // of names_, which stays where it is while its entry exists); null: not
    // entered.
    std::array<std::vector<const std::string*>, kObjKinds + 1> indexedAs_{};
};

} // namespace mv::forms
