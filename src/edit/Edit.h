#pragma once
// Selection, clipboard, find/replace and tab stops.
//
// Everything here runs headless. The selection state is read by the painter
// (display/Painter.cpp), printing and the key handlers. The window side
// (edit/gui) installs an EditPort for the clipboard, the find dialog, the
// busy pointer and the focus; without one a RecordingEditPort keeps what was
// asked, so tests drive every operation without a window.
//
// Selection ends are ring rows and 0-based memory columns; -2 = none. A start
// column of -1 means the start of its row, an end column of 1001 the end of
// its row with its row break.


#include "comm/CommNeeds.h"
#include "display/DisplayNeeds.h"
#include "edit/EditNeeds.h"
#include "forms_inline/FormsInlineNeeds.h"
#include "host/HostNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include "output/OutputNeeds.h"
#include "shell/ShellNeeds.h"
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace mv {

class DisplayMemory;
class Platform;

// What the edit operations need of the window. The recording twin below is
// the headless default.
// What the find dialog's OK hands back.
struct FindAnswer {
    std::string findText;
    std::string replaceText;
    int compareMode = 1;  // 1 any case, 0 matching case
};

class EditPort {
public:
    virtual ~EditPort() = default;
    // The system clipboard as Latin-1 bytes.
    virtual bool ClipboardHasText() = 0;
    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // The find dialog, shown modally with the text to find prefilled: the
    // texts and compare mode on OK, nothing on Cancel, Esc or the close box.
    virtual std::optional<FindAnswer> ShowFindDialog(const std::string& findText) = 0;
    // The hourglass pointer while a copy or cut works.
    virtual void SetBusy(bool busy) = 0;
    // Menu enable states or the tab panel changed.
    virtual void EditStateChanged() {}
    // The paste's pacing timer (PasteTick every few ms while it runs).
    virtual void SetPasteTimer(bool running) = 0;
    // The tab panel's ruler marks and boxes (the panel widget draws them
    // from the working copy).
    virtual void TabPanelChanged() {}
    // Focus moves: 0 the terminal picture, 1 the panel's Close button,
    // 2 the ruler, 3 + i tab box i.
    virtual void Focus(int target) { (void)target; }
};

class RecordingEditPort : public EditPort {
public:
    std::string clipboard;
    bool clipboardHasText = false;
    int busyCalls = 0;
    bool pasteTimer = false;
    int lastFocus = -1;
    // The find dialog's scripted answer: called with the prefill; by default
    // the dialog is cancelled.
    std::function<std::optional<FindAnswer>(const std::string&)> findDialog;  // unset: cancelled
    std::string lastFindPrefill;

    bool ClipboardHasText() override { return clipboardHasText; }
    std::string ClipboardText() override { return clipboard; }
    void SetClipboardText(const std::string& text) override
    {
        clipboard = text;
        clipboardHasText = true;
    }
    std::optional<FindAnswer> ShowFindDialog(const std::string& findText) override;
    void SetBusy(bool busy) override { busyCalls += busy ? 1 : 0; }
    void SetPasteTimer(bool running) override { pasteTimer = running; }
    void Focus(int target) override { lastFocus = target; }
};

class Edit : public display_needs::Selection,
             public display_needs::TabStops,
             public host_needs::HostTabStops {
public:
    // The main window's load puts this subsystem's working state to its
    // start values (its own fields only; see the table in MainWindowLoad.cpp).
    void ResetWorkingState();
    // The load's defaults: no tab stops, find ignores case.
    void LoadDefaults();
    // No selection; the next find starts at the top.
    void ResetSelectionAndFind();
    // The load's tab-stop panel: hidden.
    void HideTabPanel();
    // The load's find: case ignored.
    void ResetFindMode();
    // The tab stops in the saved terminal configuration: the first columns
    // (the width in force) are kept and restored.
    struct TermConfig {
        int TabSetEvery = 0;
        std::array<bool, 200> HostTabStops{};
    };
    TermConfig TakeTermConfig(size_t columns) const;
    void RestoreTermConfig(const TermConfig& c, size_t columns);
    explicit Edit(Platform& platform);
    ~Edit();
    // What the edit operations use of the other subsystems, handed over once
    // they are all made. Display memory is held by its class: the selection
    // works on its ring's rows, cursor and margins throughout.
    struct Links {
        DisplayMemory* mem = nullptr;
        Rendering* picture = nullptr;
        Keyboard* keyboard = nullptr;
        FunctionKeys* fields = nullptr;
        Settings* settings = nullptr;
        Comm* link = nullptr;
        HostInput* local = nullptr;
        HostStream* receive = nullptr;
        ReplyGate* handshake = nullptr;
        ProgramFiles* folders = nullptr;
        InlineGates* formPointer = nullptr;
    };
    void Connect(const Links& links);

    // The window side's port (never null; the recording twin by default).
    EditPort& port() { return *port_; }
    RecordingEditPort* recording() { return recording_.get(); }
    void SetPort(EditPort* port);  // null: back to the recording twin

    // ---- Selection state ------------------------------------------------------
    // The selection: active flag and its two ends (ring rows, columns; -2
    // none). Other subsystems read it and change it through the operations
    // below.
    bool SelectActive() const { return selectActive_; }
    int SelectStartRow() const { return selectStartRow_; }
    int SelectStartCol() const { return selectStartCol_; }
    int SelectEndRow() const { return selectEndRow_; }
    int SelectEndCol() const { return selectEndCol_; }
    int SelectDirection() const { return selectDirection_; }    // 1 end after start, -1 before, 0 no end point yet
    int SelectBlockMode() const { return selectBlockMode_; }    // 1 rectangle, 0 stream
    bool SelectHighlight() const { return selectHighlight_; }   // a one-cell selection at the cursor is not highlighted
    bool SelectMouseDown() const { return selectMouseDown_; }   // the left button is down in a selection
    bool SelectAutoScroll() const { return selectAutoScroll_; } // the mouse was beyond the window edge during the drag
    // The next click in the terminal picture is ignored while set; the
    // handlers that hand the focus back to the picture clear it.
    bool IgnoreNextClick() const { return ignoreNextClick_; }
    void ClearIgnoreNextClick() { ignoreNextClick_ = false; }
    bool CutInProgress() const { return cutInProgress_; }  // a cut is running its text through the receive poll

    // A left double click was handled: the release that follows it leaves
    // the selection alone.
    bool DblClickHandled() const { return dblClickHandled_; }

    // Edit menu entries whose enabled state the edit operations set.
    bool CutSelectionEnabled() const { return cutSelectionEnabled_; }
    bool CopySelectionEnabled() const { return copySelectionEnabled_; }
    bool PasteSelectionEnabled() const { return pasteSelectionEnabled_; }

    // ---- Selection --------------------------------------------------------------
    void InitSelect();
    // No selection: the ends cleared and the active flag down.
    void EndSelection();
    // The ends cleared with the active flag left up, so that the next
    // Backspace of the same key stroke is swallowed.
    void InitSelectSwallowingBackspace();
    // The active flag down, the ends kept.
    void ClearSelectActive();
    // Display memory's and the keyboard's edits keep the selection on the
    // rows they change:
    // the row's text was cleared from column col on;
    void RowClearedFrom(int row, int col);
    // the selection's end column is at most col;
    void LimitSelectionEndCol(int col);
    // a row inside the selection was cleared away by a clear to the end of
    // memory: the selection loses its last row;
    void SelectionLosesLastRow();
    // a character was deleted at column col of row (visibleCols: the
    // window's width in columns);
    void CharDeleted(int row, int col, int visibleCols);
    // the row is about to be deleted; true when that ended a one-row
    // selection (the screen then needs a full repaint);
    bool RowDeleting(int row);
    // a row is about to be inserted at row.
    void RowInserting(int row);
    // The terminal picture's mouse events: button 1 left, 2 right, 4 middle;
    // shift bits 1 Shift, 2 Ctrl, 4 Alt; X, Y in pixels of the picture.
    void TerminalWindow_MouseDown(int Button, int Shift, float X, float Y);
    void TerminalWindow_MouseMove(int Button, int Shift, float X, float Y);
    void TerminalWindow_MouseUp(int Button, int Shift, float X, float Y);
    void TerminalWindow_DblClick();
    void SelectMouseMove();
    void SelectAll_Click();
    void UndoCommand2_Click() {}
    // The heartbeat's 150 ms upkeep: auto-scroll and the Paste entry.
    // Clock (seconds) for move thinning, auto-scroll and the paste's pacing;
    // null = the platform's.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
    void HeartbeatUpkeep();
    // Memory order: true when ring row a lies before ring row b.
    bool RowBefore(int a, int b) const;

    // ---- Copy, cut, paste ---------------------------------------------------------
    void CopySelection_Click();
    void ClipCopyTo();
    void FormCopy();
    // The text the plain copy puts on the clipboard (masked runs as shown).
    std::string SelectionText() const;
    // The text the format-mode copy puts on the clipboard.
    std::string FormSelectionText() const;
    void CutSelection_Click();
    void ClipCut();
    void PasteSelection_Click();
    // One step of a waiting online paste (the pacing timer calls it with the
    // monotonic clock's seconds).
    void PasteTick(double now);
    // Ends a waiting paste without sending the rest, insert mode as it was
    // before the paste (the window closes, the link ends, a reset).
    void PasteAbort();
    bool PasteInProgress() const { return pasteInProgress_; }

    // ---- Word lookup --------------------------------------------------------------
    // The address the double click opened last ("" none); the opening goes
    // through the platform's openUrl.
    const std::string& LastLookupAddress() const { return lastLookupAddress_; }
    // The address a table target and the screen text after its key give
    // ("" when nothing may be opened).
    static std::string LookupAddress(const std::string& target, const std::string& appended);

    // ---- Find and replace ---------------------------------------------------------
    // The find dialog's last texts and compare mode.
    const std::string& FindWhatText() const { return findWhatText_; }
    const std::string& ReplaceWithText() const { return replaceWithText_; }
    int FindCompareMode() const { return findCompareMode_; }  // 1 = find ignores case, 0 = case must match
    // The next search starts at the top again.
    void ResetFindStart()
    {
        findStartRow_ = 0;
        findStartColumn_ = 1;
    }
    void DefineFind_Click();
    void FindStringMenu_Click();
    void ReplaceString_Click();
    bool FindFirstString();  // true only when a search ran and found nothing

    // ---- Tab stops and margins ----------------------------------------------------
    // The tab stops in force, by 0-based column.
    const std::array<bool, 200>& HostTabStops() const { return hostTabStops_; }
    int TabSetEvery() const { return tabSetEvery_; }           // the set-every spacing as last applied
    bool TabPanelVisible() const { return tabPanelVisible_; }  // the tab-stop panel is shown
    // The host's tab-stop set and clear at a column (0 to 199), and its
    // clearing of them all.
    void SetHostTabStop(std::size_t col, bool on) { hostTabStops_[col] = on; }
    void ClearHostTabStops() { hostTabStops_.fill(false); }
    // The key row's tab key: the panel shown, or cancelled when it was up.
    void ToggleTabPanel()
    {
        tabPanelVisible_ = !tabPanelVisible_;
        if (tabPanelVisible_) ShowTabPanel();
        else TabCancel_Click();
    }
    // The working copy (1-based columns; PanelTabStops()[c - 1] for column c).
    const std::array<bool, 200>& PanelTabStops() const { return panelTabStops_; }
    int PanelLeftMargin() const { return panelLeftMargin_; }
    int PanelRightMargin() const { return panelRightMargin_; }
    int PanelSetEvery() const { return panelSetEvery_; }
    const std::array<std::string, 3>& TabBoxText() const { return tabBoxText_; }  // the three entry boxes
    // Ruler and scroll bar.
    float RulerColumnPitch() const { return rulerColumnPitch_; }
    int TabScrollValue() const { return tabScrollValue_; }
    int TabScrollMax() const { return tabScrollMax_; }
    bool TabScrollEnabled() const { return tabScrollEnabled_; }
    int TabPanelWidth() const { return tabPanelWidth_; }            // pixels
    int TabPanelHeight() const { return tabPanelHeight_; }          // pixels
    int TabRulerPanelWidth() const { return tabRulerPanelWidth_; }  // twips
    int SetTabPanelLeft() const { return setTabPanelLeft_; }        // twips
    static constexpr int SetTabPanelWidth = 6960;  // twips
    static constexpr int TabRulerWidthSteps = 202; // ruler width: 202 steps of 8 pixels + 120 twips

    void SetUpTabPanel();
    void ResizeTabPanel();
    void DrawTabRuler();
    void ShowTabPanel();
    void TabSetValues(const std::string& Which);
    void TabClose_Click();
    void TabCancel_Click();
    void TabClearAll_Click();
    void TabApply_Click(int Index);
    void TabRuler_MouseDown(float X);
    void TabBox_GotFocus(int Index);
    void TabBox_LostFocus(int Index) { TabApply(Index); }
    void TabBox_Backspace(int Index);
    // The user edited entry box Index: its text as typed (Latin-1).
    void TabBox_Change(int Index, const std::string& Text);
    // The user moved the ruler's scroll bar.
    void TabScroll_Change(int Value) { tabScrollValue_ = Value; }
    void ShowPanelValues();  // the three boxes show the working copy again
    // 1-based ruler column for a ruler x (halves upwards, kept within 1..200).
    int RulerColumnAt(float X) const;
    // The host's tab and margin sequences keep the working copy in step:
    // the columns and margins that changed in the terminal since the last
    // look are copied into it (the heartbeat's upkeep runs this).
    void HostTabsChanged();
    // The next ruler drawing starts at column 1; the panel clears it once
    // it has put the ruler there.
    bool RulerAtStart() const { return rulerAtStart_; }
    void ClearRulerAtStart() { rulerAtStart_ = false; }

private:
    std::array<bool, 200> hostTabStops_{};
    void TabApply(int Index);
    void BringIntoView(int m);
    void EnableSelectionItems(bool on);
    void FullRepaint();
    void Click(int col, int line);
    int Nearest(double v) const;
    void RunLocal(const std::string& text);  // through the receive poll
    void PlaceCursor(int row, int col);      // cursor to a row in use, the window following
    void PasteOfflineText(std::string text);
    void PasteFinish();
    std::string ShownRow(int row) const;
    int RowCount(int sr, int er) const;

    friend struct EditTestAccess;  // test fixtures that build a selection directly

    bool selectActive_ = false;
    int selectStartRow_ = -2;
    int selectStartCol_ = -2;
    int selectEndRow_ = -2;
    int selectEndCol_ = -2;
    bool ignoreNextClick_ = false;
    int selectDirection_ = 0;
    int selectBlockMode_ = 0;
    bool selectHighlight_ = false;
    bool selectMouseDown_ = false;
    bool selectAutoScroll_ = false;
    float selectMouseX_ = 0;  // last mouse position, pixels from the text origin
    float selectMouseY_ = 0;
    bool cutInProgress_ = false;

    // Mouse state of the main window.
    int lastMouseButton_ = 0;  // 1 left, 2 right, 4 middle
    int mouseDownX_ = 0;       // last left press, pixels from the text origin
    int mouseDownY_ = 0;
    bool dblClickHandled_ = false;

    bool cutSelectionEnabled_ = false;
    bool copySelectionEnabled_ = false;
    bool pasteSelectionEnabled_ = false;

    std::function<double()> clock_;
    bool pasteInProgress_ = false;
    std::string lastLookupAddress_;

    std::string findWhatText_;
    std::string replaceWithText_;
    int findCompareMode_ = 1;
    int findStartRow_ = 0;  // kept for the main window's load
    int findStartColumn_ = 1;

    int tabSetEvery_ = 0;
    bool tabPanelVisible_ = false;
    std::array<bool, 200> panelTabStops_{};
    int panelLeftMargin_ = 1;
    int panelRightMargin_ = 80;
    int panelSetEvery_ = 0;
    int panelNewSetEvery_ = 0;
    std::array<std::string, 3> tabBoxText_;
    float rulerColumnPitch_ = 6.0f;
    int tabScrollValue_ = 0;
    int tabScrollMax_ = 100;
    bool tabScrollEnabled_ = true;
    int tabPanelWidth_ = 0;
    int tabPanelHeight_ = 95;
    int tabRulerPanelWidth_ = 0;
    int setTabPanelLeft_ = 0;
    bool rulerAtStart_ = false;

    Platform& platform_;
    Links links_;
    std::unique_ptr<RecordingEditPort> recording_;
    EditPort* port_ = nullptr;

    // Move thinning.
    float lastMoveX_ = -1e9f, lastMoveY_ = -1e9f;
    double lastMoveTime_ = -1e9;
    double lastAutoScroll_ = -1e9;

    // The online paste's state.
    // The terminal's tab values as the working copy last followed them.
    std::array<bool, 200> seenTabStops_{};
    int seenLeftMargin_ = -1, seenRightMargin_ = -1;
    void NoteHostTabs();

    std::string pasteText_;
    double pasteClock_ = 0;
    bool pasteInsertWas_ = false;
    bool pasteOnline_ = false;
};

} // namespace mv
