// Arrow, page, home, end and tab keys. The same procedures serve the keys and
// the host's cursor sequences (CalledByComp true, Shift 0 or 4).

#include "display/DisplayMemory.h"
#include "display/DisplayMemoryRuns.h"
#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "platform/Platform.h"
#include "edit/Edit.h"

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// Rows an up or down arrow held with modifiers scrolls at once: 10 with Shift
// (1) or Shift+Ctrl (3), 3 with Ctrl (2), 1 with Alt (4); 0 for any other.
int ShiftedScrollRows(int Shift)
{
    switch (Shift) {
    case 1:
    case 3: return 10;
    case 2: return 3;
    case 4: return 1;
    default: return 0;
    }
}

}  // namespace

// The cursor procedures here set the screen row first and call this afterwards, so it has to
// follow the last SetCurRow of a move.
void Keyboard::CursorRowRule() { links_.mem->SetNewCurRow(); }

void Keyboard::FullRepaintMark() { links_.mem->MarkAllRowsChanged(); }

// A dir of -1 goes back towards the first row, 1 goes forward. Whatever the scroll did, the cursor
// ends at the left margin on the first row below the locked ones: with LockedRowMax at 4 that is
// screen row 5.
void Keyboard::ScrollLockedRows(int dir, int rows)
{
    DisplayMemory& m = *links_.mem;
    m.ScrollMemLock(dir, rows);
    m.SetCurCol(m.LeftMargin());
    m.SetCurRow(m.LockedRowMax() + 1);
    CursorRowRule();
}

// Corrects one side only, a window that starts to the right of col. That is enough for the page
// keys, which pass the left margin or a cursor column just set to it.
void Keyboard::KeepColumnInView(int col)
{
    Rendering& r = *links_.view;
    if (r.LeftCol() > col) {
        r.SetLeftCol(col);
        r.ChangeHScrollValue(col, true, false);
    }
}

// ---- Down and up -------------------------------------------------------------

void Keyboard::DownScroll(int amount, bool byHost)
{
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    if (m.MemoryLock()) {
        // Nothing is left to scroll once the first row below the locked ones already shows the
        // last row of memory.
        if (m.RowAfter(m.TopRow(), m.LockedRowMax() + 1) == m.LastRow()) return;
        m.MarkBlankBelowLastRow();
        m.ScrollMemLock(1, amount);
        CursorRowRule();
    } else if (!byHost && r.TermVScroll().Value + amount < r.TermVScroll().Max) {
        // Not recorded: the bar's change handler scrolls the window.
        r.ChangeVScrollValue(r.TermVScroll().Value + amount, false, false);
    } else if (m.TopRow() != m.LastRow()) {
        // The way taken by the host, and by a key when the bar has no room left for amount. The
        // window may move on until the last row of memory is its top row.
        m.ScrollTermDown(amount);
    }
}

// A plain arrow moves the cursor and scrolls only when it would leave the bottom line; with
// modifiers it scrolls at once and the cursor row is not touched here. Under memory lock
// Shift+Ctrl is the exception: it moves the cursor like a plain arrow instead of scrolling ten
// rows.
void Keyboard::ExecDownArrow(int Shift, bool CalledByComp)
{
    DisplayMemory& m = *links_.mem;
    const int last = links_.view->ScreenRows() - 1;
    int amount;
    if (Shift == 0 || (Shift == 3 && m.MemoryLock())) {
        m.SetCurRow(m.CurRow() + 1);
        if (Shift == 0 && CalledByComp) {
            // The host's cursor down wraps to the top line without scrolling.
            if (m.CurRow() > last) m.SetCurRow(0);
            CursorRowRule();
            return;
        }
        if (m.CurRow() <= last) {
            CursorRowRule();
            return;
        }
        // The cursor stays on the bottom line and the window moves instead. With 24 rows, a step
        // from row 23 gives 24, which is put back to 23 before DownScroll gets 1 row, or 3 while
        // the key repeats.
        m.SetCurRow(last);
        amount = Shift == 3 ? 3 : (arrowKeyRepeat_ ? 3 : 1);
    } else {
        amount = ShiftedScrollRows(Shift);
        if (amount == 0) return;
    }
    DownScroll(amount, CalledByComp);
}

