// Clearing to the end of memory and of the line, and the dump of rows.
#include "MemoryFixture.h"
#include "edit/EditTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"

#include <gtest/gtest.h>

#include <memory>

using dmtest::Bytes;
using dmtest::Mem;

// Exercises clearing and dumping on a Mem fixture whose ring of rows, cursor and selection are set
// directly through the Raw accessors. Each clearing test then runs ExecEscJ or ClearLine_Click and
// reads back the row texts, the run buffers, the selection and RowChanged, which holds the first
// changed column of a window line. Where a test moves CurRow by hand it also calls SetNewCurRow
// and stores the result in CursorPastEnd, because clearing depends on where the cursor lies in
// memory. The dump tests compare the text form of the same buffers, first as a string and then as
// a written file.
TEST(Clearing, ClearToEndOfMemory)
{
    {
        // Cursor at the top left of the oldest row: everything goes.
        Mem x(40, 5);
        x.fill(12);
        mv::RawEdit(x.a().edit).SelectStartRow = 2;
        mv::RawEdit(x.a().edit).SelectEndRow = 3;
        mv::RawEdit(x.a().edit).SelectActive = true;
        x.m().ExecEscJ();
        EXPECT_EQ(x.m().LastRow(), 0);
        EXPECT_EQ(x.m().FirstRow(), 0);
        for (int r = 0; r <= 12; ++r) EXPECT_EQ(x.row(r), "") << r;
        EXPECT_EQ(x.a().edit.SelectEndRow(), -2);
        EXPECT_FALSE(x.a().edit.SelectActive());
        EXPECT_EQ(x.m().RowChanged()[-3], -1);
    }
    {
        // The window scrolled: older rows survive, the cursor row becomes the newest.
        Mem x(40, 5);
        x.fill(12);
        // The cursor's memory row is TopRow plus CurRow, here 4 + 0, so rows 4 to 12 are cleared
        // and row 4 stays as the empty newest row.
        mv::RawMemory(x.m()).TopRow = 4;
        mv::RawMemory(x.m()).CurRow = 0;
        mv::RawMemory(x.m()).CursorPastEnd = x.m().SetNewCurRow();
        x.m().ExecEscJ();
        EXPECT_EQ(x.m().LastRow(), 4);
        EXPECT_EQ(x.row(3), "row3");
        for (int r = 4; r <= 12; ++r) EXPECT_EQ(x.row(r), "") << r;
        EXPECT_EQ(x.m().RowChanged()[-2], -1);
        for (int line = 0; line < 5; ++line) EXPECT_EQ(x.m().RowChanged()[line], 0) << line;
    }
    {
        // A wrapped ring (rows 10..19 then 0..5) with a selection over the
        // wrap (rows 18, 19, 0, 1, 2): each cleared row inside it pulls the
        // selection's end back one row, across row 0 to the last ring row.
        Mem x(20, 6);
        auto& m = x.m();
        for (int r = 0; r < 20; ++r) x.setRow(r, "row" + std::to_string(r));
        mv::RawMemory(m).FirstRow = 10;
        mv::RawMemory(m).LastRow = 5;
        mv::RawMemory(m).TopRow = 15;
        mv::RawMemory(m).CurRow = 4;  // ring row 19
        mv::RawMemory(m).CurCol = 3;
        mv::RawMemory(m).CursorPastEnd = m.SetNewCurRow();
        // Past the end of memory ExecEscJ would change nothing, so the case is meaningful only
        // with the cursor inside the ring.
        ASSERT_FALSE(m.CursorPastEnd());
        auto& e = x.a().edit;
        mv::RawEdit(e).SelectStartRow = 18;
        mv::RawEdit(e).SelectStartCol = 1;
        mv::RawEdit(e).SelectEndRow = 2;
        mv::RawEdit(e).SelectEndCol = 40;
        m.ExecEscJ();
        EXPECT_EQ(m.CurMemRow(), 19);
        EXPECT_EQ(m.LastRow(), 19);
        EXPECT_EQ(x.row(19), "row");
        for (int r = 0; r <= 5; ++r) EXPECT_EQ(x.row(r), "") << r;
        EXPECT_EQ(x.row(9), "row9") << "rows outside the ring are left alone";
        EXPECT_EQ(e.SelectStartRow(), 18);
        // The end moves from row 2 to 1, to 0 and then over the wrap to 19, where the cursor row
        // stops it.
        EXPECT_EQ(e.SelectEndRow(), 19);
        // Row 19 keeps "row" in columns 0 to 2, so the end column drops from 40 to 2.
        EXPECT_EQ(e.SelectEndCol(), 2) << "cut to the cursor row's new end";
        EXPECT_EQ(m.RowChanged()[5], 0);
    }
    {
        // The cursor beyond the end of memory: nothing changes.
        Mem x(40, 24);
        x.fill(2);
        mv::RawMemory(x.m()).CurRow = 10;
        mv::RawMemory(x.m()).CursorPastEnd = x.m().SetNewCurRow();
        // Column 3 would cut "row2" to "row" if the clearing were wrongly applied to the last row.
        mv::RawMemory(x.m()).CurCol = 3;
        x.m().ExecEscJ();
        EXPECT_EQ(x.m().LastRow(), 2);
        EXPECT_EQ(x.row(2), "row2");
    }
}

