// The ring and its cursor rows, scrolling, memory lock and the line advance.
#include "MemoryFixture.h"
#include "edit/EditTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"
#include "display/RenderingTestAccess.h"

#include <gtest/gtest.h>

using dmtest::Mem;

// A cursor row past the newest row is only noted in AbsCurRow. The rows up to it are appended when
// ResolvePendingCurRow runs, which then sets AbsCurRow to -1 to show that nothing is pending.
TEST(Ring, PendingCursorRowInEmptyMemory)
{
    Mem x(20);
    auto& m = x.m();
    mv::RawMemory(m).CurRow = 3;
    mv::RawMemory(m).CursorPastEnd = m.SetNewCurRow();
    EXPECT_EQ(m.AbsCurRow(), 3);
    EXPECT_TRUE(m.CursorPastEnd());
    m.ResolvePendingCurRow();
    EXPECT_EQ(m.LastRow(), 3);
    EXPECT_EQ(m.CurMemRow(), 3);
    EXPECT_EQ(m.AbsCurRow(), -1);
    EXPECT_FALSE(m.CursorPastEnd());
}

TEST(Ring, PendingRowBeyondMaxRowWrapsOnResolution)
{
    Mem x(40);  // MaxRow 39
    auto& m = x.m();
    x.fill(30);
    mv::RawMemory(m).TopRow = 20;
    mv::RawMemory(m).CurRow = 23;
    mv::RawMemory(m).CursorPastEnd = m.SetNewCurRow();
    // The pending row is 20 + 23 = 43 and is kept unwrapped, past MaxRow.
    EXPECT_EQ(m.AbsCurRow(), 43);
    EXPECT_TRUE(m.CursorPastEnd());
    m.ResolvePendingCurRow();
    // Resolution takes 43 round the ring of 40 to row 3. Rows 0 to 3 are reused on the way, so row
    // 3 becomes the newest and row 4 the oldest.
    EXPECT_EQ(m.CurMemRow(), 3);
    EXPECT_EQ(m.LastRow(), 3);
    EXPECT_EQ(m.FirstRow(), 4);
    EXPECT_EQ(x.row(3), "") << "a reused row is cleared";
    EXPECT_EQ(x.row(4), "row4");
}

TEST(Ring, SetNewCurRowInAWrappedRing)
{
    struct Case { int first, last, top, curRow, abs; bool past; };
    const Case cases[] = {
        {11, 10, 30, 20, 10, false},  // window in FirstRow..MaxRow, row 10 in use
        {11, 10, 30, 5, 35, false},
        {11, 10, 2, 5, 7, false},     // window in 0..LastRow
        {11, 10, 8, 5, 13, true},
        {11, 10, 36, 20, 16, true},   // wraps past MaxRow beyond LastRow
    };
    for (const Case& c : cases) {
        Mem x(40);
        auto& m = x.m();
        mv::RawMemory(m).FirstRow = c.first;
        mv::RawMemory(m).LastRow = c.last;
        mv::RawMemory(m).TopRow = c.top;
        mv::RawMemory(m).CurRow = c.curRow;
        EXPECT_EQ(m.SetNewCurRow(), c.past) << c.top << "+" << c.curRow;
        EXPECT_EQ(m.AbsCurRow(), c.abs) << c.top << "+" << c.curRow;
    }
}

TEST(Ring, LineAdvanceWrapsTheRingAndGivesUpTheOldestRow)
{
    Mem x(20, 5);
    auto& m = x.m();
    x.put("old\r");
    // Nineteen line feeds go from row 0 to row 19, the last index of the ring, and no row has to
    // be given up yet.
    for (int i = 0; i < 19; ++i) x.put("\n");
    EXPECT_EQ(m.LastRow(), 19);
    EXPECT_EQ(m.FirstRow(), 0);
    x.put("\nnew");
    EXPECT_EQ(m.CurMemRow(), 0);
    EXPECT_EQ(m.LastRow(), 0);
    EXPECT_EQ(m.FirstRow(), 1);
    EXPECT_EQ(x.row(0), "new");
    EXPECT_EQ(m.CurRow(), 4);
    EXPECT_EQ(m.TopRow(), 16);
    EXPECT_EQ(m.RowsInUse(), 20);

    // An advance from an older row moves into the existing row untouched.
    mv::RawMemory(m).CurMemRow = 5;
    mv::RawMemory(m).CurRow = 0;
    mv::RawMemory(m).TopRow = 5;
    x.setRow(6, "keep");
    x.put("\n");
    EXPECT_EQ(m.CurMemRow(), 6);
    EXPECT_EQ(x.row(6), "keep");
    EXPECT_EQ(m.LastRow(), 0);
}