// When the window already stands on the first row of memory, the amount is spent on the cursor
// instead, which stops at the first unlocked row. With LockedRowMax 2, cursor row 8 and amount 10,
// max(-2, 3) puts it on row 3.
void Keyboard::UpScrollLocked(int amount)
{
    DisplayMemory& m = *links_.mem;
    if (m.TopRow() == m.FirstRow()) {
        m.SetCurRow(std::max(m.CurRow() - amount, m.LockedRowMax() + 1));
        CursorRowRule();
    } else {
        m.ScrollMemLock(-1, amount);
        CursorRowRule();
    }
}

void Keyboard::ExecUpArrow(int Shift, bool CalledByComp)
{
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    const int last = r.ScreenRows() - 1;

    // Memory lock is settled completely in this block, so neither the host's wrap to the bottom
    // line nor the scroll bar handling further down applies to it.
    if (m.MemoryLock()) {
        int amount;
        if (Shift == 0) {
            m.SetCurRow(m.CurRow() - 1);
            if (m.CurRow() > m.LockedRowMax()) {
                CursorRowRule();
                return;
            }
            // A plain up arrow may not enter the locked rows. The cursor is held just below them
            // and the rows under the lock scroll instead.
            m.SetCurRow(m.LockedRowMax() + 1);
            amount = CalledByComp ? 1 : 3;
        } else if (Shift == 3) {
            // Shift+Ctrl may move the cursor through the locked rows. It scrolls only after
            // passing screen row 0, and not when the window is at the first row; so UpScrollLocked
            // takes its scrolling branch from here.
            m.SetCurRow(m.CurRow() - 1);
            if (m.CurRow() >= 0) {
                CursorRowRule();
                return;
            }
            m.SetCurRow(0);
            if (m.TopRow() == m.FirstRow()) return;
            amount = CalledByComp ? 1 : 3;
        } else {
            amount = ShiftedScrollRows(Shift);
            if (amount == 0) return;
        }
        UpScrollLocked(amount);
        return;
    }

    // A key at the very top of memory has nowhere to go, so only a bar that is out of step is set
    // back to its minimum. The host is let through because its cursor up must still wrap to the
    // bottom line, and format mode is let through as well.
    if (!CalledByComp && !links_.fkeys->FormatMode() && m.CurRow() == 0 && m.TopRow() == m.FirstRow()) {
        if (r.TermVScroll().Value != r.TermVScroll().Min) r.ChangeVScrollValue(r.TermVScroll().Min, true, false);
        return;
    }
    int amount;
    if (Shift == 0) {
        m.SetCurRow(m.CurRow() - 1);
        if (CalledByComp) {
            // The host's cursor up wraps to the bottom line without scrolling.
            if (m.CurRow() < 0) m.SetCurRow(last);
            CursorRowRule();
            return;
        }
        if (m.CurRow() >= 0) {
            CursorRowRule();
            return;
        }
        // Same pattern as at the bottom line for cursor down: the row is held at 0 and the window
        // moves by 1 row, or by 3 while the key repeats.
        m.SetCurRow(0);
        amount = arrowKeyRepeat_ ? 3 : 1;
    } else {
        amount = ShiftedScrollRows(Shift);
        if (amount == 0) return;
    }
    // The host's roll moves display memory itself: the bar shows where the
    // window stood at the last paint, which within one reception is before
    // the text that came ahead of the roll (and a locked keyboard disables it).
    if (!CalledByComp && r.TermVScroll().Value > amount) {
        r.ChangeVScrollValue(r.TermVScroll().Value - amount, false, false);
    } else {
        // With the window on the first row, a bar that shows another value is recorded as 0 before
        // the roll, without its handler scrolling the window.
        if (m.TopRow() == m.FirstRow() && r.TermVScroll().Value != 0) r.ChangeVScrollValue(0, true, false);
        m.ScrollTermUp(amount);
    }
}

