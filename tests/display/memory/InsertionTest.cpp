// Text insertion at the cursor: overwrite and insert, margins, wrap with
// strap C clear and set, the control characters and format-mode fields.
#include "MemoryFixture.h"
#include "host/HostStreamTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "keyboard/KeyboardTestAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using dmtest::Bytes;
using dmtest::Mem;

namespace {

// One table row. The setup runs on a fresh Mem, the input goes through put, and then text and
// cursor are compared. The rows list also fixes the expected LastRow as its size minus one, so a
// trailing empty row has to be listed as "" and the list may not be empty.
struct Case {
    const char* name;
    std::function<void(Mem&)> setup;
    std::string input;
    std::vector<std::string> rows;  // expected text of rows 0, 1, ...
    int curMemRow;
    int curCol;
};

// n must not be negative, because the cast would turn it into a huge length.
std::string Pad(int n, const std::string& tail) { return std::string(static_cast<size_t>(n), ' ') + tail; }

} // namespace

TEST(Insertion, CasesTable)
{
    // Some setups capture this string by reference, so it has to outlive the table that holds
    // them.
    const std::string ten = "ABCDEFGHIJ";
    // Columns count from 0 and the right margin starts at 79. From column 78, "ABC" puts A at 78
    // and B at 79. With strap C clear, C goes to row 1 and the cursor ends at column 1. With strap
    // C set, C replaces B and the cursor stays at 79. In the tab case B lands on the stop at
    // column 8, so the cursor ends at 9.
    const std::vector<Case> cases = {
        {"wrap with strap C clear", [](Mem& x) { mv::RawMemory(x.m()).CurCol = 78; }, "ABC", {Pad(78, "AB"), "C"}, 1, 1},
        {"strap C set: each character past the last column replaces the one there",
         [](Mem& x) { x.a().host.SetStrap('C', true); mv::RawMemory(x.m()).CurCol = 78; }, "ABC", {Pad(78, "AC")}, 0, 79},
        {"text that fills the margin moves to the next row", [](Mem&) {}, std::string(80, 'x'),
         {std::string(80, 'x'), ""}, 1, 0},
        {"wrap onto a new row starts at the left margin",
         [](Mem& x) { x.m().SetMargins(5, x.m().RightMargin()); mv::RawMemory(x.m()).CurCol = 78; }, "ABC", {Pad(78, "AB"), Pad(5, "C")}, 1, 6},
        {"right margin wraps before the line end", [](Mem& x) { x.m().SetMargins(x.m().LeftMargin(), 9); mv::RawMemory(x.m()).CurCol = 8; }, "ABC",
         {Pad(8, "AB"), "C"}, 1, 1},
        {"insert within the margins keeps columns right of the margin",
         [&](Mem& x) { x.setRow(0, ten); x.m().SetMargins(x.m().LeftMargin(), 5); mv::RawMemory(x.m()).CurCol = 1; x.a().keyboard.SetInsertMode(true); },
         "xy", {"AxyBCDGHIJ"}, 0, 3},
        {"insert with strap C moves the rest of the row",
         [&](Mem& x) { x.setRow(0, ten); x.a().host.SetStrap('C', true); mv::RawMemory(x.m()).CurCol = 1; x.a().keyboard.SetInsertMode(true); },
         "xy", {"AxyBCDEFGHIJ"}, 0, 3},
        {"insert right of the margin moves the rest of the row",
         [&](Mem& x) { x.setRow(0, ten); x.m().SetMargins(x.m().LeftMargin(), 3); mv::RawMemory(x.m()).CurCol = 5; x.a().keyboard.SetInsertMode(true); },
         "xy", {"ABCDExyFGHIJ"}, 0, 7},
        {"overwrite keeps the characters after the span", [&](Mem& x) { x.setRow(0, ten); mv::RawMemory(x.m()).CurCol = 2; }, "xyz",
         {"ABxyzFGHIJ"}, 0, 5},
        {"overwrite pads a short row up to the cursor", [](Mem& x) { x.setRow(0, "AB"); mv::RawMemory(x.m()).CurCol = 5; }, "C",
         {"AB   C"}, 0, 6},
        {"BS in local mode", [](Mem&) {}, "A\bB", {"B"}, 0, 1},
        {"BS in local mode stops at column 0", [](Mem&) {}, "\b\bA", {"A"}, 0, 1},
        {"BS in remote mode stops at the start-of-input column",
         [](Mem& x) { x.a().comm.SetRemoteMode(true); x.setRow(0, "Prompt>   "); mv::RawMemory(x.m()).TextBufLen[0] = 10; mv::RawMemory(x.m()).CurCol = 10; },
         "\b", {"Prompt>   "}, 0, 10},
        {"BS in remote mode never goes below column 0", [](Mem& x) { x.a().comm.SetRemoteMode(true); }, "\bA", {"A"}, 0, 1},
        {"CR LF", [](Mem&) {}, "AB\r\nC", {"AB", "C"}, 1, 1},
        {"CR returns to the left margin", [](Mem& x) { x.m().SetMargins(3, x.m().RightMargin()); }, "AB\rC", {"AB C"}, 0, 4},
        {"display functions show CR but never LF", [](Mem& x) { mv::RawFunctionKeys(x.a().fkeys).DisplayFunctions = true; }, "AB\r\nC",
         {"AB\r", "C"}, 1, 1},
        {"display functions show BS without moving back", [](Mem& x) { mv::RawFunctionKeys(x.a().fkeys).DisplayFunctions = true; }, "A\bB",
         {"A\bB"}, 0, 3},
        {"TAB to the next tab stop", [](Mem& x) { x.a().edit.SetHostTabStop(8, true); }, "A\tB", {Pad(8, "B").replace(0, 1, "A")}, 0, 9},
        {"TAB with no stop before the margin goes to the next row", [](Mem&) {}, "A\tB", {"A", "B"}, 1, 1},
        {"LF in the user-keys menu only moves the menu row", [](Mem& x) { x.a().fkeys.SetUserKeysMenu(true); }, "A\nB",
         {"AB"}, 0, 2},
    };
    for (const Case& c : cases) {
        // A new application for each case keeps straps, margins and insert mode from leaking into
        // the next one.
        Mem x;
        c.setup(x);
        x.put(c.input);
        for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(x.row(static_cast<int>(r)), c.rows[r]) << c.name << ", row " << r;
        EXPECT_EQ(x.m().CurMemRow(), c.curMemRow) << c.name;
        EXPECT_EQ(x.m().CurCol(), c.curCol) << c.name;
        EXPECT_EQ(x.m().LastRow(), c.rows.size() - 1) << c.name;
        // No input may be left over: text still waiting here would mean the routine stopped before
        // the end.
        EXPECT_TRUE(!x.m().TextWaiting()) << c.name;
    }
}