TEST(Ring, SetRelCurRowKeepsTheCursorRow)
{
    struct Case { int top, curRow, newTop, newCurRow; };
    const Case cases[] = {{0, 22, 4, 18}, {0, 20, 4, 16}, {0, 19, 0, 19}, {38, 22, 2, 18}};
    for (const Case& c : cases) {
        Mem x(40, 20);
        auto& m = x.m();
        mv::RawMemory(m).TopRow = c.top;
        mv::RawMemory(m).CurRow = c.curRow;
        m.SetRelCurRow(24);
        EXPECT_EQ(m.TopRow(), c.newTop);
        EXPECT_EQ(m.CurRow(), c.newCurRow);
    }
}

TEST(Ring, ResetBufferWidthsClampsTheRightMarginAndEmptiesMemory)
{
    struct Case { int width, margin, expect; };
    // The margin may be at most the width minus one: 150 becomes 131 at width 132, stays as it is
    // at width 200, and 100 becomes 79 at width 80.
    for (const Case& c : {Case{132, 150, 131}, Case{200, 150, 150}, Case{80, 100, 79}}) {
        Mem x(40);
        auto& m = x.m();
        x.put("text\r\nmore");
        m.SetDisplayWidth(c.width);
        m.SetMargins(m.LeftMargin(), c.margin);
        // The window width has to match the column count for VisibleCols to come out equal to it;
        // 80 columns need 8 + 640 = 648.
        RawRendering(x.a().render).TerminalWindow.Width = 8 + 8 * c.width;
        m.ResetBufferWidths();
        EXPECT_EQ(m.RightMargin(), c.expect);
        EXPECT_EQ(m.LastRow(), 0);
        EXPECT_EQ(m.CurCol(), 0);
        EXPECT_EQ(x.row(0), "");
        EXPECT_EQ(x.row(1), "");
        EXPECT_EQ(x.a().render.VisibleCols(), c.width);
        EXPECT_EQ(x.a().render.TermHScroll().Max, 1) << "the bar's range is at least 1";
    }
}

TEST(Scrolling, ScrollTermDownAndUp)
{
    Mem x(40, 5);
    auto& m = x.m();
    x.fill(30);
    mv::RawMemory(m).TopRow = 28;
    // Only two rows follow row 28, so the scroll stops with the newest row 30 on the top line
    // instead of moving five.
    m.ScrollTermDown(5);
    EXPECT_EQ(m.TopRow(), 30);
    EXPECT_EQ(m.RowChanged()[-1], -1);

    // The mark and the flag are given values a real scroll would change, so the next call can be
    // shown to do nothing.
    mv::RawMemory(m).RowChanged[-1] = 0;
    mv::RawMemory(m).CursorPastEnd = true;
    m.ScrollTermDown(1);
    EXPECT_EQ(m.TopRow(), 30);
    EXPECT_TRUE(m.CursorPastEnd()) << "nothing at all changes at the newest row";
    EXPECT_EQ(m.RowChanged()[-1], 0);

    mv::RawMemory(m).TopRow = 0;
    mv::RawMemory(m).CurRow = 3;
    // The top is already at the oldest row, so nothing scrolls and no repaint is marked, but the
    // cursor line still moves from 3 to 0.
    m.ScrollTermUp(5);
    EXPECT_EQ(m.TopRow(), 0);
    EXPECT_EQ(m.CurRow(), 0);
    EXPECT_EQ(m.RowChanged()[-1], 0);

    // Wrapped ring: FirstRow 11, LastRow 10.
    mv::RawMemory(m).FirstRow = 11;
    mv::RawMemory(m).LastRow = 10;
    mv::RawMemory(m).TopRow = 38;
    // 38 + 3 = 41 passes MaxRow 39 and wraps to row 1; the upward step below goes the other way,
    // from 2 - 5 to row 37.
    m.ScrollTermDown(3);
    EXPECT_EQ(m.TopRow(), 1);
    mv::RawMemory(m).TopRow = 2;
    m.ScrollTermUp(5);
    EXPECT_EQ(m.TopRow(), 37);
    mv::RawMemory(m).TopRow = 12;
    // 12 - 5 = 7 would pass the oldest row 11, so the scroll stops there.
    m.ScrollTermUp(5);
    EXPECT_EQ(m.TopRow(), 11) << "not before the oldest row";
}