// ---- Left and right -------------------------------------------------------------

void Keyboard::ExecLeftArrow(int Shift, bool CalledByComp)
{
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    const int width = m.MaxDisplayWidth();

    // Goes to the last column of the row above, from the top line to the bottom line, without any
    // vertical scroll. The window then follows to its rightmost position: with 132 columns of
    // which 80 are visible, LeftCol becomes 52.
    auto wrap = [&]() {
        m.SetCurCol(width - 1);
        m.SetCurRow(m.CurRow() - 1);
        if (m.CurRow() < 0) m.SetCurRow(r.ScreenRows() - 1);
        CursorRowRule();
        if (r.LeftCol() < width - r.VisibleCols()) {
            r.ScrollToColumn(width - r.VisibleCols());
            FullRepaintMark();
        }
    };
    // Moves cursor and window left by the same amount, so the cursor keeps its place on the
    // screen: cursor and LeftCol both at 40 with amount 3 give 37 for both. A move that would pass
    // column 0 wraps instead.
    auto edgeScroll = [&](int amount) {
        if (m.CurCol() - amount < 0) {
            wrap();
            return;
        }
        m.SetCurCol(m.CurCol() - amount);
        r.SetLeftCol(std::max(0, r.LeftCol() - amount));
        r.ChangeHScrollValue(r.LeftCol(), true, false);
        FullRepaintMark();
    };

    if (Shift == 0) {
        if (m.CurCol() == 0) { wrap(); return; }
        // Inside the window one step needs no scroll and no repaint mark. Only a cursor at the
        // window's left edge goes on to edgeScroll, by one column for the host and three for a
        // key.
        if (m.CurCol() > r.LeftCol()) { m.SetCurCol(m.CurCol() - 1); return; }
        edgeScroll(CalledByComp ? 1 : 3);
    } else if (Shift == 1 || Shift == 2 || Shift == 3) {
        // Ctrl jumps 3 columns, Shift and Shift+Ctrl jump 10. A jump that does not fit wraps to
        // the row above rather than stopping at column 0: Shift at column 7 ends in the last
        // column of the previous row.
        const int amount = Shift == 2 ? 3 : 10;
        if (m.CurCol() < amount) wrap();
        else if (m.CurCol() - amount < r.LeftCol()) edgeScroll(amount);
        else m.SetCurCol(m.CurCol() - amount);
    } else if (Shift == 4) {
        // Alt scrolls one column while the window can still move left. The test for a column above
        // 0 keeps edgeScroll from wrapping.
        if (m.CurCol() > 0 && r.LeftCol() > 0) edgeScroll(1);
    }
}

