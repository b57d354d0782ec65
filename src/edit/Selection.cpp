// The selection: its state, the terminal picture's mouse events, Select All
// and the heartbeat's upkeep while a drag runs.
#include "edit/Edit.h"

#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "platform/Platform.h"
#include "forms_inline/InlineGates.h"
#include "keyboard/Keyboard.h"

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// Turns mouse events over the terminal picture into a selection, held as start and end positions
// in display memory, and adjusts it when characters or rows change. A press stores the start,
// moves update the end and scroll the window, and the release puts the ends in order or treats the
// gesture as a click. Besides real columns, -1 stands for before the row's start and 1001 for the
// row's end; -2 marks an end that is not set. Rows are ring indexes, so a higher number need not
// be a later row.
bool Ordinary(int col) { return col != -1 && col != 1001; }

} // namespace

std::optional<FindAnswer> RecordingEditPort::ShowFindDialog(const std::string& findText)
{
    lastFindPrefill = findText;
    // Without a findDialog function the answer is empty, which DefineFind_Click takes as a
    // cancelled dialog.
    if (findDialog) return findDialog(findText);
    return std::nullopt;
}

Edit::Edit(Platform& platform) : platform_(platform), recording_(std::make_unique<RecordingEditPort>()), port_(recording_.get()) {}

Edit::~Edit() = default;

// A null port brings back the recording port owned by this object, so port_ always has something
// to point at.
void Edit::SetPort(EditPort* port) { port_ = port ? port : recording_.get(); }

void Edit::Connect(const Links& links) { links_ = links; }

int Edit::Nearest(double v) const { return static_cast<int>(std::nearbyint(v)); }

void Edit::EnableSelectionItems(bool on)
{
    cutSelectionEnabled_ = on;
    copySelectionEnabled_ = on;
    port().EditStateChanged();
}

void Edit::FullRepaint()
{
    links_.picture->RequestFullRepaint();
}

// Leaves selectActive_ as it was. Callers that want the selection gone clear the flag as well, or
// call EndSelection.
void Edit::InitSelect()
{
    selectDirection_ = 0;
    selectStartRow_ = -2;
    selectStartCol_ = -2;
    selectEndRow_ = -2;
    selectEndCol_ = -2;
    cutInProgress_ = false;
    EnableSelectionItems(false);
}

void Edit::EndSelection()
{
    InitSelect();
    selectActive_ = false;
}

// Leaves an active selection without a position: the flag is true while rows and columns are -2.
// Code that indexes rows must therefore check the row too, not just selectActive_.
void Edit::InitSelectSwallowingBackspace()
{
    InitSelect();
    selectActive_ = true;
}

void Edit::ClearSelectActive() { selectActive_ = false; }

// Trims the selection when its end row is cleared from col on. For a selection of several rows
// ending at column 10, clearing from 5 moves the end to 4, and clearing from 0 moves it to the row
// before.
void Edit::RowClearedFrom(int row, int col)
{
    if (selectEndRow_ < 0 || selectEndRow_ != row) return;
    if (selectStartRow_ == selectEndRow_ && col < selectStartCol_) {
        InitSelect();
    } else if (col <= 0) {
        selectEndRow_ = links_.mem->PrevRow(selectEndRow_);
        if (selectEndRow_ < selectStartRow_) InitSelect();
        else selectEndCol_ = links_.mem->MaxDisplayWidth();
    } else if (selectEndCol_ > col - 1) {
        selectEndCol_ = col - 1;
    }
}

void Edit::LimitSelectionEndCol(int col)
{
    if (selectEndCol_ > col) selectEndCol_ = col;
}

void Edit::SelectionLosesLastRow()
{
    selectEndRow_ = links_.mem->PrevRow(selectEndRow_);
    if (selectEndRow_ == selectStartRow_) InitSelect();
}

void Edit::CharDeleted(int row, int col, int visibleCols)
{
    if (!selectActive_) return;
    const bool oneRow = selectStartRow_ == selectEndRow_;
    // Text right of the deleted cell moves one to the left, and the selection goes with it:
    // deleting column 2 turns columns 5 to 9 into 4 to 8, while deleting column 7 gives 5 to 8.
    if (selectStartRow_ == row && selectStartCol_ > col) selectStartCol_ -= 1;
    if (selectEndRow_ != row || selectEndCol_ < col) return;
    bool ends = false;
    if (selectEndCol_ == 0) {
        if (oneRow) {
            ends = true;
        } else {
            // The end was the row's first cell, so it moves to the end of the row before, going
            // from row 0 to MaxRow.
            selectEndRow_ = selectEndRow_ - 1 < 0 ? links_.mem->MaxRow() : selectEndRow_ - 1;
            selectEndCol_ = 1001;
        }
    } else if (selectEndCol_ == 1001) {
        // The row-end mark becomes a real column, because the row's last cell has just been
        // emptied: with 80 visible columns the end is now 78.
        selectEndCol_ = visibleCols - 2;
        if (oneRow && selectStartCol_ > selectEndCol_) ends = true;
    } else {
        selectEndCol_ -= 1;
        if (oneRow ? selectEndCol_ < selectStartCol_ : selectEndCol_ < col) ends = true;
    }
    if (ends) EndSelection();
}