TEST(Clearing, ClearLine)
{
    {
        Mem x;
        x.setRow(0, "ABCDEFGHIJ");
        mv::RawMemory(x.m()).TextBufLen[0] = 4;
        // The first byte is the column where the last run starts, followed by pairs of code and
        // length; the last length is 0 because that run is open. Here '@' covers columns 0 to 2,
        // 'B' 3 to 6, and 'D' starts at 3 + 4 = 7.
        mv::RawMemory(x.m()).CntlBuf[0] = Bytes({7, '@', 3, 'B', 4, 'D', 0});
        mv::RawMemory(x.m()).CurCol = 5;
        x.m().ClearLine_Click();
        EXPECT_EQ(x.row(0), "ABCDE");
        // 'D' starts at 7, beyond the cut at column 5, and is dropped. 'B' starts at 3 and stays
        // as the new open run, so the first byte becomes 3.
        EXPECT_EQ(x.m().CntlBuf()[0], Bytes({3, '@', 3, 'B', 0}));
        EXPECT_EQ(x.m().TextBufLen()[0], 4) << "kept when clearing from column 5";
        EXPECT_EQ(x.m().RowChanged()[0], 5);
        mv::RawMemory(x.m()).CurCol = 0;
        x.m().ClearLine_Click();
        EXPECT_EQ(x.row(0), "");
        EXPECT_EQ(x.m().CntlBuf()[0], "");
        EXPECT_EQ(x.m().TextBufLen()[0], 0);
        EXPECT_EQ(x.m().RowChanged()[0], 0);
    }
    // Selection upkeep: a one-row selection from 10 to 20 on the cursor row.
    struct Case { int col; int endRow; int endCol; };
    // Clearing from column 15 cuts the selection to end at 14. Clearing from column 5 removes all
    // of it, and both end values become -2.
    for (const Case& c : {Case{15, 3, 14}, Case{5, -2, -2}}) {
        Mem x;
        x.fill(5, 3);
        x.setRow(3, std::string(30, 'x'));
        auto& e = x.a().edit;
        mv::RawEdit(e).SelectStartRow = mv::RawEdit(e).SelectEndRow = 3;
        mv::RawEdit(e).SelectStartCol = 10;
        mv::RawEdit(e).SelectEndCol = 20;
        mv::RawMemory(x.m()).CurCol = c.col;
        x.m().ClearLine_Click();
        EXPECT_EQ(e.SelectEndRow(), c.endRow) << c.col;
        EXPECT_EQ(e.SelectEndCol(), c.endCol) << c.col;
    }
    {
        // A selection ending on the cursor row, cleared from column 0.
        Mem x;
        x.fill(5, 3);
        auto& e = x.a().edit;
        mv::RawEdit(e).SelectStartRow = 1;
        mv::RawEdit(e).SelectStartCol = 2;
        mv::RawEdit(e).SelectEndRow = 3;
        mv::RawEdit(e).SelectEndCol = 4;
        x.m().ClearLine_Click();
        EXPECT_EQ(e.SelectEndRow(), 2);
        // The end falls back to column 80 of the row above, not to the end of that row's short
        // text.
        EXPECT_EQ(e.SelectEndCol(), 80);
    }
}