TEST(MemoryLock, TurningOnAndOff)
{
    Mem x(40, 40);
    auto& m = x.m();
    x.fill(35);
    mv::RawMemory(m).CurRow = 0;
    m.MemLock("ON");
    EXPECT_FALSE(m.MemoryLock()) << "refused on the top line";

    mv::RawMemory(m).CurRow = 30;
    m.MemLock("on ");
    EXPECT_TRUE(m.MemoryLock());
    EXPECT_EQ(m.CurRow(), 23);
    EXPECT_EQ(m.LockedRowMax(), 22);
    EXPECT_EQ(x.a().fkeys.FuncKeyLabel2()[3][5], "  Lock *");
    m.MemLock("OFF");
    EXPECT_FALSE(m.MemoryLock());
    EXPECT_EQ(x.a().fkeys.FuncKeyLabel2()[3][5], "  Lock");

    // The cursor below the end of memory: the missing rows are appended.
    Mem y(40, 24);
    y.fill(3);
    mv::RawMemory(y.m()).CurRow = 6;
    mv::RawMemory(y.m()).CursorPastEnd = y.m().SetNewCurRow();  // as the cursor keys leave it
    y.m().MemLock("ON");
    EXPECT_EQ(y.m().LastRow(), 6);
    EXPECT_EQ(y.m().CurMemRow(), 6);
    EXPECT_EQ(y.m().LockedRowMax(), 5);
}

TEST(MemoryLock, ScrollMemLockDownAndUp)
{
    Mem x(40, 10);
    auto& m = x.m();
    x.fill(6);  // rows 0-4 locked (L = 4), rows 5 and 6 below
    mv::RawMemory(m).CurRow = 5;
    m.MemLock("ON");
    ASSERT_EQ(m.LockedRowMax(), 4);
    // The locked text stays on the same lines while its place in the ring moves down by one.
    // "row5" goes to ring row 0, the five locked rows go to 1 to 5, and the top follows to 1.
    m.ScrollMemLock(1, 1);
    EXPECT_EQ(m.TopRow(), 1);
    EXPECT_EQ(x.row(0), "row5") << "the first row under the lock moved before it";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(x.row(1 + i), "row" + std::to_string(i));
    EXPECT_EQ(x.row(6), "row6");
    EXPECT_EQ(m.RowChanged()[5], 0);
    EXPECT_TRUE(m.ScreenChanged());

    // Only the newest row below the lock: nothing moves.
    m.ScrollMemLock();
    EXPECT_EQ(m.TopRow(), 1);

    // Up by 24 with L = 4 moves 19 rows, or fewer when the oldest row is closer.
    Mem y(40, 10);
    y.fill(35);
    mv::RawMemory(y.m()).TopRow = 25;
    mv::RawMemory(y.m()).CurRow = 5;
    y.m().MemLock("ON");
    // The move is 24 - 4 - 1 = 19 rows, so the top goes from 25 to 6. The five locked rows land in
    // 6 to 10 and the old rows 6 to 24 shift down to 11 to 29. The second call finds only six rows
    // above and moves 6.
    y.m().ScrollMemLock(-1, 24);
    EXPECT_EQ(y.m().TopRow(), 6);
    EXPECT_EQ(y.m().MemLockScrollRows(), 19);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(y.row(6 + i), "row" + std::to_string(25 + i));
    EXPECT_EQ(y.row(11), "row6");
    EXPECT_EQ(y.row(29), "row24");
    y.m().ScrollMemLock(-1, 24);
    EXPECT_EQ(y.m().TopRow(), 0);
    EXPECT_EQ(y.m().MemLockScrollRows(), 6);
}