TEST(Insertion, EndStepsAndInsertModeRestore)
{
    Mem x;
    x.a().keyboard.SetInsertMode(true);
    // With state 2 set beforehand, one insertion takes the state down to 1 and resets the code to
    // -1, while insert mode stays on.
    mv::RawKeyboard(x.a().keyboard).ExtendCharState = 2;
    mv::RawKeyboard(x.a().keyboard).ExtendCharCode = 65;
    x.put("A");
    EXPECT_TRUE(x.a().keyboard.InsertMode());
    EXPECT_EQ(x.a().keyboard.ExtendCharState(), 1);
    EXPECT_EQ(x.a().keyboard.ExtendCharCode(), -1);
    EXPECT_EQ(x.row(0), "A");
    EXPECT_EQ(x.m().CurCol(), 1);
    EXPECT_TRUE(x.m().ScreenChanged());
    EXPECT_EQ(x.m().RowChanged()[0], 0);
    // Armed entry: the pending character is shown in place, in overwrite mode.
    x.setRow(0, "AZZ");
    // State is now 1 and the cursor is at column 1. B replaces the first Z, where insert mode
    // would have given "ABZZ", and the cursor does not advance.
    x.put("B");
    EXPECT_EQ(x.row(0), "ABZ");
    EXPECT_EQ(x.m().CurCol(), 1);
    EXPECT_TRUE(x.a().keyboard.InsertMode());

    // The cursor left of the displayed columns brings them back.
    Mem y;
    y.a().render.SetLeftCol(20);
    // The CR puts the cursor at column 0, left of the first displayed column 20, so the view has
    // to scroll back to 0. The change shows in entry -1 of RowChanged, which lies before the
    // entries for the screen lines.
    y.put("AB\r");
    EXPECT_EQ(y.a().render.LeftCol(), 0);
    EXPECT_EQ(y.m().RowChanged()[-1], -1);
}