void Keyboard::ExecRightArrow(int Shift, bool CalledByComp)
{
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    const int width = m.MaxDisplayWidth();

    // Mirror of the left arrow's wrap: column 0 of the row below, from the bottom line to the top
    // line, with the window brought back to column 0.
    auto wrap = [&]() {
        m.SetCurCol(0);
        m.SetCurRow(m.CurRow() + 1);
        if (m.CurRow() > r.ScreenRows() - 1) m.SetCurRow(0);
        CursorRowRule();
        if (r.LeftCol() > 0) {
            r.SetLeftCol(0);
            r.ChangeHScrollValue(0, true, false);
            FullRepaintMark();
        }
    };
    auto edgeScroll = [&](int amount) {
        if (m.CurCol() + amount > width - 1) {
            wrap();
            return;
        }
        m.SetCurCol(m.CurCol() + amount);
        // The window may not run past the line's end, and max with 0 covers a window wider than
        // the line. With 132 columns, 80 visible, LeftCol 50 and amount 10, min(60, 52) stops it
        // at 52 while the cursor still moves the full 10.
        r.ScrollToColumn(std::max(0, std::min(r.LeftCol() + amount, width - r.VisibleCols())));
        FullRepaintMark();
    };

    if (Shift == 0) {
        if (m.CurCol() >= width - 1) { wrap(); return; }
        // The last visible column is LeftCol + VisibleCols - 1; the cursor may step onto it
        // without a scroll, and only the step beyond it moves the window.
        if (m.CurCol() < r.LeftCol() + r.VisibleCols() - 1) { m.SetCurCol(m.CurCol() + 1); return; }
        edgeScroll(CalledByComp ? 1 : 3);
    } else if (Shift == 1 || Shift == 2 || Shift == 3) {
        const int amount = Shift == 2 ? 3 : 10;
        if (m.CurCol() + amount > width - 1) wrap();
        else if (m.CurCol() + amount > r.LeftCol() + r.VisibleCols() - 1) edgeScroll(amount);
        else m.SetCurCol(m.CurCol() + amount);
    } else if (Shift == 4) {
        // Alt needs both a column to the right of the cursor and text to the right of the window,
        // so it stops at the line's end and does not wrap.
        if (m.CurCol() < width - 1 && r.LeftCol() < width - r.VisibleCols()) edgeScroll(1);
    }
}

// ---- Page up and down (always 24 rows) ---------------------------------------------

void Keyboard::ExecPageUp(int Shift)
{
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    const bool format = links_.fkeys->FormatMode();
    // Already at the home position, so there is nothing to do. Memory lock and format mode do not
    // take this exit.
    if (m.CurCol() == m.LeftMargin() && m.TopRow() == m.FirstRow() && m.CurRow() == 0 && r.TermVScroll().Value == 0 &&
        !m.MemoryLock() && !format)
        return;
    // Only the plain key and Ctrl page. Other modifiers merely mark the rows for repaint.
    if (Shift != 0 && Shift != 2) {
        FullRepaintMark();
        return;
    }
    if (m.MemoryLock()) {
        ScrollLockedRows(-1, 24);
        KeepColumnInView(m.CurCol());
    } else {
        m.ScrollTermUp(24);
        // The display memory was scrolled just above, so the bar is only recorded here, not left
        // to scroll the window again. It is held at 0 when the subtraction goes below.
        r.ChangeVScrollValue(std::max(0, r.TermVScroll().Value - r.ScreenRows() - m.CurRow()), true, false);
        m.SetCurRow(0);
        // The cursor's memory row is given directly as the window's top row, which fits screen row
        // 0; page down reaches its row through CursorRowRule instead.
        m.SetPendingCurRow(m.TopRow(), false);
        m.SetCurCol(m.LeftMargin());
        KeepColumnInView(m.LeftMargin());
    }
    FullRepaintMark();
}

void Keyboard::ExecPageDown(int Shift)
{
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    const bool format = links_.fkeys->FormatMode();
    if (m.CurCol() == m.LeftMargin() && m.TopRow() == m.LastRow() && r.TermVScroll().Value == r.TermVScroll().Max &&
        m.CurRow() == 0 && !m.MemoryLock() && !format)
        return;
    if (Shift != 0 && Shift != 2) {
        FullRepaintMark();
        return;
    }
    if (m.MemoryLock()) {
        ScrollLockedRows(1, 24);
        m.MarkBlankBelowLastRow();
        KeepColumnInView(m.CurCol());
    } else {
        m.ScrollTermDown(24);
        m.SetCurRow(0);
        m.SetCurCol(m.LeftMargin());
        CursorRowRule();
        KeepColumnInView(m.LeftMargin());
    }
    FullRepaintMark();
}

// ---- Home and end -----------------------------------------------------------------