TEST(MemoryLock, LineAdvanceKeepsLockedLinesInPlace)
{
    Mem x(40, 4);
    auto& m = x.m();
    x.fill(3, 3);  // window shows rows 0-3, cursor on line 3
    m.MemLock("ON");
    ASSERT_EQ(m.LockedRowMax(), 2);
    mv::RawMemory(m).LockedRowMax = 1;  // two locked lines
    x.put("\n");
    EXPECT_EQ(m.TopRow(), 1);
    EXPECT_EQ(x.row(0), "row2") << "the former third line lies just above the locked lines";
    EXPECT_EQ(x.row(1), "row0");
    EXPECT_EQ(x.row(2), "row1");
    EXPECT_EQ(x.row(3), "row3");
    EXPECT_EQ(m.CurMemRow(), 4);
    EXPECT_EQ(m.CurRow(), 3);
}

TEST(LineAdvance, LogsAndSelection)
{
    Mem x(40, 3);
    x.a().output.TurnOnLogging(2);
    // The window has three lines, so the advance to "four" pushes "one" off the top, and that is
    // when it is logged.
    x.put("one\r\ntwo\r\nthree\r\nfour");
    x.a().output.TurnOffLogging(2);
    const std::string log = mvtest::ReadFileBytes(x.t.home() + "/temp/mvlog.txt");
    EXPECT_EQ(log.substr(0, 5), "one\r\n") << "log top writes the line leaving the window";

    Mem y(40, 24);
    mv::RawEdit(y.a().edit).SelectActive = true;
    mv::RawEdit(y.a().edit).SelectStartRow = 1;
    mv::RawEdit(y.a().edit).SelectEndRow = 1;
    // The advance goes from row 0 into row 1, which the selection covers, so the selection is
    // dropped and its start row reads -2.
    y.put("a\n");
    EXPECT_FALSE(y.a().edit.SelectActive());
    EXPECT_EQ(y.a().edit.SelectStartRow(), -2);
}

TEST(LineAdvance, LogBottomWritesEveryLineLeft)
{
    Mem x(40, 3);
    x.a().output.TurnOnLogging(1);
    x.put("one\r\ntwo\r\nthree\r\nfour\r\n");
    // The log is closed before it is read back, so that buffered output has reached the file.
    x.a().shell.Files().CloseFileNumber(6);
    const std::string log = mvtest::ReadFileBytes(x.t.home() + "/temp/mvlog.txt");
    // Twenty characters are 5 + 5 + 7 for the first three lines with their line ends, plus three
    // of the fourth.
    EXPECT_EQ(log.substr(0, 20), "one\r\ntwo\r\nthree\r\nfou") << log;
}

TEST(Insertion, EscapeTraceRecordsControlCharacters)
{
    Mem x;
    const std::string path = x.t.home() + "/esc.txt";
    ASSERT_EQ(x.a().shell.Files().OpenFileNumber(4, path, mv::FileMode::Output), 0);
    x.a().host.SetStrap('N', true);
    x.put("A\rB\nC\b\t\x0e\x0f");
    x.a().shell.Files().CloseFileNumber(4);
    // Each control character is written as its code plus 224, so CR 13 gives 237 and SI 15 gives
    // 239. A CR LF pair follows the entry for CR, and the letters A, B and C leave nothing.
    EXPECT_EQ(mvtest::ReadFileBytes(path), dmtest::Bytes({237, 13, 10, 234, 232, 233, 238, 239}));
}
