// Display memory: scrolling the window over the ring and memory lock.
#include "display/DisplayMemory.h"

#include "shell/App.h"

#include <algorithm>
#include <cctype>

namespace mv {

namespace {

void CopyRow(DisplayMemory& m, int dst, int src)
{
    if (dst == src || !m.ValidRow(dst) || !m.ValidRow(src)) return;
    const size_t d = static_cast<size_t>(dst), s = static_cast<size_t>(src);
    m.TextBuf1[d] = m.TextBuf1[s];
    m.CntlBuf[d] = m.CntlBuf[s];
    m.ShiftBuf[d] = m.ShiftBuf[s];
    m.FormBuf[d] = m.FormBuf[s];
    m.TextBufLen[dst] = m.TextBufLen[src];
}

} // namespace

void DisplayMemory::ScrollTermDown(int ScrollChange)
{
    if (TopRow == LastRow) return;
    CursorPastEnd = false;
    const int toLast = RowAfter(LastRow, -TopRow);  // rows from TopRow forward to LastRow
    TopRow = RowAfter(TopRow, std::clamp(ScrollChange, 0, toLast));
    CursorPastEnd = SetNewCurRow();
    RowChanged[-1] = -1;
}

void DisplayMemory::ScrollTermUp(int ScrollChange)
{
    CursorPastEnd = false;
    if (TopRow == FirstRow) {
        CurRow = std::max(0, CurRow - std::max(0, ScrollChange));
    } else {
        const int toFirst = RowAfter(TopRow, -FirstRow);  // rows from FirstRow forward to TopRow
        TopRow = RowAfter(TopRow, -std::clamp(ScrollChange, 0, toFirst));
        RowChanged[-1] = -1;
    }
    CursorPastEnd = SetNewCurRow();
}

void DisplayMemory::MemLock(const std::string& NewMemLockMode)
{
    std::string mode = NewMemLockMode;
    const auto notSpace = [](unsigned char c) { return c != ' '; };
    mode.erase(mode.begin(), std::find_if(mode.begin(), mode.end(), notSpace));
    mode.erase(std::find_if(mode.rbegin(), mode.rend(), notSpace).base(), mode.end());
    for (char& c : mode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (mode == "ON") MemoryLock = true;
    else if (mode == "OFF") MemoryLock = false;

    if (!MemoryLock) {
        app_.fkeys.SetCaption(2, 3, 5, "  Lock");
        return;
    }
    if (CurRow <= 0) {
        MemoryLock = false;
        return;
    }
    app_.fkeys.SetCaption(2, 3, 5, "  Lock *");
    if (CurRow > 23) {
        CurRow = 23;
        CursorPastEnd = SetNewCurRow();
    }
    for (int i = 0; i < 24; ++i) {
        LockTextBuf[i].clear();
        LockCntlBuf[i].clear();
        LockShiftBuf[i].clear();
        LockFormBuf[i].clear();
        LockTextBufLen[i] = TextBufLen[-1];
    }
    LockedRowMax = std::min(CurRow - 1, 23);
    ResolvePendingCurRow();
}

void DisplayMemory::ScrollMemLock()
{
    const int L = std::clamp(LockedRowMax, 0, 23);
    int N = MemLockScrollRows;
    if (N < 1) return;
    if (MemLockScrollDir != 1 && TopRow == FirstRow) return;
    MemLockOldTopRow = TopRow;

    // Save the locked rows; when memory ends inside them, append blank rows.
    bool pastEnd = false;
    for (int i = 0; i <= L; ++i) {
        if (pastEnd) {
            LastRow = NextRow(LastRow);
            if (LastRow == FirstRow) FirstRow = NextRow(FirstRow);
            ClearRow(LastRow);
            LockTextBuf[i].clear();
            LockCntlBuf[i].clear();
            LockShiftBuf[i].clear();
            LockFormBuf[i].clear();
            LockTextBufLen[i] = TextBufLen[-1];
            continue;
        }
        const int r = RowAfter(TopRow, i);
        const size_t s = static_cast<size_t>(r);
        LockTextBuf[i] = TextBuf1[s];
        LockCntlBuf[i] = CntlBuf[s];
        LockShiftBuf[i] = ShiftBuf[s];
        LockFormBuf[i] = FormBuf[s];
        LockTextBufLen[i] = TextBufLen[r];
        if (r == LastRow) pastEnd = true;
    }

    const int old = MemLockOldTopRow;
    if (MemLockScrollDir == 1) {
        const int m = RowAfter(LastRow, -old);
        N = std::min(N, m - L - 1);
        if (N <= 0) return;
        TopRow = RowAfter(TopRow, N);
        MemLockScrollRows = N;
        for (int i = 1; i <= N; ++i) CopyRow(*this, RowAfter(old, i - 1), RowAfter(old, L + i));
    } else {
        if (N > L + 1) N -= L + 1;
        N = std::min(N, RowAfter(TopRow, -FirstRow));
        TopRow = RowAfter(TopRow, -N);
        MemLockScrollRows = N;
        for (int i = 1; i <= N; ++i) CopyRow(*this, RowAfter(old, L - i + 1), RowAfter(old, -i));
    }

    for (int i = 0; i <= L; ++i) {
        const int r = RowAfter(TopRow, i);
        const size_t d = static_cast<size_t>(r);
        TextBuf1[d] = LockTextBuf[i];
        CntlBuf[d] = LockCntlBuf[i];
        ShiftBuf[d] = LockShiftBuf[i];
        FormBuf[d] = LockFormBuf[i];
        TextBufLen[r] = LockTextBufLen[i];
    }
    for (int j = L + 1; j < app_.render.ScreenRows; ++j) RowChanged[j] = 0;
    ScreenChanged = true;
}

} // namespace mv