// Returns true when the selection lay wholly in the deleted row and has been ended. If the row is
// one of several selected, the end moves up one: rows 3 to 6 become 3 to 5.
bool Edit::RowDeleting(int row)
{
    if (!selectActive_) return false;
    const int a = selectStartRow_, b = selectEndRow_;
    if (a == row && b == row) {
        EndSelection();
        return true;
    }
    // A start above the end means the selection runs over the ring's seam: with MaxRow 99, rows 95
    // to 3 include both 97 and 2.
    if ((a <= b && row >= a && row <= b) || (a > b && (row >= a || row <= b))) {
        selectEndRow_ = b - 1 < 0 ? links_.mem->MaxRow() : b - 1;
        selectEndCol_ = 1001;
    }
    return false;
}

void Edit::RowInserting(int row)
{
    if (selectEndRow_ <= 0) return;
    const int a = selectStartRow_, b = selectEndRow_;
    const bool covers = (a <= b && row >= a && row <= b) || (a > b && (row >= a || row <= b));
    if (!covers) return;
    const DisplayMemory* mem = links_.mem;
    // When the selection fills the whole ring, moving the end alone would land it on the start, so
    // the start moves as well: 0 to 99 becomes 1 to 0.
    const bool all = mem->RowAfter(a, mem->MaxRow()) == b;
    selectEndRow_ = mem->NextRow(b);
    if (all) selectStartRow_ = mem->NextRow(a);
}

bool Edit::RowBefore(int a, int b) const
{
    const DisplayMemory& m = *links_.mem;
    // Once the ring has wrapped, rows from FirstRow up are older than those below it. With
    // FirstRow 50 and LastRow 20, row 60 comes before row 5.
    if (m.FirstRow() > m.LastRow()) {
        const bool aOld = a >= m.FirstRow(), bOld = b >= m.FirstRow();
        if (aOld != bOld) return aOld;
    }
    return a < b;
}

namespace {

// Rows from FirstRow to r along the ring (memory order index).
int Ord(const DisplayMemory& m, int r) { return ((r - m.FirstRow()) % (m.MaxRow() + 1) + m.MaxRow() + 1) % (m.MaxRow() + 1); }
bool PastLast(const DisplayMemory& m, int r) { return Ord(m, r) > Ord(m, m.LastRow()); }
// Counts lines from the window top round the ring, so the row just above the top gives MaxRow, not
// -1.
int LineOf(const DisplayMemory& m, int r) { return ((r - m.TopRow()) % (m.MaxRow() + 1) + m.MaxRow() + 1) % (m.MaxRow() + 1); }

// A window-relative column as a memory column. Left of the window: the row
// start once LeftCol is 0 (below `low`), else the columns scrolled out;
// right of it: the row end when nothing lies beyond, else the memory column.
int MemColumn(const Rendering& r, const DisplayMemory& m, int w, int low)
{
    if (r.LeftCol() <= 0) {
        if (w < low) return -1;
        if (w >= r.VisibleCols()) return 1001;
        return w;
    }
    const int c = r.LeftCol() + w;
    if (c < 0) return -1;
    if (c >= m.MaxDisplayWidth()) return 1001;
    return c;
}

} // namespace

// Puts the cursor at a memory column and a window line and drops the selection. The release
// handler also comes here when a drag enclosed nothing.
void Edit::Click(int col, int line)
{
    DisplayMemory& m = *links_.mem;
    m.SetCurCol(col);
    m.SetCurRow(line);
    m.SetNewCurRow();
    selectBlockMode_ = 0;
    selectStartRow_ = selectStartCol_ = selectEndRow_ = selectEndCol_ = -2;
    selectDirection_ = 0;
    selectActive_ = false;
    EnableSelectionItems(false);
}