void Keyboard::ExecHomeKey(int Shift)
{
    if (links_.formFocusKey("home")) return;  // a form's objects take it
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    FunctionKeys& fk = *links_.fkeys;
    const double now = platform_.MonotonicSeconds();
    // lastHomeKeyTime_ is written at the end of this procedure, so the quarter second runs from
    // the end of the earlier press. Any Home press that gets that far counts as the first,
    // whatever its modifiers.
    const bool quickSecond = std::fabs(now - lastHomeKeyTime_) <= 0.25;

    // Runs after the cursor column is final and moves the window left if it starts beyond that
    // column. It does not bring in a column to the right of the window.
    auto finalView = [&]() {
        if (r.LeftCol() > m.CurCol()) {
            r.SetLeftCol(m.CurCol());
            FullRepaintMark();
            r.ChangeHScrollValue(r.LeftCol(), true, false);
        }
    };
    auto plainHome = [&]() {
        // The top row has to be compared before SetTopRow overwrites it; a window already at the
        // first row gets no full repaint mark here.
        if (m.TopRow() != m.FirstRow()) FullRepaintMark();
        m.SetTopRow(m.FirstRow());
        m.SetPendingCurRow(m.FirstRow(), false);
        m.SetCurRow(0);
        m.SetCurCol(m.LeftMargin());
        r.ChangeVScrollValue(0, true, false);
    };
    // The home action of the mode; false when format mode found no field
    // (the plain home was taken and the procedure ends at once).
    auto homeAction = [&]() -> bool {
        // Memory lock is tested before format mode, so with both on there is no search for a
        // field: the unlocked rows scroll back by the number of rows in use and the cursor lands
        // below the locked ones.
        if (m.MemoryLock()) {
            ScrollLockedRows(-1, m.RowsInUse());
            return true;
        }
        if (fk.FormatMode()) {
            int row = m.FirstRow();
            // Looks for the first input field from the first row on. The walk normally ends at
            // LastRow; the guard limits it to one turn of the ring, MaxRow + 1 rows.
            for (int guard = m.MaxRow() + 1; guard > 0; --guard) {
                int col = 0;
                for (const runs::Run& run : runs::Decode(m.FormBuf()[row])) {
                    // Only "[" fields count; the lengths of the runs passed so far add up to the
                    // field's start column.
                    if (run.code == '[') {
                        m.SetCurCol(col);
                        // Distance from the top row in ring order; MaxRow + 1 is added so that a
                        // row stored before TopRow does not give a negative line. With MaxRow 999,
                        // TopRow 990 and row 5 the line is (5 - 990 + 1000) % 1000 = 15.
                        const int line = (row - m.TopRow() + m.MaxRow() + 1) % (m.MaxRow() + 1);
                        if (line < r.ScreenRows()) {
                            m.SetCurRow(line);
                        } else {
                            // A field outside the window becomes the top row. A visible one leaves
                            // the window where it is and only the cursor moves.
                            m.SetTopRow(row);
                            m.SetCurRow(0);
                            r.ChangeVScrollValue(m.TopRow(), true, false);
                        }
                        CursorRowRule();
                        FullRepaintMark();
                        return true;
                    }
                    col += run.len;
                }
                if (row == m.LastRow()) break;
                row = m.NextRow(row);
            }
            plainHome();
            return false;
        }
        plainHome();
        return true;
    };

    switch (Shift) {
    case 0:
        if (homeAction()) finalView();
        break;
    case 1:
        // Shift+Home keeps the row and returns only to the left margin.
        m.SetCurCol(m.LeftMargin());
        finalView();
        break;
    case 2:
        if (!quickSecond) {
            if (homeAction()) finalView();
            break;
        }
        // A second Ctrl+Home within a quarter second clears.
        if (!homeAction()) break;
        if (m.MemoryLock() && fk.FormatMode()) {
            fk.FormClearDisplay();
        } else if (m.MemoryLock()) {
            // Clearing begins at the first row below the locked ones and runs through LastRow, so
            // the locked rows keep their text. The bar's maximum then shrinks to the cursor row,
            // which the home action has just placed there.
            int row = m.RowAfter(m.TopRow(), m.LockedRowMax() + 1);
            for (int guard = m.MaxRow() + 1; guard > 0; --guard) {
                m.ClearRowText(row);
                if (row == m.LastRow()) break;
                row = m.NextRow(row);
            }
            FullRepaintMark();
            r.SetVScrollMax(m.CurRow());
        } else if (fk.FormatMode()) {
            fk.FormClearDisplay();
        } else {
            r.SetVScrollMax(1);
            m.InitDisplayBuf();
            m.MarkBackgroundChanged();
        }
        // A selection would otherwise go on pointing at text that has just been cleared.
        links_.edit->EndSelection();
        finalView();
        break;
    default:
        break;
    }
    lastHomeKeyTime_ = platform_.MonotonicSeconds();
}

