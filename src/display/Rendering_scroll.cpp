// The scroll bars: the program's setters with their echo guard, the
// horizontal upkeep and the handlers of the user's moves.
#include "display/Rendering.h"
#include "display/DisplayMemory.h"
#include "keyboard/Keyboard.h"
#include "edit/Edit.h"

#include <algorithm>
#include <cmath>

namespace mv {

// The program's moves of the horizontal bar come through here. With SetHScrollPos, hScrollValue_
// takes the new value before the bar does, so the TermHScroll_Change raised below finds no
// difference in TermHScroll_Scroll and moves no text. Without it the difference stands and the
// text follows as for a user's move: from 0 to 10, leftCol_ and the cursor column both go up by
// 10. A disabled bar returns false with nothing changed.
bool Rendering::ChangeHScrollValue(int NewValue, bool SetHScrollPos, bool Override)
{
    (void)Override;  // matters only while in-terminal forms own the window
    if (!termHScroll_.Enabled) return false;
    if (SetHScrollPos) hScrollValue_ = static_cast<int16_t>(NewValue);
    const int old = termHScroll_.Value;
    // std::clamp needs its low bound no higher than its high one; the inner std::max keeps that
    // true when Max lies below Min.
    termHScroll_.Value = std::clamp(NewValue, termHScroll_.Min, std::max(termHScroll_.Min, termHScroll_.Max));
    if (termHScroll_.Value != old) TermHScroll_Change();
    return true;
}

// The vertical twin of ChangeHScrollValue, with vScrollValue_ as the guard. Here a guarded set
// leaves the focus alone too, because TermVScroll_Change stops when nothing was scrolled.
bool Rendering::ChangeVScrollValue(int NewValue, bool SetVScrollPos, bool Override)
{
    (void)Override;
    if (!termVScroll_.Enabled) return false;
    if (SetVScrollPos) vScrollValue_ = NewValue;
    const int old = termVScroll_.Value;
    termVScroll_.Value = std::clamp(NewValue, termVScroll_.Min, std::max(termVScroll_.Min, termVScroll_.Max));
    if (termVScroll_.Value != old) TermVScroll_Change();
    return true;
}

// hScrollValue_ serves here to work out the new maximum: 132 columns with 80 visible give 52. The
// bar is brought back to it before Max shrinks, and Max ends at 1 or more. Afterwards
// hScrollValue_ holds the maximum, not the bar's position, until UpdateHScroll or ScrollToColumn
// sets it.
void Rendering::FitHScrollToWidth(int width)
{
    hScrollValue_ = static_cast<int16_t>(width - visibleCols_);
    if (termHScroll_.Value > hScrollValue_) ChangeHScrollValue(hScrollValue_, true, true);
    if (hScrollValue_ < 1) hScrollValue_ = 1;
    termHScroll_.Max = hScrollValue_;
}

// The text takes col as given; only the bar's copy is limited to Max.
void Rendering::ScrollToColumn(int col)
{
    leftCol_ = col;
    hScrollValue_ = static_cast<int16_t>(std::min(leftCol_, termHScroll_.Max));
    ChangeHScrollValue(hScrollValue_, true, false);
}

// Counts whole cells right of the text origin: a width of 648 with origin 8 and 8-pixel cells
// gives 80. A zero cell width counts as 1, and a window narrower than the origin gives 0 columns.
void Rendering::FitVisibleColsToWindow(int maxCols)
{
    const int cell = std::max(1, cellWidth_);
    const int inner = static_cast<int>(std::nearbyint(static_cast<double>(terminalWindow_.Width - textOriginX_)));
    visibleCols_ = std::max(0, inner) / cell;
    if (visibleCols_ > maxCols) visibleCols_ = maxCols;
}

// Shifts the view just far enough to show the cursor: with 80 columns visible from 0 and the
// cursor at 85, leftCol_ becomes 6, so 85 is the last column shown. The bar then follows through
// the guarded setter.
void Rendering::UpdateHScroll()
{
    const int cur = links_.mem->CurCol();
    if (cur < leftCol_) leftCol_ = cur;
    if (cur >= leftCol_ + visibleCols_) leftCol_ = cur - visibleCols_ + 1;
    if (leftCol_ < 0) leftCol_ = 0;
    hScrollValue_ = static_cast<int16_t>(leftCol_);
    if (hScrollValue_ > termHScroll_.Max) hScrollValue_ = static_cast<int16_t>(termHScroll_.Max);
    ChangeHScrollValue(hScrollValue_, true, false);
}

// Works from the distance between the bar and hScrollValue_, the last position acted on. The
// cursor moves by the same distance, within the display width; left behind, it would make
// UpdateHScroll pull the view back.
void Rendering::TermHScroll_Scroll()
{
    DisplayMemory& m = *links_.mem;
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    const int value = termHScroll_.Value;
    if (value == hScrollValue_) return;
    if (value > hScrollValue_) {
        const int d = value - hScrollValue_;
        leftCol_ += d;
        m.SetCurCol(m.CurCol() + d);
        if (m.CurCol() > m.MaxDisplayWidth() - 1) m.SetCurCol(m.MaxDisplayWidth() - 1);
        if (visibleCols_ + leftCol_ > m.MaxDisplayWidth()) leftCol_ = termHScroll_.Max;
    } else {
        const int d = hScrollValue_ - value;
        leftCol_ -= d;
        m.SetCurCol(m.CurCol() - d);
        if (m.CurCol() < 0) m.SetCurCol(0);
        if (leftCol_ < 0) leftCol_ = 0;
    }
    // Recorded before the paint, so that a nested notification for the same value ends at the
    // equality test above.
    hScrollValue_ = static_cast<int16_t>(value);
    m.MarkAllRowsChanged();
    m.MarkScreenChanged();
    DisplayTermScreen();
}

void Rendering::TermHScroll_Change()
{
    TermHScroll_Scroll();
    if (links_.tabs->TabPanelVisible()) {
        // The tab panel's Close button would take the focus; the panel is not built yet.
        FocusTerminal();
    } else {
        FocusTerminal();
    }
    links_.clicks->ClearIgnoreNextClick();
}

void Rendering::TermHScroll_GotFocus()
{
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    links_.tabs->TabSetValues("AllValues");
    FocusTerminal();
    links_.clicks->ClearIgnoreNextClick();
}

void Rendering::TermVScroll_Scroll()
{
    DisplayMemory& m = *links_.mem;
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    const int value = termVScroll_.Value;
    // Stays false on each early return, which tells TermVScroll_Change that nothing moved.
    vScrollActed_ = false;
    if (value == vScrollValue_) return;
    if (value < vScrollValue_) {
        const int d = vScrollValue_ - value;
        if (!m.MemoryLock()) {
            m.ScrollTermUp(d);
        } else {
            // With the top of memory already shown, the cursor moves instead, and stays on its
            // side of the lock. With LockedRowMax 3, a cursor on row 10 moved up by 20 stops at
            // row 4, the first unlocked one.
            if (m.TopRow() == m.FirstRow()) {
                if (m.CurRow() < m.LockedRowMax() + 1)
                    m.SetCurRow(std::max(0, m.CurRow() - d));
                else if (m.CurRow() > m.LockedRowMax() + 1)
                    m.SetCurRow(std::max(m.LockedRowMax() + 1, m.CurRow() - d));
            }
            m.ScrollMemLock(-1, d);
            m.SetNewCurRow();
        }
    } else {
        const int d = value - vScrollValue_;
        if (!m.MemoryLock()) {
            m.ScrollTermDown(d);
        } else {
            if (m.RowAfter(m.TopRow(), m.LockedRowMax() + 1) == m.LastRow())
                return;  // nothing moves; the bar springs back at the next paint
            m.MarkBlankBelowLastRow();
            m.ScrollMemLock(1, d);
            m.SetNewCurRow();
        }
    }
    vScrollValue_ = value;
    m.MarkScreenChanged();
    DisplayTermScreen();
    // Set after the paint: the paint may move the bar itself, and the nested
    // change notification that raises must not undo this move's focus hand-back.
    vScrollActed_ = true;
}

void Rendering::TermVScroll_Change()
{
    TermVScroll_Scroll();
    if (!vScrollActed_) return;
    FocusTerminal();
    links_.clicks->ClearIgnoreNextClick();
}

void Rendering::TermVScroll_GotFocus()
{
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    FocusTerminal();
    links_.clicks->ClearIgnoreNextClick();
}

// Sets the bar alone and leaves hScrollValue_ behind, so the handler sees the distance to move. A
// drag only scrolls; the move that ends it goes through TermHScroll_Change, which hands back the
// focus even if the value is unchanged.
void Rendering::UserSetHScroll(int value, bool dragging)
{
    if (!termHScroll_.Enabled) return;
    termHScroll_.Value = std::clamp(value, termHScroll_.Min, std::max(termHScroll_.Min, termHScroll_.Max));
    if (dragging) TermHScroll_Scroll(); else TermHScroll_Change();
}

void Rendering::UserSetVScroll(int value, bool dragging)
{
    if (!termVScroll_.Enabled) return;
    termVScroll_.Value = std::clamp(value, termVScroll_.Min, std::max(termVScroll_.Min, termVScroll_.Max));
    if (dragging) TermVScroll_Scroll(); else TermVScroll_Change();
}

} // namespace mv
