#pragma once
// Direct access to display memory's ring and cursor fields for test and
// benchmark fixtures that build a ring state in one step (a wrapped ring, a
// cursor on a given row). The program itself changes them only through
// DisplayMemory's operations.

#include "display/DisplayMemory.h"

namespace mv {

struct DisplayMemoryTestAccess {
    explicit DisplayMemoryTestAccess(DisplayMemory& m)
        : TextBuf1(m.textBuf1_), CntlBuf(m.cntlBuf_), FormBuf(m.formBuf_), ShiftBuf(m.shiftBuf_),
          TextBufLen(m.textBufLen_), FirstRow(m.firstRow_), LastRow(m.lastRow_), TopRow(m.topRow_),
          CurRow(m.curRow_), CurCol(m.curCol_), CurMemRow(m.curMemRow_), AbsCurRow(m.absCurRow_),
          CursorPastEnd(m.cursorPastEnd_)
    {
    }
    std::vector<std::string>& TextBuf1;
    std::vector<std::string>& CntlBuf;
    std::vector<std::string>& FormBuf;
    std::vector<std::string>& ShiftBuf;
    OffsetArray<int, -1>& TextBufLen;
    int& FirstRow;
    int& LastRow;
    int& TopRow;
    int& CurRow;
    int& CurCol;
    int& CurMemRow;
    int& AbsCurRow;
    bool& CursorPastEnd;
};

inline DisplayMemoryTestAccess RawMemory(DisplayMemory& m) { return DisplayMemoryTestAccess(m); }

} // namespace mv