// A chosen extended character is entered first, while the cursor is still at its old place.
// cursorKeyBusy_ is up only while the home action runs, and the repaint is requested after it is
// down again.
void Keyboard::HomeCursor_Click()
{
    if (extendCharState_ > 0) TurnOffExtendCharMode();
    cursorKeyBusy_ = true;
    ExecHomeKey(0);
    cursorKeyBusy_ = false;
    links_.mem->MarkScreenChanged();
    links_.view->ResetBlinkPhase();
    links_.view->RequestRepaint();
}

void Keyboard::ExecEndKey(int Shift)
{
    if (links_.formFocusKey("end")) return;  // a form's objects take it
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    const int rows = r.ScreenRows();

    if (Shift == 1) {
        // AbsCurRow is used when it names a row; a negative value means it does not, and the row
        // comes from CurMemRow.
        const int row = m.AbsCurRow() >= 0 ? m.AbsCurRow() : m.CurMemRow();
        // The text length is the column just after the last character: 12 characters put the
        // cursor on column 12. A row that fills the line leaves it on the last column instead.
        m.SetCurCol(std::min(static_cast<int>(m.TextBuf1()[row].size()), m.MaxDisplayWidth() - 1));
        if (m.CurCol() > r.VisibleCols() - 1) {
            // Places the cursor on the last visible column: column 100 with 80 visible gives
            // LeftCol 21, which shows columns 21 to 100.
            r.ScrollToColumn(m.CurCol() - r.VisibleCols() + 1);
            FullRepaintMark();
        }
        return;
    }
    if (Shift != 0 && Shift != 2) return;

    // When the last row holds text, the cursor goes to the line below it; when it is empty, the
    // cursor goes onto it.
    const bool lastHasText = !m.TextBuf1()[m.LastRow()].empty();
    if (m.MemoryLock()) {
        int target;
        if (m.RingWrapped()) {
            target = m.RowAfter(m.LastRow(), -(rows - 1) + (lastHasText ? 1 : 0));
        } else {
            target = m.LastRow() - (rows - 1) + (lastHasText ? 1 : 0);
            if (target < m.FirstRow()) target = m.FirstRow();
        }
        if (target != m.TopRow()) {
            const int ahead = (target - m.TopRow() + m.MaxRow() + 1) % (m.MaxRow() + 1);
            const int behind = (m.TopRow() - target + m.MaxRow() + 1) % (m.MaxRow() + 1);
            // Backward when the target lies before TopRow in ring order.
            const int posTarget = (target - m.FirstRow() + m.MaxRow() + 1) % (m.MaxRow() + 1);
            const int posTop = (m.TopRow() - m.FirstRow() + m.MaxRow() + 1) % (m.MaxRow() + 1);
            if (posTarget < posTop) m.ScrollMemLock(-1, behind + m.LockedRowMax() + 1);
            else m.ScrollMemLock(1, ahead);
        }
        m.SetCurCol(m.LeftMargin());
        if (r.LeftCol() > m.LeftMargin()) {
            r.SetLeftCol(m.LeftMargin());
            FullRepaintMark();
        }
        int line = (m.LastRow() - m.TopRow() + m.MaxRow() + 1) % (m.MaxRow() + 1) + (lastHasText ? 1 : 0);
        m.SetCurRow(std::clamp(line, 0, rows - 1));
        CursorRowRule();
        m.MarkBlankBelowLastRow();
    } else {
        m.SetPendingCurRow(m.AbsCurRow(), false);
        m.SetCurCol(m.LeftMargin());
        if (r.LeftCol() > m.LeftMargin()) FullRepaintMark();
        // If the last row is already on the screen and the ring has not wrapped, the window stays
        // and only the cursor moves.
        if (!m.RingWrapped() && m.LastRow() <= m.TopRow() + rows - 1 && m.TopRow() <= m.LastRow()) {
            m.SetCurRow(m.LastRow() - m.TopRow());
        } else {
            m.SetTopRow(m.RingWrapped() ? m.RowAfter(m.LastRow(), -(rows - 1)) : std::max(m.FirstRow(), m.LastRow() - (rows - 1)));
            m.SetCurRow((m.LastRow() - m.TopRow() + m.MaxRow() + 1) % (m.MaxRow() + 1));
            FullRepaintMark();
        }
        if (lastHasText) {
            m.SetCurRow(m.CurRow() + 1);
            // The line below the last row would fall off the screen, so the window moves down one
            // row and the cursor stays on the bottom line.
            if (m.CurRow() > rows - 1) {
                m.SetCurRow(rows - 1);
                m.SetTopRow(m.NextRow(m.TopRow()));
                FullRepaintMark();
            }
        }
        CursorRowRule();
        r.ChangeHScrollValue(0, true, false);
        r.SetLeftCol(0);
    }
}