void Edit::TerminalWindow_MouseDown(int Button, int Shift, float X, float Y)
{
    if (links_.keyboard->ExtendCharState() != 0) return;
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.picture;
    const int px = Nearest(X - r.TextOriginX()), py = Nearest(Y - r.TextOriginY());
    if (Button == 1) {
        if (selectActive_) {
            InitSelect();
            selectActive_ = false;
            FullRepaint();
        }
        selectBlockMode_ = 0;
        lastMouseButton_ = 1;
        // A form drawn in the terminal window takes a press on one of its objects.
        if (links_.formPointer->MouseDown(X, Y)) return;
        mouseDownX_ = px;
        mouseDownY_ = py;
        selectMouseDown_ = true;
        selectAutoScroll_ = false;
        // Taking off 0.6 before rounding picks the cell under the pointer, moved right by a tenth
        // of a cell: 5.05 cells gives column 4, and 5.2 up to 6.05 gives column 5.
        const int c = Nearest(static_cast<double>(px) / r.CellWidth() - 0.6);
        selectStartCol_ = MemColumn(r, m, c, -1);
        const int line = std::clamp(Nearest(static_cast<double>(py) / r.CellHeight() - 0.5), 0, std::max(0, r.ScreenRows() - 1));
        selectStartRow_ = m.RowOfLine(line);
        selectEndRow_ = selectEndCol_ = -2;
        selectDirection_ = 0;
        selectActive_ = true;
        // A press below the last row in use starts no selection, so its release is handled as a
        // plain click.
        if (PastLast(m, selectStartRow_)) {
            InitSelect();
            selectActive_ = false;
        }
        if (Shift == 2) selectBlockMode_ = 1;
        selectHighlight_ = selectActive_;
    } else if (Button == 2) {
        selectBlockMode_ = 0;
        lastMouseButton_ = 2;
        if (!selectActive_) {
            PasteSelection_Click();
        } else {
            // The copy has to come before InitSelect, which wipes the positions it works from.
            ClipCopyTo();
            InitSelect();
            selectActive_ = false;
            FullRepaint();
        }
    } else if (Button == 4) {
        selectBlockMode_ = 0;
        lastMouseButton_ = 4;
        if (selectActive_) {
            InitSelect();
            selectActive_ = false;
            FullRepaint();
        }
    }
}

void Edit::TerminalWindow_MouseMove(int Button, int Shift, float X, float Y)
{
    (void)Button;
    (void)Shift;
    const double now = clock_ ? clock_() : platform_.MonotonicSeconds();
    // Skips repeats of the same position and moves within 0.01 seconds of the last one handled.
    // The absolute difference keeps moves coming even if the clock jumps back. A skipped move does
    // not update lastMoveX_ and lastMoveY_, so a later event at that spot still counts.
    if ((X == lastMoveX_ && Y == lastMoveY_) || std::fabs(now - lastMoveTime_) < 0.01) return;
    lastMoveTime_ = now;
    if (selectActive_) {
        const Rendering& r = *links_.picture;
        // Kept in fields so that HeartbeatUpkeep can repeat the step while the pointer rests
        // outside the window and sends no moves.
        selectMouseX_ = static_cast<float>(Nearest(X - r.TextOriginX()));
        selectMouseY_ = static_cast<float>(Nearest(Y - r.TextOriginY()));
        SelectMouseMove();
        FullRepaint();
    }
    links_.formPointer->MouseMove(X, Y);  // a form's object under the pointer
    lastMoveX_ = X;
    lastMoveY_ = Y;
}

