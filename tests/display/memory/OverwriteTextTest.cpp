// The direct write of printable text over the cursor row gives the same
// memory, cursor, repaint marks and scroll position as the insertion
// routine, and refuses (changing nothing) every case it does not cover.
#include "MemoryFixture.h"
#include "display/DisplayMemoryTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "keyboard/KeyboardTestAccess.h"
#include "output/OutputTestAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using dmtest::Mem;

namespace {

// Everything the two roads can change that the rest of the program reads.
struct State {
    // The row buffers are compared whole, so a stray write to a row away from the cursor also
    // shows up.
    mv::RowBuffer text, cntl, form, shift;
    std::vector<int> textLen, rowChanged;
    int firstRow, lastRow, topRow, curRow, curCol, curMemRow, absCurRow;
    bool pastEnd, screenChanged;
    int leftCol;
    // The defaulted operator compares member by member, so a member added here takes part without
    // further code. Snap still has to fill it.
    bool operator==(const State&) const = default;
};

State Snap(Mem& x)
{
    mv::DisplayMemory& m = x.m();
    auto raw = mv::RawMemory(m);
    // The values follow the declaration order of State. The two empty braces stand for textLen and
    // rowChanged, which the loops below fill; a new member needs its value at the matching place.
    State s{raw.TextBuf1, raw.CntlBuf, raw.FormBuf, raw.ShiftBuf, {}, {},
            m.FirstRow(), m.LastRow(), m.TopRow(), m.CurRow(), m.CurCol(), m.CurMemRow(), m.AbsCurRow(),
            m.CursorPastEnd(), m.ScreenChanged(), x.a().render.LeftCol()};
    for (int r = -1; r <= m.MaxRow(); ++r) s.textLen.push_back(raw.TextBufLen[r]);
    for (int l = -3; l < 30; ++l) s.rowChanged.push_back(m.RowChanged()[l]);
    return s;
}

struct Case {
    const char* name;
    // This runs twice per case, on two separate applications, so it must give the same state each
    // time and keep nothing between calls.
    std::function<void(Mem&)> setup;
    std::string text;
    bool direct;  // the direct write takes it
};

} // namespace

TEST(OverwriteText, SameResultAsTheInsertionRoutineOrRefused)
{
    // The limits come from the column after the text. With the right margin at 20 and the cursor
    // at 15, five characters end at column 19 and are taken, while a sixth would fill column 20
    // and wrap. With strap C set, five characters from column 75 would fill column 79 and are
    // refused, while ten from column 50 end at 59 and are taken, although the margin is 40.
    const std::vector<Case> cases = {
        {"empty row, cursor at 0", [](Mem&) {}, "abc", true},
        {"cursor past the row's end pads with blanks",
         [](Mem& x) { x.fill(3, 1); mv::RawMemory(x.m()).CurCol = 12; }, "xyz", true},
        {"overwrite inside a longer row, enhancements kept",
         [](Mem& x) {
             x.setRow(0, "ABCDEFGHIJKLMNOP");
             mv::RawMemory(x.m()).CntlBuf[0] = std::string("\x04 \x04" "B\x00", 5);
             mv::RawMemory(x.m()).CurCol = 2;
         },
         "1234", true},
        {"pending cursor row past the newest row appends rows",
         [](Mem& x) { x.fill(3, 1); x.m().SetCurRow(9); x.m().SetNewCurRow(); x.m().SetCurCol(4); }, "pend", true},
        {"pending row inside memory", [](Mem& x) { x.fill(10, 1); x.m().SetCurRow(6); x.m().SetNewCurRow(); }, "in", true},
        {"one short of the right margin", [](Mem& x) { x.m().SetMargins(x.m().LeftMargin(), 20); mv::RawMemory(x.m()).CurCol = 15; }, "12345", true},
        {"reaching the right margin wraps: refused",
         [](Mem& x) { x.m().SetMargins(x.m().LeftMargin(), 20); mv::RawMemory(x.m()).CurCol = 15; }, "123456", false},
        {"strap C past the right margin runs to the line's end",
         [](Mem& x) { x.a().host.SetStrap('C', true); x.m().SetMargins(x.m().LeftMargin(), 40); mv::RawMemory(x.m()).CurCol = 50; }, "abcdefghij", true},
        {"strap C: the last column is the insertion routine's",
         [](Mem& x) { x.a().host.SetStrap('C', true); mv::RawMemory(x.m()).CurCol = 75; }, "abcde", false},
        {"cursor column beyond the line is held at its end: refused",
         [](Mem& x) { mv::RawMemory(x.m()).CurCol = 100; }, "a", false},
        {"cursor left of the scroll position scrolls back",
         [](Mem& x) { x.a().render.SetLeftCol(30); mv::RawMemory(x.m()).CurCol = 5; }, "abc", true},
        {"repaint marks are lowered, never raised",
         [](Mem& x) {
             x.fill(2, 0);
             mv::RawMemory(x.m()).RowChanged[0] = 50;
             mv::RawMemory(x.m()).RowChanged[1] = 3;
             mv::RawMemory(x.m()).CurCol = 10;
         },
         "mark", true},
        {"insert mode: refused", [](Mem& x) { x.a().keyboard.SetInsertMode(true); }, "abc", false},
        {"format mode: refused", [](Mem& x) { mv::RawFunctionKeys(x.a().fkeys).FormatMode = true; }, "abc", false},
        {"armed extended character: refused", [](Mem& x) { mv::RawKeyboard(x.a().keyboard).ExtendCharState = 1; },
         "abc", false},
        {"text already waiting: refused", [](Mem& x) { mv::RawMemory(x.m()).WaitingText = "w"; }, "abc", false},
        {"record mode: refused", [](Mem& x) { mv::RawOutput(x.a().output).RecordModeState = 1; }, "abc", false},
        {"nothing to write: refused", [](Mem&) {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mem viaRoutine, direct;
        c.setup(viaRoutine);
        c.setup(direct);
        // Taken after the setup, because the setup itself changes memory; a refusal is measured
        // against this state.
        const State before = Snap(direct);
        const bool took = direct.m().OverwriteText(c.text);
        // A wrong answer ends the whole test here, so the cases after it do not run.
        ASSERT_EQ(took, c.direct);
        if (!took) {
            // A refused text must leave no trace, not even a resolved cursor row or a lowered
            // repaint mark, so that the insertion routine can still start from the same state.
            EXPECT_TRUE(Snap(direct) == before);
            continue;
        }
        viaRoutine.put(c.text);
        EXPECT_TRUE(Snap(direct) == Snap(viaRoutine));
        // The loaded row length is not part of State, so it needs its own check.
        EXPECT_EQ(direct.m().LoadedRowLength(), viaRoutine.m().LoadedRowLength());
        // The insertion routine carries on from either state alike.
        viaRoutine.put("+more\r\nnext");
        // Both sides get the same follow-up with a wrap-free line end and a new row. State that
        // Snap does not record would show here if it changed how the next text is placed.
        direct.put("+more\r\nnext");
        EXPECT_TRUE(Snap(direct) == Snap(viaRoutine));
        EXPECT_EQ(direct.row(direct.m().CurMemRow()), viaRoutine.row(viaRoutine.m().CurMemRow()));
    }
}
