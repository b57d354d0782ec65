// Display memory: scrolling the window over the ring and memory lock.
#include "display/DisplayMemory.h"

#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"

#include <algorithm>
#include <cctype>

namespace mv {

// A row is its text, its three run strings and its stored length; the five move together, since
// runs copied without their text would apply to the wrong columns. An invalid row number leaves
// both rows alone.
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
    // The clamp stops the window with lastRow_ at its top; a negative change moves nothing.
    topRow_ = RowAfter(topRow_, std::clamp(ScrollChange, 0, toLast));
    cursorPastEnd_ = SetNewCurRow();
    rowChanged_[-1] = -1;
}

void DisplayMemory::ScrollTermUp(int ScrollChange)
{
    cursorPastEnd_ = false;
    if (topRow_ == firstRow_) {
        // With the oldest row already at the top the window cannot move, so the cursor climbs the
        // screen instead, no higher than screen row 0.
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
    // Any other word leaves the lock as it is, but the steps below still run: with the lock on,
    // the locked block is measured anew from the cursor.
    if (mode == "ON") memoryLock_ = true;
    else if (mode == "OFF") memoryLock_ = false;

    if (!memoryLock_) {
        links_.fkeys->SetCaption(2, 3, 5, "  Lock");
        return;
    }
    // The locked block is the rows above the cursor, so on screen row 0 there is nothing to lock.
    if (curRow_ <= 0) {
        memoryLock_ = false;
        return;
    }
    links_.fkeys->SetCaption(2, 3, 5, "  Lock *");
    if (curRow_ > 23) {
        curRow_ = 23;
        cursorPastEnd_ = SetNewCurRow();
    }
    for (int i = 0; i < 24; ++i) {
        lockTextBuf_[i].clear();
        lockCntlBuf_[i].clear();
        lockShiftBuf_[i].clear();
        lockFormBuf_[i].clear();
        lockTextBufLen_[i] = textBufLen_[-1];
    }
    // Index of the last locked row, not a count: a cursor on screen row 5 locks rows 0 to 4 and
    // gives 4.
    lockedRowMax_ = std::min(curRow_ - 1, 23);
    ResolvePendingCurRow();
}

// Pairs each row buffer with its lock copy so that saving and restoring run over the same four;
// textBufLen_ is not in the table and is copied separately in both.
const std::array<DisplayMemory::LockedCopy, 4> DisplayMemory::kLockedCopies = {{
    {&DisplayMemory::textBuf1_, &DisplayMemory::lockTextBuf_},
    {&DisplayMemory::cntlBuf_, &DisplayMemory::lockCntlBuf_},
    {&DisplayMemory::shiftBuf_, &DisplayMemory::lockShiftBuf_},
    {&DisplayMemory::formBuf_, &DisplayMemory::lockFormBuf_},
}};

// Copies rows 0 to L of the window aside. Where the window runs past lastRow_, the ring is
// extended with cleared rows: with topRow_ 5, lastRow_ 6 and L 3, rows 5 and 6 are copied and
// lastRow_ ends at 8. A full ring gives up its oldest row for each one added.
void DisplayMemory::SaveLockedRows(int L)
{
    bool pastEnd = false;
    for (int i = 0; i <= L; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (pastEnd) {
            lastRow_ = NextRow(lastRow_);
            if (lastRow_ == firstRow_) firstRow_ = NextRow(firstRow_);
            ClearRow(lastRow_);
            for (const LockedCopy& c : kLockedCopies) (this->*c.kept)[k].clear();
            lockTextBufLen_[k] = textBufLen_[-1];
            continue;
        }
        const int r = RowAfter(topRow_, i);
        const size_t s = static_cast<size_t>(r);
        for (const LockedCopy& c : kLockedCopies) (this->*c.kept)[k] = (this->*c.rows)[s];
        lockTextBufLen_[k] = textBufLen_[r];
        if (r == lastRow_) pastEnd = true;
    }
}

// Writes relative to the present topRow_, so the caller moves topRow_ between saving and
// restoring; that carries the block along with the window.
void DisplayMemory::RestoreLockedRows(int L)
{
    for (int i = 0; i <= L; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int r = RowAfter(topRow_, i);
        const size_t d = static_cast<size_t>(r);
        for (const LockedCopy& c : kLockedCopies) (this->*c.rows)[d] = (this->*c.kept)[k];
        textBufLen_[r] = lockTextBufLen_[k];
    }
}

void DisplayMemory::ScrollMemLock()
{
    const int L = std::clamp(lockedRowMax_, 0, 23);
    int N = memLockScrollRows_;
    if (N < 1) return;
    if (memLockScrollDir_ != 1 && topRow_ == firstRow_) return;
    memLockOldTopRow_ = topRow_;

    SaveLockedRows(L);

    const int old = memLockOldTopRow_;
    if (memLockScrollDir_ == 1) {
        // Measured after SaveLockedRows, which may have moved lastRow_.
        const int m = RowAfter(lastRow_, -old);
        // Keeps at least one row below the block: with L 2 and lastRow_ 10 rows past the top, N is
        // at most 7.
        N = std::min(N, m - L - 1);
        if (N <= 0) return;
        topRow_ = RowAfter(topRow_, N);
        memLockScrollRows_ = N;
        // The rows under the block move up into the place it leaves: with L 2, old 10 and N 1, row
        // 13 goes to row 10 and the block is restored to 11 to 13. Ascending order reads each row
        // before it is overwritten.
        for (int i = 1; i <= N; ++i) CopyRow(RowAfter(old, i - 1), RowAfter(old, L + i));
    } else {
        // A request larger than the block is shortened by the block's size: with L 2, 24 becomes
        // 21 but 3 stays 3.
        if (N > L + 1) N -= L + 1;
        N = std::min(N, RowAfter(topRow_, -firstRow_));
        topRow_ = RowAfter(topRow_, -N);
        memLockScrollRows_ = N;
        // The mirror case: with L 2, old 10 and N 1, row 9 goes to row 12 and the block is
        // restored to 9 to 11.
        for (int i = 1; i <= N; ++i) CopyRow(RowAfter(old, L - i + 1), RowAfter(old, -i));
    }

    RestoreLockedRows(L);
    // Only the rows below the block are marked, as the locked rows show the same text as before.
    for (int j = L + 1; j < links_.render->ScreenRows(); ++j) rowChanged_[j] = 0;
    screenChanged_ = true;
}

} // namespace mv
