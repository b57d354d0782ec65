// Display memory: scrolling the window over the ring and memory lock.
#include "display/DisplayMemory.h"

#include "shell/App.h"

#include <algorithm>
#include <cctype>

namespace mv {

void DisplayMemory::CopyRow(int dst, int src)
{
    if (dst == src || !ValidRow(dst) || !ValidRow(src)) return;
    const size_t d = static_cast<size_t>(dst), s = static_cast<size_t>(src);
    textBuf1_[d] = textBuf1_[s];
    cntlBuf_[d] = cntlBuf_[s];
    shiftBuf_[d] = shiftBuf_[s];
    formBuf_[d] = formBuf_[s];
    textBufLen_[dst] = textBufLen_[src];
}

void DisplayMemory::ScrollTermDown(int ScrollChange)
{
    if (topRow_ == lastRow_) return;
    cursorPastEnd_ = false;
    const int toLast = RowAfter(lastRow_, -topRow_);  // rows from TopRow forward to LastRow
    topRow_ = RowAfter(topRow_, std::clamp(ScrollChange, 0, toLast));
    cursorPastEnd_ = SetNewCurRow();
    rowChanged_[-1] = -1;
}

void DisplayMemory::ScrollTermUp(int ScrollChange)
{
    cursorPastEnd_ = false;
    if (topRow_ == firstRow_) {
        curRow_ = std::max(0, curRow_ - std::max(0, ScrollChange));
    } else {
        const int toFirst = RowAfter(topRow_, -firstRow_);  // rows from FirstRow forward to TopRow
        topRow_ = RowAfter(topRow_, -std::clamp(ScrollChange, 0, toFirst));
        rowChanged_[-1] = -1;
    }
    cursorPastEnd_ = SetNewCurRow();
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
    if (curRow_ <= 0) {
        MemoryLock = false;
        return;
    }
    app_.fkeys.SetCaption(2, 3, 5, "  Lock *");
    if (curRow_ > 23) {
        curRow_ = 23;
        cursorPastEnd_ = SetNewCurRow();
    }
    for (int i = 0; i < 24; ++i) {
        LockTextBuf[i].clear();
        LockCntlBuf[i].clear();
        LockShiftBuf[i].clear();
        LockFormBuf[i].clear();
        LockTextBufLen[i] = textBufLen_[-1];
    }
    LockedRowMax = std::min(curRow_ - 1, 23);
    ResolvePendingCurRow();
}

void DisplayMemory::ScrollMemLock()
{
    const int L = std::clamp(LockedRowMax, 0, 23);
    int N = MemLockScrollRows;
    if (N < 1) return;
    if (MemLockScrollDir != 1 && topRow_ == firstRow_) return;
    MemLockOldTopRow = topRow_;

    // Save the locked rows; when memory ends inside them, append blank rows.
    bool pastEnd = false;
    for (int i = 0; i <= L; ++i) {
        if (pastEnd) {
            lastRow_ = NextRow(lastRow_);
            if (lastRow_ == firstRow_) firstRow_ = NextRow(firstRow_);
            ClearRow(lastRow_);
            LockTextBuf[i].clear();
            LockCntlBuf[i].clear();
            LockShiftBuf[i].clear();
            LockFormBuf[i].clear();
            LockTextBufLen[i] = textBufLen_[-1];
            continue;
        }
        const int r = RowAfter(topRow_, i);
        const size_t s = static_cast<size_t>(r);
        LockTextBuf[i] = textBuf1_[s];
        LockCntlBuf[i] = cntlBuf_[s];
        LockShiftBuf[i] = shiftBuf_[s];
        LockFormBuf[i] = formBuf_[s];
        LockTextBufLen[i] = textBufLen_[r];
        if (r == lastRow_) pastEnd = true;
    }

    const int old = MemLockOldTopRow;
    if (MemLockScrollDir == 1) {
        const int m = RowAfter(lastRow_, -old);
        N = std::min(N, m - L - 1);
        if (N <= 0) return;
        topRow_ = RowAfter(topRow_, N);
        MemLockScrollRows = N;
        for (int i = 1; i <= N; ++i) CopyRow(RowAfter(old, i - 1), RowAfter(old, L + i));
    } else {
        if (N > L + 1) N -= L + 1;
        N = std::min(N, RowAfter(topRow_, -firstRow_));
        topRow_ = RowAfter(topRow_, -N);
        MemLockScrollRows = N;
        for (int i = 1; i <= N; ++i) CopyRow(RowAfter(old, L - i + 1), RowAfter(old, -i));
    }

    for (int i = 0; i <= L; ++i) {
        const int r = RowAfter(topRow_, i);
        const size_t d = static_cast<size_t>(r);
        textBuf1_[d] = LockTextBuf[i];
        cntlBuf_[d] = LockCntlBuf[i];
        shiftBuf_[d] = LockShiftBuf[i];
        formBuf_[d] = LockFormBuf[i];
        textBufLen_[r] = LockTextBufLen[i];
    }
    for (int j = L + 1; j < app_.render.ScreenRows(); ++j) rowChanged_[j] = 0;
    screenChanged_ = true;
}

} // namespace mv
