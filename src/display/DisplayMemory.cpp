// Display memory: the ring, the cursor rows and the run-string editors.
#include "display/DisplayMemory.h"

#include "display/DisplayMemoryRuns.h"
#include "display/Rendering.h"
#include "platform/Prefault.h"
#include "host/HostStream.h"

#include <algorithm>
#include <cmath>

namespace mv {

// At least two rows are kept, so a request of 0 gives maxRow_ 1 and 15000 gives 14999. The buffers
// are made here because every later ring operation indexes them without creating them.
DisplayMemory::DisplayMemory(Platform& platform, int memoryRows) : platform_(platform)
{
    maxRow_ = std::max(2, memoryRows) - 1;
    CreateBuffers();
    ResizeRowChanged(101);
}

void DisplayMemory::Connect(const Links& links)
{
    links_ = links;
}

// ---------------------------------------------------------------- ring helpers

int DisplayMemory::RowAfter(int r, int n) const
{
    // The remainder takes the sign of the dividend, so a backward move can come out negative and
    // needs one ring length added. With maxRow_ 9, row 2 moved by -5 gives -3, then 7.
    const long m = static_cast<long>(maxRow_) + 1;
    long v = (static_cast<long>(r) + n) % m;
    if (v < 0) v += m;
    return static_cast<int>(v);
}

int DisplayMemory::RowsInUse() const
{
    // In a wrapped ring the two pieces are added: with maxRow_ 9, firstRow_ 7 and lastRow_ 2 the
    // result is 6, for rows 7, 8, 9, 0, 1 and 2.
    return firstRow_ <= lastRow_ ? lastRow_ - firstRow_ + 1 : maxRow_ - firstRow_ + lastRow_ + 2;
}

void DisplayMemory::ClearRow(int r)
{
    if (r < 0 || r > maxRow_ + 1) return;
    ClearRowText(r);
    textBufLen_[r] = textBufLen_[-1];
}

void DisplayMemory::ClearRowsInUse()
{
    if (firstRow_ < lastRow_) {
        for (int r = firstRow_; r <= lastRow_; ++r) ClearRow(r);
    } else if (firstRow_ == lastRow_) {
        ClearRow(firstRow_);
    } else {
        for (int r = 0; r <= maxRow_; ++r) ClearRow(r);
    }
}

void DisplayMemory::AppendRow()
{
    curMemRow_ = NextRow(curMemRow_);
    if (curMemRow_ == firstRow_) firstRow_ = NextRow(firstRow_);
    ClearRow(curMemRow_);
}

void DisplayMemory::ResolvePendingRow()
{
    if (cursorPastEnd_) {
        // Appending starts from the newest row, not from the stale cursor row, so no row in use is
        // cleared unless the ring is full.
        curMemRow_ = lastRow_;
        if (absCurRow_ > maxRow_) absCurRow_ -= maxRow_ + 1;
        // A pending row is always within one ring length; never loop longer.
        if (absCurRow_ >= 0 && absCurRow_ <= maxRow_) {
            for (int guard = 0; curMemRow_ != absCurRow_ && guard <= maxRow_; ++guard) AppendRow();
        }
        // AppendRow moves only curMemRow_ and firstRow_, so the new end of the ring is recorded
        // here.
        lastRow_ = curMemRow_;
    } else if (absCurRow_ >= 0 && absCurRow_ <= maxRow_) {
        curMemRow_ = absCurRow_;
    }
    absCurRow_ = -1;
    cursorPastEnd_ = false;
}

bool DisplayMemory::ResolveExistingCurRow()
{
    if (cursorPastEnd_) return false;
    if (absCurRow_ >= 0 && absCurRow_ <= maxRow_) curMemRow_ = absCurRow_;
    absCurRow_ = -1;
    return true;
}

void DisplayMemory::ResizeRowChanged(int lines)
{
    const int hi = std::max(100, lines - 1);
    // An unchanged size returns early, so marks not yet painted survive.
    if (rowChanged_.hi() == hi) return;
    rowChanged_.resize(hi, -1);
    rowChanged_[-1] = -1;  // a new size repaints everything
}

void DisplayMemory::CreateBuffers()
{
    const size_t n = static_cast<size_t>(maxRow_) + 2;
    // A ring of many rows keeps its four vectors in one block (RowArena.h).
    if (!rowArena_ && 4 * n * sizeof(std::string) >= RowArena::MinimumBytes)
        rowArena_ = std::make_unique<RowArena>(4 * n * sizeof(std::string));
    for (RowBuffer* rows : {&textBuf1_, &cntlBuf_, &formBuf_, &shiftBuf_}) {
        if (rows->size() == n) {
            // The ring keeps its size: only the rows that hold something are
            // emptied (they keep their storage, as a fresh fill leaves it).
            for (std::string& row : *rows)
                if (!row.empty()) row.clear();
        } else {
            RowBuffer fresh{RowAllocator<std::string>(rowArena_.get())};
            fresh.reserve(n);
            // The reserve gives the storage its address before any string exists in it; the resize
            // that follows builds the strings in that same storage.
            PrefaultForWriting(fresh.data(), n * sizeof(std::string));
            fresh.resize(n);
            rows->swap(fresh);
        }
    }
    // The resize refills the whole array, so start-of-input columns go back to 0 even when the
    // ring keeps its size.
    textBufLen_.resize(maxRow_ + 1, 0);
}

// ---------------------------------------------------------------- ring and cursor rows

void DisplayMemory::InitDisplayBuf()
{
    // This must come before the indexes are reset, since firstRow_ and lastRow_ tell it which rows
    // to empty.
    ClearRowsInUse();
    curMemRow_ = 0;
    curRow_ = 0;
    absCurRow_ = -1;
    curCol_ = 0;
    topRow_ = 0;
    firstRow_ = 0;
    lastRow_ = 0;
    links_.render->ResetLeftCol();
    cursorPastEnd_ = false;
}

void DisplayMemory::ResetBufferWidths()
{
    Rendering& r = *links_.render;
    CreateBuffers();
    r.FitVisibleColsToWindow(maxDisplayWidth_);
    r.FitHScrollToWidth(maxDisplayWidth_);
    // Only a margin beyond the new line end is pulled in: at width 80 a right margin of 100
    // becomes 79, while 60 stays.
    if (maxDisplayWidth_ == 132 && rightMargin_ > 131) rightMargin_ = 131;
    if (maxDisplayWidth_ == 80 && rightMargin_ > 79) rightMargin_ = 79;
    InitDisplayBuf();
    SetRelCurRow(r.ScreenRows());
    links_.selection->InitSelect();
    ClearDisplay_Click();
    r.UpdateHScroll();
}

void DisplayMemory::MoveCursorToLine(int line)
{
    curRow_ = line;
    SetNewCurRow();
}

void DisplayMemory::SetCurMemRow(int row)
{
    curMemRow_ = row;
    absCurRow_ = -1;
    cursorPastEnd_ = false;
}

void DisplayMemory::SetPendingCurRow(int row, bool pastEnd)
{
    absCurRow_ = row;
    cursorPastEnd_ = pastEnd;
}

// Works on curMemRow_, so a pending cursor row has to be settled first. The repaint mark is set
// even when that row is invalid.
void DisplayMemory::PadCursorRow()
{
    LowerRowChanged(curRow_, curCol_);
    if (!ValidRow(curMemRow_)) return;
    std::string& row = textBuf1_[static_cast<size_t>(curMemRow_)];
    if (static_cast<int>(row.size()) < curCol_ + 1) row.resize(static_cast<size_t>(curCol_) + 1, ' ');
    // The width wins over the cursor: at column 85 and width 80 the row grows to 86 characters and
    // is cut to 80. A row that was already too long is cut as well.
    if (static_cast<int>(row.size()) > maxDisplayWidth_) row.resize(static_cast<size_t>(std::max(0, maxDisplayWidth_)));
}

void DisplayMemory::ClearRowText(int r)
{
    if (r < 0 || r > maxRow_ + 1) return;
    const size_t i = static_cast<size_t>(r);
    textBuf1_[i].clear();
    cntlBuf_[i].clear();
    shiftBuf_[i].clear();
    formBuf_[i].clear();
}

void DisplayMemory::SetRowText(int r, std::string text)
{
    if (r < 0 || r > maxRow_ + 1) return;
    textBuf1_[static_cast<size_t>(r)] = std::move(text);
}

// The strings are swapped, which avoids copying text, but the start-of-input column is copied, so
// src keeps its own until the caller changes it.
void DisplayMemory::MoveRowContents(int dst, int src)
{
    if (!ValidRow(dst) || !ValidRow(src)) return;
    const size_t d = static_cast<size_t>(dst), s = static_cast<size_t>(src);
    textBuf1_[d].swap(textBuf1_[s]);
    cntlBuf_[d].swap(cntlBuf_[s]);
    formBuf_[d].swap(formBuf_[s]);
    shiftBuf_[d].swap(shiftBuf_[s]);
    textBufLen_[dst] = textBufLen_[src];
}

void DisplayMemory::DelEnhCharInRow(int r)
{
    if (!ValidRow(r)) return;
    const size_t i = static_cast<size_t>(r);
    if (!cntlBuf_[i].empty()) DelEnhChar(cntlBuf_[i], r);
    if (!formBuf_[i].empty()) DelEnhChar(formBuf_[i], r);
    if (!shiftBuf_[i].empty()) DelEnhChar(shiftBuf_[i], r);
}

bool DisplayMemory::DeleteRow(int row)
{
    if (row == lastRow_) {
        ClearRow(row);
        textBufLen_[row] = 0;
        rowChanged_[curRow_] = 0;
        rowChanged_[-2] = 1;
        SetCurMemRow(lastRow_);
        return false;
    }
    // The rows after it move up one place; memory loses a row.
    int dst = row;
    // Each swap passes the deleted row's contents one place on. Deleting row 4 of 3..6 puts row 5
    // in 4 and row 6 in 5, and leaves the deleted text in 6, where it is cleared before lastRow_
    // becomes 5.
    while (dst != lastRow_) {
        const int src = NextRow(dst);
        MoveRowContents(dst, src);
        dst = src;
    }
    const int oldLast = lastRow_;
    ClearRow(oldLast);
    textBufLen_[oldLast] = 0;
    lastRow_ = PrevRow(oldLast);
    if (absCurRow_ >= 0) {
        curMemRow_ = absCurRow_;
        absCurRow_ = -1;
    }
    // A cursor on the row just given up steps back to the new newest row.
    if (curMemRow_ == oldLast) curMemRow_ = lastRow_;
    return true;
}

void DisplayMemory::InsertRowAt(int row)
{
    int last = lastRow_;
    // Appending here would give up the row shown on the top window line, so the newest row is
    // reused instead.
    if (NextRow(lastRow_) == firstRow_ && topRow_ == firstRow_) {
        // Memory full and the oldest row shown: the newest row is given up.
    } else {
        last = AppendRowAfterLast();
    }
    int dst = last;
    // Works from the end backwards so that no row is lost. Inserting at 3 in rows 0..5 appends 6,
    // then moves 5 to 6, 4 to 5 and 3 to 4; whatever the last row held ends up in row 3 and is
    // cleared.
    while (dst != row) {
        const int src = PrevRow(dst);
        MoveRowContents(dst, src);
        dst = src;
    }
    absCurRow_ = row;
    ClearRow(row);
    textBufLen_[row] = 0;
    curCol_ = leftMargin_;
}

void DisplayMemory::DropLastRow()
{
    ClearRowText(lastRow_);
    textBufLen_[lastRow_] = 0;
    lastRow_ = PrevRow(lastRow_);
}

int DisplayMemory::AppendRowAfterLast()
{
    lastRow_ = NextRow(lastRow_);
    if (lastRow_ == firstRow_) firstRow_ = NextRow(firstRow_);
    return lastRow_;
}

// Only the indexes are reset; unlike InitDisplayBuf, it leaves the contents of the rows in place.
void DisplayMemory::ResetCursorAndRing()
{
    curMemRow_ = curRow_ = curCol_ = 0;
    topRow_ = firstRow_ = lastRow_ = 0;
    absCurRow_ = -1;
    cursorPastEnd_ = false;
}

void DisplayMemory::SetRelCurRow(int OldRowsInTerm)
{
    const int rows = links_.render->ScreenRows();
    if (rows < OldRowsInTerm && curRow_ >= rows) {
        const int d = OldRowsInTerm - rows;
        curRow_ -= d;
        topRow_ = RowAfter(topRow_, d);
    }
}

// ---------------------------------------------------------------- run-string editors

void DisplayMemory::ModCntlBuf(const std::string& enhChar, int CurrentColumn)
{
    if (!enhChar.empty()) ModCntlBuf(enhChar[0], CurrentColumn);
}

void DisplayMemory::UpdateFormBuf(const std::string& FormChar)
{
    // A pending row is used directly, without being settled or appended.
    const int row = absCurRow_ >= 0 ? absCurRow_ : curMemRow_;
    // Run lengths are single bytes, hence the limit of column 255.
    if (FormChar.empty() || !ValidRow(row) || curCol_ < 0 || curCol_ > 255) return;
    runs::SetCode(formBuf_[static_cast<size_t>(row)], FormChar[0], curCol_);
}

// Edits the string in place and also returns a copy. The row's text length is read at the time of
// the call, so it matters whether the caller has already removed the character from the text.
std::string DisplayMemory::DelEnhChar(std::string& EnhanceString, int RowNum)
{
    if (!ValidRow(RowNum)) return EnhanceString;
    const int tl = static_cast<int>(textBuf1_[static_cast<size_t>(RowNum)].size());
    runs::DeleteColumn(EnhanceString, curCol_, tl, rightMargin_, links_.host->StrapC());
    return EnhanceString;
}

std::string DisplayMemory::DelEnhLine(std::string& EnhanceString, int RowNum)
{
    if (!ValidRow(RowNum)) return EnhanceString;
    const int tl = static_cast<int>(textBuf1_[static_cast<size_t>(RowNum)].size());
    runs::ClearFromColumn(EnhanceString, curCol_, tl);
    return EnhanceString;
}

} // namespace mv