TEST(Clearing, FormatModeClearsOnlyFields)
{
    Mem x;
    mv::RawFunctionKeys(x.a().fkeys).FormatMode = true;
    x.setRow(0, "LABEL:abcdef  MORE");
    // The label takes columns 0 to 5, the field between '[' and ']' columns 6 to 11, and
    // unprotected input ends at column 12.
    mv::RawMemory(x.m()).FormBuf[0] = Bytes({12, ' ', 6, '[', 6, ']', 0});
    mv::RawMemory(x.m()).CurCol = 8;
    x.m().ClearLine_Click();
    // Columns 8 to 11 become blanks instead of being cut off, so "MORE" keeps its place at column
    // 14.
    EXPECT_EQ(x.row(0), "LABEL:ab      MORE");  // from the cursor to the field's end
    x.setRow(0, "LABEL:abcdef  MORE");
    // The cursor stands on the label, yet only the field is blanked; the label and the text after
    // it survive ExecEscJ.
    mv::RawMemory(x.m()).CurCol = 0;
    x.m().ExecEscJ();
    EXPECT_EQ(x.row(0), "LABEL:        MORE");
}

TEST(Dump, RowsByteForByte)
{
    Mem x(40);
    EXPECT_EQ(x.m().DumpTextBuffers(0),
              "TextBuf1(0) = \r\nCntlBuf(0) = Null\r\nShiftBuf(0) = Null\r\nFormBuf(0) = Null\r\n    TextBufLen = 0\r\n");

    x.put("Hi \x0e" "q\x0f\r\n\x11");
    mv::RawMemory(x.m()).CntlBuf[0] = Bytes({15, ' ', 10, 'F', 5, 'H', 0});
    mv::RawMemory(x.m()).FormBuf[7] = Bytes({0, '[', 0});
    const std::string dump = x.m().DumpTextBuffers(0, 1);
    // Lengths are printed as decimal numbers and codes as characters. "4 3O1I0" means the last run
    // starts at column 4, after three blank-coded columns and one 'O' column. The control bytes
    // put in add no characters to the row text.
    EXPECT_EQ(dump,
              "TextBuf1(0) = Hi q\r\nCntlBuf(0) = 15 10F5H0\r\nShiftBuf(0) = 4 3O1I0\r\nFormBuf(0) = Null\r\n"
              "    TextBufLen = 4\r\n\r\n"
              "TextBuf1(1) = \r\nCntlBuf(1) = Null\r\nShiftBuf(1) = Null\r\nFormBuf(1) = Null\r\n    TextBufLen = 0\r\n");
    // A run starting at column 0 has a leading zero byte, which must print as a number and not
    // make the buffer look empty.
    EXPECT_NE(x.m().DumpTextBuffers(7).find("FormBuf(7) = 0[0\r\n"), std::string::npos);
    EXPECT_EQ(x.m().DumpTextBuffers(5, 3), "");

    // Three rows, separated by two empty lines; rows beyond the arrays are kept within them.
    const std::string three = x.m().DumpTextBuffers(3, 5);
    EXPECT_EQ(three.find("TextBuf1(3)"), 0u);
    EXPECT_EQ(three.find("\r\n\r\nTextBuf1(4)") != std::string::npos && three.find("\r\n\r\nTextBuf1(5)") != std::string::npos, true);
    const std::string far = x.m().DumpTextBuffers(-5, 100000);
    EXPECT_EQ(far.find("TextBuf1(0)"), 0u);
    EXPECT_NE(far.find("TextBuf1(40) = "), std::string::npos);
    EXPECT_EQ(far.find("TextBuf1(41)"), std::string::npos);
}

TEST(Dump, FileIsWrittenAndOpened)
{
    Mem x(40);
    // The clock callback and the test share this value, so changing it here moves the time the
    // platform sees.
    auto now = std::make_shared<double>(0.0);
    x.a().platform.SetClock([now] { return *now; });
    x.put("first");
    x.m().DisplayTextBuffers(0, -1, 2);
    const std::string path = x.t.home() + "/temp/TxtBufs.txt";
    ASSERT_EQ(x.a().platform.openedFiles.size(), 1u);
    EXPECT_EQ(x.a().platform.openedFiles[0], path);
    // A last row of -1 gives the same output as dumping the first row alone.
    EXPECT_EQ(mvtest::ReadFileBytes(path), x.m().DumpTextBuffers(0));
    x.setRow(0, "second");
    *now += mv::DisplayMemory::DumpViewerInterval;  // the first viewer's interval is over
    x.m().DisplayTextBuffers(0, 0, 3);
    EXPECT_EQ(mvtest::ReadFileBytes(path), x.m().DumpTextBuffers(0)) << "a second dump replaces the first";
    x.m().DisplayTextBuffers(0, 0, 1);
    // Destinations 2 and 3 each opened the file once, so the count stays at 2 after destination 1.
    EXPECT_EQ(x.a().platform.openedFiles.size(), 2u) << "other destinations write nothing";
}
