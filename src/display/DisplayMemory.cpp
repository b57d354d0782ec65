// Display memory: the ring, the cursor rows and the run-string editors.
#include "display/DisplayMemory.h"

#include "display/DisplayMemoryRuns.h"
#include "shell/App.h"

#include <algorithm>
#include <cmath>

namespace mv {

DisplayMemory::DisplayMemory(App& app) : app_(app)
{
    MaxRow = std::max(2, app.options.memoryRows) - 1;
    CreateBuffers();
    ResizeRowChanged(101);
}

// ---------------------------------------------------------------- ring helpers

int DisplayMemory::RowAfter(int r, int n) const
{
    const long m = static_cast<long>(MaxRow) + 1;
    long v = (static_cast<long>(r) + n) % m;
    if (v < 0) v += m;
    return static_cast<int>(v);
}

int DisplayMemory::RowsInUse() const
{
    return FirstRow <= LastRow ? LastRow - FirstRow + 1 : MaxRow - FirstRow + LastRow + 2;
}

void DisplayMemory::ClearRow(int r)
{
    if (r < 0 || r > MaxRow + 1) return;
    const size_t i = static_cast<size_t>(r);
    TextBuf1[i].clear();
    CntlBuf[i].clear();
    ShiftBuf[i].clear();
    FormBuf[i].clear();
    TextBufLen[r] = TextBufLen[-1];
}

void DisplayMemory::AppendRow()
{
    CurMemRow = NextRow(CurMemRow);
    if (CurMemRow == FirstRow) FirstRow = NextRow(FirstRow);
    ClearRow(CurMemRow);
}

void DisplayMemory::ResolvePendingCurRow()
{
    if (CursorPastEnd) {
        CurMemRow = LastRow;
        if (AbsCurRow > MaxRow) AbsCurRow -= MaxRow + 1;
        // A pending row is always within one ring length; never loop longer.
        if (AbsCurRow >= 0 && AbsCurRow <= MaxRow) {
            for (int guard = 0; CurMemRow != AbsCurRow && guard <= MaxRow; ++guard) AppendRow();
        }
        LastRow = CurMemRow;
    } else if (AbsCurRow >= 0 && AbsCurRow <= MaxRow) {
        CurMemRow = AbsCurRow;
    }
    AbsCurRow = -1;
    CursorPastEnd = false;
}

bool DisplayMemory::ResolveExistingCurRow()
{
    if (CursorPastEnd) return false;
    if (AbsCurRow >= 0 && AbsCurRow <= MaxRow) CurMemRow = AbsCurRow;
    AbsCurRow = -1;
    return true;
}

void DisplayMemory::LowerRowChanged(int line, int col)
{
    if (line < 0 || !RowChanged.inRange(line)) return;
    int& v = RowChanged[line];
    if (!(v >= 0 && v <= col)) v = col;
}

void DisplayMemory::ResizeRowChanged(int lines)
{
    const int hi = std::max(100, lines - 1);
    if (RowChanged.hi() == hi) return;
    RowChanged.resize(hi, -1);
    RowChanged[-1] = -1;  // a new size repaints everything
}

void DisplayMemory::CreateBuffers()
{
    const size_t n = static_cast<size_t>(MaxRow) + 2;
    TextBuf1.assign(n, std::string());
    CntlBuf.assign(n, std::string());
    FormBuf.assign(n, std::string());
    ShiftBuf.assign(n, std::string());
    TextBufLen.resize(MaxRow + 1, 0);
}

// ---------------------------------------------------------------- ring and cursor rows

void DisplayMemory::InitDisplayBuf()
{
    if (FirstRow < LastRow) {
        for (int r = FirstRow; r <= LastRow; ++r) ClearRow(r);
    } else if (FirstRow == LastRow) {
        ClearRow(FirstRow);
    } else {
        for (int r = 0; r <= MaxRow; ++r) ClearRow(r);
    }
    CurMemRow = 0;
    CurRow = 0;
    AbsCurRow = -1;
    CurCol = 0;
    TopRow = 0;
    FirstRow = 0;
    LastRow = 0;
    app_.render.LeftCol = 0;
    CursorPastEnd = false;
}

void DisplayMemory::ResetBufferWidths()
{
    Rendering& r = app_.render;
    CreateBuffers();
    const int cell = std::max(1, r.CellWidth);
    const int inner = static_cast<int>(std::nearbyint(static_cast<double>(r.TerminalWindow.Width - r.TextOriginX)));
    r.VisibleCols = std::max(0, inner) / cell;
    if (r.VisibleCols > MaxDisplayWidth) r.VisibleCols = MaxDisplayWidth;
    r.HScrollValue = static_cast<int16_t>(MaxDisplayWidth - r.VisibleCols);
    if (r.TermHScroll.Value > r.HScrollValue) r.ChangeHScrollValue(r.HScrollValue, true, true);
    if (r.HScrollValue < 1) r.HScrollValue = 1;
    r.TermHScroll.Max = r.HScrollValue;
    if (MaxDisplayWidth == 132 && RightMargin > 131) RightMargin = 131;
    if (MaxDisplayWidth == 80 && RightMargin > 79) RightMargin = 79;
    InitDisplayBuf();
    SetRelCurRow(r.ScreenRows);
    app_.edit.InitSelect();
    ClearDisplay_Click();
    r.UpdateHScroll();
}

bool DisplayMemory::SetNewCurRow()
{
    AbsCurRow = TopRow + CurRow;
    if (FirstRow <= LastRow) return AbsCurRow > LastRow;
    if (TopRow <= LastRow) return AbsCurRow > LastRow;
    if (AbsCurRow <= MaxRow) return false;
    AbsCurRow -= MaxRow + 1;
    return AbsCurRow > LastRow;
}

void DisplayMemory::SetRelCurRow(int OldRowsInTerm)
{
    const int rows = app_.render.ScreenRows;
    if (rows < OldRowsInTerm && CurRow >= rows) {
        const int d = OldRowsInTerm - rows;
        CurRow -= d;
        TopRow = RowAfter(TopRow, d);
    }
}

// ---------------------------------------------------------------- run-string editors

void DisplayMemory::ModCntlBuf(const std::string& enhChar, int CurrentColumn)
{
    if (enhChar.empty() || !ValidRow(CurMemRow) || CurrentColumn < 0 || CurrentColumn > 255) return;
    const size_t r = static_cast<size_t>(CurMemRow);
    runs::SetEnhancement(CntlBuf[r], enhChar[0], CurrentColumn, ShiftBuf[r]);
}

void DisplayMemory::UpdateFormBuf(const std::string& FormChar)
{
    const int row = AbsCurRow >= 0 ? AbsCurRow : CurMemRow;
    if (FormChar.empty() || !ValidRow(row) || CurCol < 0 || CurCol > 255) return;
    runs::SetCode(FormBuf[static_cast<size_t>(row)], FormChar[0], CurCol);
}

std::string DisplayMemory::DelEnhChar(std::string& EnhanceString, int RowNum)
{
    if (!ValidRow(RowNum)) return EnhanceString;
    const int tl = static_cast<int>(TextBuf1[static_cast<size_t>(RowNum)].size());
    runs::DeleteColumn(EnhanceString, CurCol, tl, RightMargin, app_.host.StrapC);
    return EnhanceString;
}

std::string DisplayMemory::DelEnhLine(std::string& EnhanceString, int RowNum)
{
    if (!ValidRow(RowNum)) return EnhanceString;
    const int tl = static_cast<int>(TextBuf1[static_cast<size_t>(RowNum)].size());
    runs::ClearFromColumn(EnhanceString, CurCol, tl);
    return EnhanceString;
}

} // namespace mv
