// Display memory: clearing from the cursor to the end of memory and to the end of the line.
#include "display/DisplayMemory.h"

#include "shell/App.h"

#include <algorithm>

namespace mv {

void DisplayMemory::ClearLine_Click()
{
    if (app_.keyboard.ExtendCharState > 0) app_.keyboard.TurnOffExtendCharMode();
    if (CursorPastEnd) return;
    if (AbsCurRow >= 0) {
        if (ValidRow(AbsCurRow)) CurMemRow = AbsCurRow;
        AbsCurRow = -1;
    }
    if (!ValidRow(CurMemRow)) return;
    const size_t row = static_cast<size_t>(CurMemRow);

    if (app_.fkeys.FormatMode) {
        int r = CurMemRow, c = CurCol;
        if (app_.fkeys.FormClearField(r, c)) {
            const int v = RowChanged[CurRow];
            if (v > CurCol || v < 0) RowChanged[CurRow] = CurCol;
        }
    } else if (CurCol <= 0) {
        ClearRow(CurMemRow);
        RowChanged[CurRow] = 0;
    } else {
        std::string& text = TextBuf1[row];
        const size_t keep = static_cast<size_t>(std::min(CurCol, MaxDisplayWidth));
        if (text.size() > keep) text.resize(keep);
        if (!CntlBuf[row].empty()) DelEnhLine(CntlBuf[row], CurMemRow);
        if (!ShiftBuf[row].empty()) DelEnhLine(ShiftBuf[row], CurMemRow);
        if (!FormBuf[row].empty()) DelEnhLine(FormBuf[row], CurMemRow);
        LowerRowChanged(CurRow, CurCol);
    }

    Edit& e = app_.edit;
    if (e.SelectEndRow >= 0 && e.SelectEndRow == CurMemRow) {
        if (e.SelectStartRow == e.SelectEndRow && CurCol < e.SelectStartCol) {
            e.InitSelect();
        } else if (CurCol <= 0) {
            e.SelectEndRow = PrevRow(e.SelectEndRow);
            if (e.SelectEndRow < e.SelectStartRow) e.InitSelect();
            else e.SelectEndCol = MaxDisplayWidth;
        } else if (e.SelectEndCol > CurCol - 1) {
            e.SelectEndCol = CurCol - 1;
        }
    }
}

void DisplayMemory::ExecEscJ()
{
    if (app_.fkeys.FormatMode) {
        app_.fkeys.FormClearDisplay();
        return;
    }
    Edit& e = app_.edit;
    if (TopRow == FirstRow && CurRow == 0 && CurCol == 0) {
        if (FirstRow < LastRow) {
            for (int r = FirstRow; r <= LastRow; ++r) ClearRow(r);
        } else if (FirstRow == LastRow) {
            ClearRow(FirstRow);
        } else {
            for (int r = 0; r <= MaxRow; ++r) ClearRow(r);
        }
        FirstRow = LastRow = TopRow = CurMemRow = 0;
        AbsCurRow = -1;
        CursorPastEnd = false;
        e.InitSelect();
        e.SelectActive = false;
        ScreenChanged = true;
        RowChanged[-3] = -1;
        return;
    }

    // The number of selected rows, counted along the ring.
    int selRows = 0;
    if (e.SelectEndRow >= 0) {
        const int s = e.SelectStartRow, en = e.SelectEndRow;
        if (!RingWrapped() || ((s >= FirstRow) == (en >= FirstRow))) selRows = en - s + 1;
        else selRows = en + (MaxRow + 1) - s + 1;
    }
    if (CursorPastEnd) return;
    if (AbsCurRow >= 0) {
        if (ValidRow(AbsCurRow)) CurMemRow = AbsCurRow;
        AbsCurRow = -1;
    }
    if (!ValidRow(CurMemRow)) return;
    ClearLine_Click();
    if (e.SelectEndRow >= 0) {
        const int len = static_cast<int>(TextBuf1[static_cast<size_t>(CurMemRow)].size());
        if (e.SelectEndCol > len - 1) e.SelectEndCol = len - 1;
    }
    if (CurMemRow != LastRow) {
        int w = CurRow + 1;
        int r = CurMemRow;
        for (int guard = 0; r != LastRow && guard <= MaxRow; ++guard, ++w) {
            r = NextRow(r);
            ClearRow(r);
            if (e.SelectEndRow >= 0 && selRows > 0) {
                // Is r among the selRows rows from the selection's start?
                const int offset = RowAfter(r, -e.SelectStartRow);
                if (e.SelectStartRow >= 0 && offset < selRows) {
                    e.SelectEndRow = PrevRow(e.SelectEndRow);
                    if (e.SelectEndRow == e.SelectStartRow) e.InitSelect();
                }
            }
            if (w < app_.render.ScreenRows) RowChanged[w] = 0;
        }
    }
    RowChanged[-2] = -1;
    ScreenChanged = true;
    LastRow = CurMemRow;
}

void DisplayMemory::ClearDisplay_Click()
{
    if (app_.keyboard.ExtendCharState > 0) app_.keyboard.TurnOffExtendCharMode();
    ExecEscJ();
    app_.render.DisplayTermScreen();
}

void DisplayMemory::ClearDisplay2_Click() { ClearDisplay_Click(); }

void DisplayMemory::ClearLine2_Click() { ClearLine_Click(); }

} // namespace mv
