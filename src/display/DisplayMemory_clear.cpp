// Display memory: clearing from the cursor to the end of memory and to the end of the line.
#include "display/DisplayMemory.h"

#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"

#include <algorithm>

namespace mv {

// Clears display memory from the cursor, either to the end of the row or to the end of memory.
// ExecEscJ trims the cursor's row through ClearLine_Click, then walks the ring to the last row in
// use, clearing rows and shrinking the selection. Both settle a pending absCurRow_ into curMemRow_
// first, and note what changed in rowChanged_. In format mode the work goes to the form functions
// instead.
void DisplayMemory::ClearLine_Click()
{
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    if (cursorPastEnd_) return;
    if (absCurRow_ >= 0) {
        if (ValidRow(absCurRow_)) curMemRow_ = absCurRow_;
        absCurRow_ = -1;
    }
    if (!ValidRow(curMemRow_)) return;
    const size_t row = static_cast<size_t>(curMemRow_);

    if (links_.fkeys->FormatMode()) {
        int r = curMemRow_, c = curCol_;
        if (links_.fkeys->FormClearField(r, c)) {
            // The entry keeps the leftmost changed column: 3 stays when the cursor is at 10, while
            // 20 or a negative entry becomes 10.
            const int v = rowChanged_[curRow_];
            if (v > curCol_ || v < 0) rowChanged_[curRow_] = curCol_;
        }
    } else if (curCol_ <= 0) {
        ClearRow(curMemRow_);
        rowChanged_[curRow_] = 0;
    } else {
        std::string& text = textBuf1_[row];
        // Text is only ever shortened here; resizing a shorter row would pad it with NUL
        // characters.
        const size_t keep = static_cast<size_t>(std::min(curCol_, maxDisplayWidth_));
        if (text.size() > keep) text.resize(keep);
        if (!cntlBuf_[row].empty()) DelEnhLine(cntlBuf_[row], curMemRow_);
        if (!shiftBuf_[row].empty()) DelEnhLine(shiftBuf_[row], curMemRow_);
        if (!formBuf_[row].empty()) DelEnhLine(formBuf_[row], curMemRow_);
        LowerRowChanged(curRow_, curCol_);
    }

    links_.selection->RowClearedFrom(curMemRow_, curCol_);
}

void DisplayMemory::ExecEscJ()
{
    if (links_.fkeys->FormatMode()) {
        links_.fkeys->FormClearDisplay();
        return;
    }
    display_needs::Selection& e = *links_.selection;
    // Must come before the cursorPastEnd_ test below, because this full reset also ends that
    // state.
    if (topRow_ == firstRow_ && curRow_ == 0 && curCol_ == 0) {
        ClearRowsInUse();
        firstRow_ = lastRow_ = topRow_ = curMemRow_ = 0;
        absCurRow_ = -1;
        cursorPastEnd_ = false;
        e.EndSelection();
        screenChanged_ = true;
        rowChanged_[-3] = -1;
        return;
    }

    // The number of selected rows, counted along the ring.
    int selRows = 0;
    if (e.SelectEndRow() >= 0) {
        const int s = e.SelectStartRow(), en = e.SelectEndRow();
        // A selection across the ring's seam needs the ring size added: with maxRow_ 99, rows 98
        // to 1 give 1 + 100 - 98 + 1 = 4.
        if (!RingWrapped() || ((s >= firstRow_) == (en >= firstRow_))) selRows = en - s + 1;
        else selRows = en + (maxRow_ + 1) - s + 1;
    }
    if (cursorPastEnd_) return;
    if (absCurRow_ >= 0) {
        if (ValidRow(absCurRow_)) curMemRow_ = absCurRow_;
        absCurRow_ = -1;
    }
    if (!ValidRow(curMemRow_)) return;
    ClearLine_Click();
    if (e.SelectEndRow() >= 0) {
        const int len = static_cast<int>(textBuf1_[static_cast<size_t>(curMemRow_)].size());
        e.LimitSelectionEndCol(len - 1);
    }
    if (curMemRow_ != lastRow_) {
        int w = curRow_ + 1;
        int r = curMemRow_;
        // The guard ends the walk after maxRow_ + 1 steps even if lastRow_ is never met.
        for (int guard = 0; r != lastRow_ && guard <= maxRow_; ++guard, ++w) {
            r = NextRow(r);
            ClearRow(r);
            if (e.SelectEndRow() >= 0 && selRows > 0) {
                // Is r among the selRows rows from the selection's start?
                const int offset = RowAfter(r, -e.SelectStartRow());
                if (e.SelectStartRow() >= 0 && offset < selRows) e.SelectionLosesLastRow();
            }
            if (w < links_.render->ScreenRows()) rowChanged_[w] = 0;
        }
    }
    rowChanged_[-2] = -1;
    screenChanged_ = true;
    // Moved only now, since the loop above needs the old lastRow_ as its end.
    lastRow_ = curMemRow_;
}

void DisplayMemory::ClearDisplay_Click()
{
    // Done here as well because ExecEscJ can return before reaching ClearLine_Click.
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    ExecEscJ();
    links_.render->RequestRepaint();
}

void DisplayMemory::ClearDisplay2_Click() { ClearDisplay_Click(); }

void DisplayMemory::ClearLine2_Click() { ClearLine_Click(); }

} // namespace mv
