#pragma once
// Direct access to display memory's ring, cursor and change-mark fields for
// test and benchmark fixtures that build a state in one step (a wrapped ring,
// a cursor on a given row, marks as a paint left them). The program itself
// changes them only through DisplayMemory's operations.

#include "display/DisplayMemory.h"

namespace mv {

struct DisplayMemoryTestAccess {
    explicit DisplayMemoryTestAccess(DisplayMemory& m)
        : TextBuf1(m.textBuf1_), CntlBuf(m.cntlBuf_), FormBuf(m.formBuf_), ShiftBuf(m.shiftBuf_),
          TextBufLen(m.textBufLen_), FirstRow(m.firstRow_), LastRow(m.lastRow_), TopRow(m.topRow_),
          CurRow(m.curRow_), CurCol(m.curCol_), CurMemRow(m.curMemRow_), AbsCurRow(m.absCurRow_),
          CursorPastEnd(m.cursorPastEnd_), RowChanged(m.rowChanged_), ScreenChanged(m.screenChanged_),
          WaitingText(m.textChunk_), MemoryLock(m.memoryLock_), LockedRowMax(m.lockedRowMax_),
          LockTextBuf(m.lockTextBuf_), RecordText(m.recordText_)
    {
    }
    RowBuffer& TextBuf1;
    RowBuffer& CntlBuf;
    RowBuffer& FormBuf;
    RowBuffer& ShiftBuf;
    OffsetArray<int, -1>& TextBufLen;
    int& FirstRow;
    int& LastRow;
    int& TopRow;
    int& CurRow;
    int& CurCol;
    int& CurMemRow;
    int& AbsCurRow;
    bool& CursorPastEnd;
    OffsetArray<int, -3>& RowChanged;
    bool& ScreenChanged;
    std::string& WaitingText;  // text a DC1 left for the next insertion
    bool& MemoryLock;          // the lock's flag without its rows being saved
    int& LockedRowMax;
    std::array<std::string, 24>& LockTextBuf;
    std::string& RecordText;   // the chunk's capture text as the host's filter left it
};

inline DisplayMemoryTestAccess RawMemory(DisplayMemory& m) { return DisplayMemoryTestAccess(m); }

} // namespace mv