TEST(Insertion, LongRunWithOnlyTrailingCR)
{
    // A thousand rows leave room for the 401 this text needs, so the ring does not wrap and row
    // numbers can be checked directly.
    Mem x(1000);
    // 32001 is 400 * 80 + 1: rows 0 to 399 fill up and one A is left on row 400. The CR then
    // returns to column 0 without advancing the row.
    x.put(std::string(32001, 'A') + "\r");
    EXPECT_EQ(x.m().LastRow(), 400);
    EXPECT_EQ(x.m().CurMemRow(), 400);
    EXPECT_EQ(x.row(399), std::string(80, 'A'));
    EXPECT_EQ(x.row(400), "A");
    EXPECT_EQ(x.m().CurCol(), 0);
    EXPECT_EQ(x.m().CurRow(), 23);
    EXPECT_EQ(x.m().TopRow(), 400 - 23);
}

TEST(Insertion, RunsFollowInsertAndCharacterSets)
{
    Mem x;
    x.setRow(0, "abcdefgh");
    // A run string starts with the sum of its closed lengths and the code in force at column 0,
    // followed by pairs of length and next code; the final 0 marks the last run as open. Here 'B'
    // starts at column 2 and '@' at column 2 + 3 = 5.
    mv::RawMemory(x.m()).CntlBuf[0] = Bytes({5, ' ', 2, 'B', 3, '@', 0});
    mv::RawMemory(x.m()).CurCol = 3;
    x.a().keyboard.SetInsertMode(true);
    x.put("XY");
    EXPECT_EQ(x.row(0), "abcXYdefgh");
    // Column 3 lies inside the 'B' run, so the two inserted characters lengthen that run from 3 to
    // 5 and the leading sum from 5 to 7. The '@' run now starts at column 7.
    EXPECT_EQ(x.m().CntlBuf()[0], Bytes({7, ' ', 2, 'B', 5, '@', 0}));

    Mem y;
    mv::RawHost(y.a().host).AltSetLineDrawing = true;
    // The literal is split because a hex escape takes every hex digit that follows it; "\x0eb"
    // would be read as one escape.
    y.put("a\x0e" "b\x0f" "c");
    EXPECT_EQ(y.row(0), "abc");
    EXPECT_EQ(y.m().ShiftBuf()[0], Bytes({2, ' ', 1, 'O', 1, 'I', 0}));
    mv::RawHost(y.a().host).AltSetLineDrawing = false;
    // The CR returns to column 0, so the new set code replaces the blank in the column 0 slot and
    // the runs behind it stay. With AltSetLineDrawing off the code is 'A', where it was 'O'
    // before.
    y.put("\r\x0e");
    EXPECT_EQ(y.m().ShiftBuf()[0], Bytes({2, 'A', 1, 'O', 1, 'I', 0}));
}

// An enhancement stops where the character-set run that holds its column
// ends; a row with no closed set run there, or none at all, takes the plain
// edit to the end of the enhancement run.
TEST(Insertion, EnhancementStopsAtTheEndOfItsCharacterSetRun)
{
    // shift is the character-set run string the row starts with, col the column that gets the
    // enhancement, and cntl the enhancement runs expected afterwards.
    const struct {
        const char* name;
        std::string shift;
        int col;
        std::string cntl;
    } cases[] = {
        {"no character-set runs", "", 2, Bytes({2, ' ', 2, 'B', 0})},
        {"only the open set run", Bytes({0, 'O', 0}), 2, Bytes({2, ' ', 2, 'B', 0})},
        {"the column in the open set run", Bytes({2, ' ', 2, 'O', 0}), 2, Bytes({2, ' ', 2, 'B', 0})},
        {"a closed set run from the column", Bytes({4, ' ', 2, 'O', 2, 'I', 0}), 2, Bytes({4, ' ', 2, 'B', 2, '@', 0})},
        {"a closed set run from column 0", Bytes({3, 'O', 3, 'I', 0}), 0, Bytes({3, 'B', 3, '@', 0})},
    };
    for (const auto& c : cases) {
        Mem x;
        x.setRow(0, "abcdefgh");
        mv::RawMemory(x.m()).ShiftBuf[0] = c.shift;
        mv::RawMemory(x.m()).CurCol = c.col;
        // In the fourth case the set run starting at column 2 is 2 long, so 'B' covers columns 2
        // and 3 and a '@' run is added at column 4. Without a closed set run, 'B' stays open to
        // the end.
        x.m().ModCntlBuf('B', c.col);
        EXPECT_EQ(x.m().CntlBuf()[0], c.cntl) << c.name;
    }
}

