#pragma once
// Selection, clipboard, find/replace and tab stops.

#include <array>

#include <string>

namespace mv {

class App;

class Edit {
public:
    // The main window's load puts this subsystem's working state to its
    // start values (its own fields only; see the table in MainWindowLoad.cpp).
    void ResetWorkingState();
    // The load's defaults: no tab stops, find ignores case.
    void LoadDefaults();
    // No selection; the next find starts at the top.
    void ResetSelectionAndFind();
    // The tab stops in the saved terminal configuration: the first columns
    // (the width in force) are kept and restored.
    struct TermConfig {
        int TabSetEvery = 0;
        std::array<bool, 200> HostTabStops{};
    };
    TermConfig TakeTermConfig(size_t columns) const;
    void RestoreTermConfig(const TermConfig& c, size_t columns);
    explicit Edit(App& app) : app_(app) {}

    // Selection state read by the painter (with the ends below); columns
    // -1 = row start, 1001 = row end.
    int SelectDirection = 0;      // 1 end after start, -1 before, 0 no end point yet
    int SelectBlockMode = 0;      // 1 rectangle, 0 stream
    bool SelectHighlight = false; // a one-cell selection at the cursor is not highlighted
    bool IgnoreNextClick = false; // the next click in the terminal picture is ignored
    bool TabPanelVisible = false; // the tab-stop panel is shown

    // Tab-stop panel upkeep for the window layout and the scroll bars.
    void ResizeTabPanel();
    void DrawTabRuler();
    void TabSetValues(const std::string& Which);

    // Selection ends (ring rows and 0-based columns; -2 = none) and state.
    int SelectStartRow = -2;
    int SelectStartCol = -2;
    int SelectEndRow = -2;
    int SelectEndCol = -2;
    bool SelectActive = false;
    // Removes the selection.
    void InitSelect();
    // Deletes the selected text (least form in ClipCut_least.cpp).
    void ClipCut();
    // Hides the tab-stop panel without applying it.
    void TabCancel_Click();
    // Shows the tab-stop panel (TabPanelVisible stays as the panel ends up).
    void ShowTabPanel();
    // Tab stops that TAB looks for, columns 0..199.
    std::array<bool, 200> HostTabStops{};
    int TabSetEvery = 0;  // the tab panel's set-every spacing as last applied
    bool CutInProgress = false;   // a cut is running its text through the receive poll
    bool SelectMouseDown = false;   // the left button is down in a selection
    bool SelectAutoScroll = false;  // the mouse was beyond the window edge during the selection
    int FindCompareMode = 1;        // 1 = find ignores case
    int FindStartRow = 0;           // where the next find starts
    int FindStartColumn = 1;
    // Creates and places the controls of the tab and margin panel.
    void SetUpTabPanel();

private:
    App& app_;
};

} // namespace mv