void Edit::SelectMouseMove()
{
    if (!selectMouseDown_) return;
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.picture;
    const float cw = static_cast<float>(r.CellWidth()), ch = static_cast<float>(r.CellHeight());
    const float W = static_cast<float>(r.TerminalWindow().Width), H = static_cast<float>(r.TerminalWindow().Height);
    const float X = selectMouseX_, Y = selectMouseY_;
    const bool left = X < -cw / 2, right = X > W + cw / 2, above = Y < -ch / 2, below = Y > H + ch / 2;
    // Stays set when the pointer comes back inside; the release or the next press clears it.
    // Inside the window the repeated steps scroll nothing.
    if (left || right || above || below) selectAutoScroll_ = true;

    const int lastCol = std::max(0, r.VisibleCols() - 1), lastLine = std::max(0, r.ScreenRows() - 1);
    m.SetCurCol(r.LeftCol() + std::clamp(Nearest(X / cw), 0, lastCol));
    m.SetCurRow(std::clamp(Nearest(Y / ch - 0.5), 0, lastLine));

    // Horizontal scrolling, 3 columns a step, within the bar's range.
    if (left && r.LeftCol() > 0) {
        r.SetLeftCol(std::max(0, r.LeftCol() - 3));
        m.SetCurCol(r.LeftCol());
        r.ChangeHScrollValue(r.LeftCol(), true, false);
        m.MarkAllRowsChanged();
    } else if (right && r.LeftCol() < r.TermHScroll().Max) {
        r.SetLeftCol(std::min(r.LeftCol() + 3, r.TermHScroll().Max));
        m.SetCurCol(r.LeftCol() + r.VisibleCols() - 1);
        r.ChangeHScrollValue(r.LeftCol(), true, false);
        m.MarkAllRowsChanged();
    }

    // Vertical scrolling, 3 rows a step, within the rows in use.
    if (PastLast(m, m.RowOfLine(m.CurRow()))) {
        m.SetCurRow(LineOf(m, m.LastRow()));
    } else if (above) {
        m.SetCurRow(0);
        if (m.TopRow() != m.FirstRow()) {
            // The limit is applied to the distance from FirstRow, not to the row index, so it
            // holds across the ring's seam: a top 2 rows after FirstRow goes to FirstRow itself.
            m.SetTopRow(m.RowAfter(m.FirstRow(), std::max(0, Ord(m, m.TopRow()) - 3)));
            m.MarkAllRowsChanged();
        }
    } else if (below) {
        m.SetCurRow(lastLine);
        if (m.TopRow() != m.LastRow()) {
            m.SetTopRow(m.RowAfter(m.FirstRow(), std::min(Ord(m, m.LastRow()), Ord(m, m.TopRow()) + 3)));
            m.MarkAllRowsChanged();
        }
        // Scrolling may have brought unused rows into view, so the cursor is pulled back to the
        // last row in use.
        if (PastLast(m, m.RowOfLine(m.CurRow()))) m.SetCurRow(LineOf(m, m.LastRow()));
    }
    m.SetNewCurRow();
    if (selectStartRow_ < 0) return;

    int endCol = MemColumn(r, m, Nearest(X / cw) - 1, -1);
    int endRow = m.RowOfLine(m.CurRow());
    if (PastLast(m, endRow)) endRow = m.LastRow();
    int dir;
    if (endRow == selectStartRow_) dir = selectStartCol_ > endCol ? -1 : 1;
    else dir = RowBefore(endRow, selectStartRow_) ? -1 : 1;
    // A forward drag ends at the cell left of the pointer's nearest cell edge, a backward one at
    // the cell right of it. In an unscrolled window, 8.2 cells gives column 7 forward and 8
    // backward. The marks -1 and 1001 are not columns and stay unchanged.
    if (dir == -1 && Ordinary(endCol)) endCol += 1;
    selectEndRow_ = endRow;
    selectEndCol_ = endCol;
    selectDirection_ = dir;
}