TEST(Insertion, FormatModeFields)
{
    // Row 0: protected 0-4, field 5-7, protected 8-19, field 20-24, protected from 25.
    const std::string fields = Bytes({25, ' ', 5, '[', 3, ']', 12, '[', 5, ']', 0});
    {
        Mem x;
        mv::RawFunctionKeys(x.a().fkeys).FormatMode = true;
        mv::RawMemory(x.m()).FormBuf[0] = fields;
        // The cursor starts at column 0 in protected text, so writing begins in the field at
        // column 5. ABC fills columns 5 to 7, DEF continues at column 20 in the next field, and
        // the cursor ends at 23.
        x.put("ABCDEF");
        EXPECT_EQ(x.row(0), Pad(5, "ABC") + Pad(12, "DEF"));
        EXPECT_EQ(x.m().CurCol(), 23);
    }
    {
        // Insert inside a field pushes only the field's characters.
        Mem x;
        mv::RawFunctionKeys(x.a().fkeys).FormatMode = true;
        x.a().keyboard.SetInsertMode(true);
        mv::RawMemory(x.m()).FormBuf[0] = fields;
        x.setRow(0, Pad(5, "abc") + "PROTECTED!!!" + "vwxyz");
        mv::RawMemory(x.m()).CurCol = 20;
        // The field at columns 20 to 24 holds five characters. Inserting "1" at its start pushes
        // the z out at the field's end, and nothing reaches column 25.
        x.put("1");
        EXPECT_EQ(x.row(0), Pad(5, "abc") + "PROTECTED!!!" + "1vwxy");
        EXPECT_EQ(x.m().FormBuf()[0], fields) << "format mode never adjusts the runs";
    }
    {
        // No unprotected field anywhere: the text is dropped, the cursor stays.
        Mem x;
        mv::RawFunctionKeys(x.a().fkeys).FormatMode = true;
        mv::RawMemory(x.m()).CurCol = 7;
        x.put("ABC");
        EXPECT_EQ(x.row(0), "");
        EXPECT_EQ(x.m().CurCol(), 7);
        EXPECT_TRUE(!x.m().TextWaiting());
    }
}

TEST(Insertion, DC1RecordsTheStartOfInputColumn)
{
    Mem x;
    x.a().comm.SetRemoteMode(true);
    // "Login:" is six characters long, so the DC1 that follows it records column 6 as the start of
    // input on this row.
    x.put("Login:" + std::string(1, '\x11'));
    EXPECT_EQ(x.m().TextBufLen()[0], 6);
    EXPECT_TRUE(x.a().host.Replies.DC1Received());
    // "ab" moves the cursor to column 8. Two of the four backspaces bring it back to 6 and the
    // other two have no effect. Backspace does not erase, so "ab" stays in the row.
    x.put("ab\b\b\b\b");
    EXPECT_EQ(x.m().CurCol(), 6);
    EXPECT_EQ(x.row(0), "Login:ab");
}

TEST(Insertion, HostSuppliedColumnsStayInRange)
{
    // Whatever cursor column or margins a caller leaves, nothing is written
    // outside the row's width.
    const std::vector<std::function<void(Mem&)>> setups = {
        [](Mem& x) { mv::RawMemory(x.m()).CurCol = 5000; },
        [](Mem& x) { mv::RawMemory(x.m()).CurCol = -7; },
        [](Mem& x) { x.m().SetMargins(300, 10); },
        [](Mem& x) { x.m().SetMargins(x.m().LeftMargin(), -4); },
        [](Mem& x) { x.m().SetMargins(300, x.m().RightMargin()); x.a().host.SetStrap('C', true); },
    };
    for (size_t i = 0; i < setups.size(); ++i) {
        Mem x(50);
        setups[i](x);
        // The input mixes line ends, a tab, a backspace and a set change with 200 characters in
        // one run, which is more than two full rows, so wrapping is exercised under each bad
        // setup.
        x.put("hello\r\nworld\t\b\x0e" "xyz" + std::string(200, 'q') + "\n");
        // The loop covers the whole ring and not just the cursor row, because wrapping spreads the
        // text over several rows.
        for (int r = 0; r <= x.m().MaxRow(); ++r) EXPECT_LE(x.row(r).size(), 80u) << "case " << i << " row " << r;
        EXPECT_GE(x.m().CurCol(), 0) << "case " << i;
        EXPECT_LT(x.m().CurCol(), 80) << "case " << i;
    }
}