// ---- Tab and back tab ----------------------------------------------------------------

namespace {
// Start columns of the unprotected ("[") fields of a field-run string.
std::vector<int> FieldStarts(const std::string& form)
{
    // Each start is the sum of the lengths before it: a run of 10 columns of another kind followed
    // by a "[" run gives a start of 10. The list is in ascending order, which the tab searches
    // rely on.
    std::vector<int> out;
    int col = 0;
    for (const runs::Run& run : runs::Decode(form)) {
        if (run.code == '[') out.push_back(col);
        col += run.len;
    }
    return out;
}
} // namespace

void Keyboard::ExecTabKey(int Shift)
{
    if ((Shift == 0 || Shift == 1) && links_.formFocusKey(Shift == 0 ? "next" : "previous")) return;
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    const auto& stops = links_.edit->HostTabStops();
    // The range test comes first, so a column outside 0 to 199 counts as no stop and is not used
    // as an index.
    auto stopAt = [&stops](int c) { return c >= 0 && c < 200 && stops[static_cast<std::size_t>(c)]; };

    if (Shift != 0 && Shift != 1) return;

    if (links_.fkeys->FormatMode()) {
        int start = m.AbsCurRow() >= 0 ? m.AbsCurRow() : m.CurMemRow();
        // A cursor below the last row has no row of its own, so the forward search begins at the
        // last row.
        if (Shift == 0 && m.CursorPastEnd()) start = m.LastRow();
        int foundRow = -1, foundCol = -1, width = 0;
        auto searchNext = [&](int row, int fromCol) {
            for (int c : FieldStarts(m.FormBuf()[row]))
                if (c >= fromCol) { foundRow = row; foundCol = c; return true; }
            return false;
        };
        // Walks the starts from right to left, so the first one below beforeCol is the nearest.
        auto searchPrev = [&](int row, int beforeCol) {
            std::vector<int> s = FieldStarts(m.FormBuf()[row]);
            for (auto it = s.rbegin(); it != s.rend(); ++it)
                if (*it < beforeCol) { foundRow = row; foundCol = *it; return true; }
            return false;
        };
        auto rowEnd = [&](int row) {
            const std::string& f = m.FormBuf()[row];
            int count = f.empty() ? 0 : static_cast<unsigned char>(f[0]);
            // Exclusive bound for a backward search that enters a row from its end: one more than
            // the larger of the text length and the count in the first byte of the field string.
            return std::max(static_cast<int>(m.TextBuf1()[row].size()), count) + 1;
        };
        if (Shift == 0) {
            // Starting one column past the cursor lets Tab leave a field whose start the cursor is
            // already on.
            if (!searchNext(start, m.CurCol() + 1)) {
                // Every row of memory once (the start row may lie outside it).
                int row = start;
                for (int guard = m.RowsInUse(); guard > 0; --guard) {
                    row = row == m.LastRow() ? m.FirstRow() : m.NextRow(row);
                    if (row == start) break;
                    if (!m.FormBuf()[row].empty() && searchNext(row, 0)) break;
                }
                // The ring gave no other field, so the start row is searched again from column 0.
                // This finds a field before the cursor, or the current one when it is the only
                // field.
                if (foundRow < 0 && !m.FormBuf()[start].empty()) searchNext(start, 0);
            }
        } else {
            if (!searchPrev(start, m.CurCol())) {
                int row = start;
                for (int guard = m.RowsInUse(); guard > 0; --guard) {
                    row = row == m.FirstRow() ? m.LastRow() : m.PrevRow(row);
                    if (row == start) break;
                    if (!m.FormBuf()[row].empty() && searchPrev(row, rowEnd(row))) break;
                }
                if (foundRow < 0 && !m.FormBuf()[start].empty()) searchPrev(start, rowEnd(start));
            }
        }
        // Without any field the cursor stays where it is.
        if (foundRow < 0) return;
        links_.fkeys->FormFindNextField(foundCol, foundRow, width);
        m.SetCurCol(foundCol);
        m.SetCurMemRow(foundRow);
        if (links_.fkeys->FormDisplayField(foundRow, foundCol, foundCol + width)) FullRepaintMark();
        return;
    }

    if (Shift == 0) {
        if (m.CurCol() < m.RightMargin()) {
            // The right margin itself may be a stop. A stop found here keeps the row, so the row
            // rule is not needed before returning.
            for (int c = m.CurCol() + 1; c <= m.RightMargin(); ++c)
                if (stopAt(c)) {
                    m.SetCurCol(c);
                    return;
                }
        }
        // With no stop left, Tab goes to the left margin of the next row. On the bottom line the
        // cursor row stays and the window moves down a row, unless the last row is already its
        // top.
        m.SetCurCol(m.LeftMargin());
        m.SetCurRow(m.CurRow() + 1);
        if (m.CurRow() > r.ScreenRows() - 1) {
            m.SetCurRow(r.ScreenRows() - 1);
            if (m.TopRow() != m.LastRow()) m.SetTopRow(m.NextRow(m.TopRow()));
            FullRepaintMark();
        }
        CursorRowRule();
        return;
    }

    // Back tab.
    auto backSearch = [&]() {
        // Ends at the nearest stop to the left, or at the left margin if there is none: with
        // margin 0 and stops at 8 and 16, column 16 leads to 8 and column 8 to 0.
        int c = m.CurCol() - 1;
        while (c > m.LeftMargin() && !stopAt(c)) --c;
        m.SetCurCol(c);
    };
    if (m.TopRow() == m.FirstRow() && m.CurRow() == 0 && m.CurCol() <= m.LeftMargin()) return;
    if (m.CurCol() > m.LeftMargin()) {
        backSearch();
        return;
    }
    // From the left margin, or left of it, back tab continues on the row above, counting from its
    // right margin.
    m.SetCurRow(m.CurRow() - 1);
    if (m.CurRow() < 0) {
        m.SetCurRow(0);
        if (m.TopRow() != m.FirstRow()) m.SetTopRow(m.PrevRow(m.TopRow()));
        FullRepaintMark();
        m.MarkScreenChanged();
    }
    m.SetCurCol(m.RightMargin());
    if (!stopAt(m.CurCol())) {
        // backSearch begins one column left of the cursor, so the cursor is moved one past the
        // margin to make the search begin at the margin itself.
        m.SetCurCol(m.CurCol() + 1);
        backSearch();
    }
    CursorRowRule();
}

} // namespace mv