void Edit::TerminalWindow_MouseUp(int Button, int Shift, float X, float Y)
{
    (void)Shift;
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.picture;
    auto finish = [&] {
        FullRepaint();
        if (tabPanelVisible_) port().Focus(1);
    };
    if (links_.keyboard->ExtendCharState() != 0) return finish();
    if (Button != 1) {
        dblClickHandled_ = false;
        return finish();
    }
    // A form drawn in the terminal window takes a click on one of its objects.
    if (links_.formPointer->MouseUp(X, Y)) {
        selectAutoScroll_ = false;
        selectMouseDown_ = false;
        InitSelect();  // no half-made selection stays behind
        ClearSelectActive();
        return finish();
    }
    // The flag stands for one release: it is cleared here, and this release neither moves the
    // cursor nor changes the selection.
    if (dblClickHandled_) {
        dblClickHandled_ = false;
        return finish();
    }
    const int px = Nearest(X - r.TextOriginX()), py = Nearest(Y - r.TextOriginY());
    const int lastCol = std::max(0, r.VisibleCols() - 1);
    // Rounds to the nearest cell edge, so a release in the right half of a cell puts the cursor
    // after it: 5.6 cells gives 6.
    const int clickCol = r.LeftCol() + std::clamp(Nearest(static_cast<double>(px) / r.CellWidth()), 0, lastCol);
    const int clickLine = std::clamp(Nearest(static_cast<double>(py) / r.CellHeight() - 0.5), 0, std::max(0, r.ScreenRows() - 1));
    selectAutoScroll_ = false;
    selectMouseDown_ = false;

    if (!selectActive_ || selectStartRow_ < 0) {
        Click(clickCol, clickLine);
    } else {
        int ec = MemColumn(r, m, Nearest(static_cast<double>(px) / r.CellWidth() - 0.6), 0);
        int er = m.RowOfLine(clickLine);
        if (PastLast(m, er)) er = m.LastRow();
        int sr = selectStartRow_, sc = selectStartCol_;
        bool swapped = false;
        // Puts the ends of a backward drag in reading order. The added 1 makes up for the 1 taken
        // off ec further down, so the pressed cell stays selected: press at column 9, release at
        // 5, and the result is 5 to 9.
        auto swapEnds = [&] {
            if (Ordinary(ec)) ec = clickCol;
            std::swap(sr, er);
            std::swap(sc, ec);
            if (Ordinary(ec)) ec += 1;
            swapped = true;
        };
        if (er == sr && ec == sc) {
            Click(clickCol, clickLine);
            return finish();
        }
        if (er == sr) {
            if (ec < sc) swapEnds();
        } else if (RowBefore(er, sr)) {
            // From before one row's start back to the end of the row above there is no text, so
            // this counts as a click; the forward case below is its mirror.
            if (sc == -1 && ec == 1001 && m.NextRow(er) == sr) {
                Click(clickCol, clickLine);
                return finish();
            }
            swapEnds();
        } else if (sc == 1001 && ec == -1 && m.NextRow(sr) == er) {
            Click(clickCol, clickLine);
            return finish();
        }
        selectDirection_ = 1;
        selectActive_ = true;
        EnableSelectionItems(true);
        pasteSelectionEnabled_ = port().ClipboardHasText();
        // Until here ec is the cell under the pointer; from here it is the last selected cell. An
        // ec of 0 becomes -1, meaning nothing of that row is selected.
        if (Ordinary(ec)) ec -= 1;
        m.SetCurCol(clickCol);
        m.SetCurRow(clickLine);
        m.SetNewCurRow();
        bool click = false;
        if (sr == er) {
            if (sc == 1001 || ec == -1) click = true;
        } else {
            // Ends that take in nothing of their row move to the neighbouring row. A press right
            // of row 3 and a release left of row 6 select rows 4 and 5 in full.
            if (sc == 1001) {
                sr = m.NextRow(sr);
                sc = -1;
            }
            if (ec == -1) {
                er = m.PrevRow(er);
                ec = 1001;
            }
            if (sr == er && sc == ec) click = true;
        }
        if (click) {
            Click(clickCol, clickLine);
            return finish();
        }
        // Adds the cell under the pointer when the release was in its right half. After a press in
        // column 5, a release at 9.2 cells selects 5 to 8, and one at 9.6 selects 5 to 9.
        if (!swapped && ec != -1 && ec < m.CurCol() - 1) ec = m.CurCol() - 1;
        selectStartRow_ = sr;
        selectStartCol_ = sc;
        selectEndRow_ = er;
        selectEndCol_ = ec;
    }
    selectHighlight_ = selectActive_;
    finish();
}

void Edit::SelectAll_Click()
{
    if (links_.keyboard->ExtendCharState() > 0) links_.keyboard->TurnOffExtendCharMode();
    const DisplayMemory& m = *links_.mem;
    // One empty row means there is nothing to select, so any old selection is dropped instead.
    if (m.FirstRow() == m.LastRow() && m.TextBuf1()[static_cast<std::size_t>(m.FirstRow())].empty()) {
        InitSelect();
        selectActive_ = false;
    } else {
        selectStartRow_ = m.FirstRow();
        selectStartCol_ = -1;
        selectEndRow_ = m.LastRow();
        selectEndCol_ = 1001;
        selectDirection_ = 1;
        selectActive_ = true;
        EnableSelectionItems(true);
    }
    port().Focus(0);
    links_.mem->MarkAllRowsChanged();
    links_.mem->MarkScreenChanged();
}

void Edit::HeartbeatUpkeep()
{
    const double now = clock_ ? clock_() : platform_.MonotonicSeconds();
    // Keeps a drag scrolling while the pointer is held still outside the window, at most one step
    // per 0.01 seconds.
    if (selectMouseDown_ && selectAutoScroll_ && now - lastAutoScroll_ >= 0.01) {
        lastAutoScroll_ = now;
        SelectMouseMove();
        FullRepaint();
    }
    HostTabsChanged();
    const bool has = port().ClipboardHasText();
    // Reports the paste item only when the clipboard's state has changed, not on each heartbeat.
    if (has != pasteSelectionEnabled_) {
        pasteSelectionEnabled_ = has;
        port().EditStateChanged();
    }
}

} // namespace mv