TEST(Insertion, RandomHostTextKeepsMemoryWellFormed)
{
    const char alphabet[] = {'a', 'b', ' ', '\b', '\t', '\n', '\r', '\x0e', '\x0f', '\x11', '\x1b', '\xe9', '\0'};
    // The seeds are fixed so that a failing seed and step can be run again. The distribution's
    // results depend on the standard library, so the same seed may give other steps on another
    // platform.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        // Both bounds are inclusive, so an array index needs its size minus one as the upper
        // bound.
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // With 30 rows and 8 lines the ring wraps many times within 400 steps.
        Mem x(30, 8);
        auto& m = x.m();
        for (int step = 0; step < 400; ++step) {
            switch (pick(0, 9)) {
            case 0: x.a().keyboard.SetInsertMode(!x.a().keyboard.InsertMode()); break;
            case 1: x.a().host.SetStrap('C', !x.a().host.StrapC()); break;
            case 2: mv::RawFunctionKeys(x.a().fkeys).FormatMode = pick(0, 3) == 0; break;
            // The right margin is drawn from the left margin just stored up to 79, so the pair
            // ends in order even if the new left margin lies beyond the old right one.
            case 3: m.SetMargins(pick(0, 20), m.RightMargin()); m.SetMargins(m.LeftMargin(), pick(m.LeftMargin(), 79)); break;
            case 4: {
                // Case 6 can leave a cursor row that is still pending. Resolving it first makes
                // CurMemRow the row the cursor is on, so the run edit applies to a row in memory.
                m.ResolvePendingCurRow();
                const char codes[] = {'@', 'B', 'D', 'H'};
                m.ModCntlBuf(std::string(1, codes[pick(0, 3)]), m.CurCol());
                break;
            }
            case 5: {
                m.ResolvePendingCurRow();
                const char marks[] = {'[', ']', '{'};
                m.UpdateFormBuf(std::string(1, marks[pick(0, 2)]));
                break;
            }
            case 6:
                mv::RawMemory(m).CurRow = pick(0, 7);
                mv::RawMemory(m).CurCol = pick(0, 79);
                // SetNewCurRow works from TopRow and CurRow, so it has to follow the change to
                // CurRow. Its result says whether the new row lies past the newest one.
                mv::RawMemory(m).CursorPastEnd = m.SetNewCurRow();
                break;
            // Values 7 to 9 arrive here, so about three steps in ten insert text.
            default: {
                std::string text;
                const int n = pick(1, 120);
                for (int i = 0; i < n; ++i) text.push_back(alphabet[pick(0, sizeof alphabet - 1)]);
                x.put(text);
                break;
            }
            }
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            // ASSERT ends the test at the first broken step, since later steps would only build on
            // a damaged state. The rows are checked before anything else uses them.
            ASSERT_TRUE(m.ValidRow(m.FirstRow()) && m.ValidRow(m.LastRow()) && m.ValidRow(m.TopRow()) && m.ValidRow(m.CurMemRow())) << where;
            ASSERT_GE(m.CurCol(), 0) << where;
            ASSERT_LT(m.CurCol(), 80) << where;
            for (int r = 0; r <= m.MaxRow(); ++r) {
                const size_t i = static_cast<size_t>(r);
                ASSERT_LE(m.TextBuf1()[i].size(), 80u) << where << " row " << r;
                ASSERT_TRUE(mv::runs::WellFormed(m.CntlBuf()[i])) << where << " row " << r;
                ASSERT_TRUE(mv::runs::WellFormed(m.ShiftBuf()[i])) << where << " row " << r;
                ASSERT_TRUE(mv::runs::WellFormed(m.FormBuf()[i])) << where << " row " << r;
            }
        }
    }
}
