#pragma once
// Selection, clipboard, find/replace and tab stops (app.edit).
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

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mv {

class App;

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

class Edit {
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
    explicit Edit(App& app);
    ~Edit();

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
    int SelectDirection = 0;      // 1 end after start, -1 before, 0 no end point yet
    int SelectBlockMode = 0;      // 1 rectangle, 0 stream
    bool SelectHighlight = false; // a one-cell selection at the cursor is not highlighted
    bool SelectMouseDown = false;   // the left button is down in a selection
    bool SelectAutoScroll = false;  // the mouse was beyond the window edge during the drag
    float SelectMouseX = 0;         // last mouse position, pixels from the text origin
    float SelectMouseY = 0;
    // The next click in the terminal picture is ignored while set; the
    // handlers that hand the focus back to the picture clear it.
    bool IgnoreNextClick() const { return ignoreNextClick_; }
    void ClearIgnoreNextClick() { ignoreNextClick_ = false; }
    bool CutInProgress = false;     // a cut is running its text through the receive poll

    // Mouse state of the main window.
    int LastMouseButton = 0;  // 1 left, 2 right, 4 middle
    int MouseDownX = 0;       // last left press, pixels from the text origin
    int MouseDownY = 0;
    bool DblClickHandled = false;

    // Edit menu entries whose enabled state the edit operations set.
    bool CutSelectionEnabled = false;
    bool CopySelectionEnabled = false;
    bool PasteSelectionEnabled = false;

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
    // Clock (seconds) for move thinning and auto-scroll; null = the platform's.
    std::function<double()> Clock;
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
    bool PasteInProgress = false;

    // ---- Word lookup --------------------------------------------------------------
    // The address the double click opened last ("" none); the opening goes
    // through app.platform.openUrl.
    std::string LastLookupAddress;
    // The address a table target and the screen text after its key give
    // ("" when nothing may be opened).
    static std::string LookupAddress(const std::string& target, const std::string& appended);

    // ---- Find and replace ---------------------------------------------------------
    std::string FindWhatText;
    std::string ReplaceWithText;
    int FindCompareMode = 1;        // 1 = find ignores case, 0 = case must match
    int FindStartRow = 0;           // kept for the main window's load
    int FindStartColumn = 1;
    // The next search starts at the top again.
    void ResetFindStart()
    {
        FindStartRow = 0;
        FindStartColumn = 1;
    }
    void DefineFind_Click();
    void FindStringMenu_Click();
    void ReplaceString_Click();
    bool FindFirstString();  // true only when a search ran and found nothing

    // ---- Tab stops and margins ----------------------------------------------------
    // The tab stops in force, by 0-based column.
    const std::array<bool, 200>& HostTabStops() const { return hostTabStops_; }
    int TabSetEvery = 0;                   // the set-every spacing as last applied
    bool TabPanelVisible = false;          // the tab-stop panel is shown
    // The host's tab-stop set and clear at a column (0 to 199), and its
    // clearing of them all.
    void SetHostTabStop(std::size_t col, bool on) { hostTabStops_[col] = on; }
    void ClearHostTabStops() { hostTabStops_.fill(false); }
    // The key row's tab key: the panel shown, or cancelled when it was up.
    void ToggleTabPanel()
    {
        TabPanelVisible = !TabPanelVisible;
        if (TabPanelVisible) ShowTabPanel();
        else TabCancel_Click();
    }
    // The working copy (1-based columns; PanelTabStops[c - 1] for column c).
    std::array<bool, 200> PanelTabStops{};
    int PanelLeftMargin = 1;
    int PanelRightMargin = 80;
    int PanelSetEvery = 0;
    int PanelNewSetEvery = 0;
    std::array<std::string, 3> TabBoxText;  // the three entry boxes
    // Ruler and scroll bar.
    float RulerColumnPitch = 6.0f;
    int TabScrollValue = 0;
    int TabScrollMax = 100;
    bool TabScrollEnabled = true;
    int TabPanelWidth = 0;        // pixels
    int TabPanelHeight = 95;      // pixels
    int TabRulerPanelWidth = 0;   // twips
    int SetTabPanelLeft = 0;      // twips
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
    void ShowPanelValues();  // the three boxes show the working copy again
    // 1-based ruler column for a ruler x (halves upwards, kept within 1..200).
    int RulerColumnAt(float X) const;
    // The host's tab and margin sequences keep the working copy in step:
    // the columns and margins that changed in the terminal since the last
    // look are copied into it (the heartbeat's upkeep runs this).
    void HostTabsChanged();
    bool RulerAtStart = false;  // the next ruler drawing starts at column 1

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

    App& app_;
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
