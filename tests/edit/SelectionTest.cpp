// Mouse selection in the terminal picture: pixel to cell conversions, the
// release's outcomes, rectangles, auto-scroll and the buttons.

#include "EditFixture.h"
#include "display/DisplayMemoryTestAccess.h"
#include "display/RenderingTestAccess.h"

#include <gtest/gtest.h>

namespace {

using edittest::EditTerm;

// Turns mouse presses, moves and releases at pixel positions into a selection of cells, and checks
// its ends, direction and mode and the cursor. A press fixes one end, moves and heartbeats carry
// the other, and the release puts the two in order or treats the whole as a click. Rows are ring
// rows, so the older end can have the higher number. The ends are written as row:col-row:col with
// both cells included, and columns -1 and 1001 lie before and past a row's text. A ReleaseCase
// gives a press, a release with its fraction of the cell's width, and the result.
struct ReleaseCase {
    const char* name;
    int pressCol, pressLine, shift;
    int releaseCol, releaseLine;
    double releaseFrac;
    const char* ends;  // "none" for a click
    int cursorCol;
};

TEST(MouseSelection, ReleaseOutcomes)
{
    // The cell boundary nearest to the release decides. From 2 to 5, a fraction of 0.25 picks the
    // boundary before cell 5, so the selection ends at 4 and the cursor stands at 5; 0.75 picks
    // the one after it, giving 5 and 6.
    const ReleaseCase cases[] = {
        {"forward, left half of the last cell", 2, 0, 0, 5, 0, 0.25, "0:2-0:4", 5},
        {"forward, right half of the last cell", 2, 0, 0, 5, 0, 0.75, "0:2-0:5", 6},
        {"backward, left half of the first cell", 5, 0, 0, 2, 0, 0.25, "0:2-0:5", 2},
        {"backward, right half of the first cell", 5, 0, 0, 2, 0, 0.75, "0:3-0:5", 3},
        {"no movement is a click at the nearest boundary", 3, 1, 0, 3, 1, 0.75, "none", 4},
        {"over several rows", 4, 0, 0, 1, 2, 0.75, "0:4-2:1", 2},
        {"upwards over several rows", 1, 2, 0, 4, 0, 0.25, "0:4-2:1", 4},
        {"end of one row to the start of the next is a click", 79, 0, 0, 0, 1, 0.0, "none", 0},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditTerm t;
        t.rows({std::string(80, 'a'), std::string(80, 'b'), std::string(80, 'c')});
        // This case presses to the right of the last cell, at column 80, so it uses its own
        // coordinates instead of the table's. The end of row 0 and the start of row 1 are the same
        // place in the text, which leaves nothing between them to select.
        if (std::string(c.name).find("end of one row") != std::string::npos) {
            t.ed().TerminalWindow_MouseDown(1, 0, EditTerm::X(80, 0.5), EditTerm::Y(0));
            t.ed().TerminalWindow_MouseUp(1, 0, EditTerm::X(0, 0.0), EditTerm::Y(1));
        } else {
            t.press(c.pressCol, c.pressLine, c.shift);
            t.release(c.releaseCol, c.releaseLine, c.releaseFrac);
        }
        EXPECT_EQ(t.ends(), c.ends);
        EXPECT_EQ(t.mem().CurCol(), c.cursorCol);
        EXPECT_FALSE(t.ed().SelectMouseDown());
        if (t.ed().SelectActive()) {
            // After the release the start comes before the end, even when the drag went backwards.
            EXPECT_EQ(t.ed().SelectDirection(), 1);
            EXPECT_TRUE(t.ed().CutSelectionEnabled());
            EXPECT_TRUE(t.ed().CopySelectionEnabled());
        } else {
            EXPECT_FALSE(t.ed().CopySelectionEnabled());
        }
    }
}

TEST(MouseSelection, PressBelowTheNewestRowSelectsNothingAndTheCursorGoesThere)
{
    EditTerm t;
    t.rows({"one", "two"});
    t.press(3, 5);
    EXPECT_FALSE(t.ed().SelectActive());
    t.release(3, 5, 0.25);
    EXPECT_FALSE(t.ed().SelectActive());
    EXPECT_EQ(t.mem().CurRow(), 5);
    EXPECT_TRUE(t.mem().CursorPastEnd());
}

TEST(MouseSelection, CtrlGivesARectangleAndCtrlShiftAStream)
{
    // The first number holds the keys: 2 is Ctrl, 3 is Ctrl with Shift. Adding Shift turns the
    // rectangle back into a stream.
    const std::pair<int, int> cases[] = {{2, 1}, {3, 0}, {0, 0}};
    for (auto [shift, block] : cases) {
        EditTerm t;
        t.rows({"abcdefgh", "abcdefgh"});
        t.press(1, 0, shift);
        EXPECT_EQ(t.ed().SelectBlockMode(), block) << "shift " << shift;
    }
}

TEST(MouseSelection, DragFollowsTheMouseBothWays)
{
    EditTerm t;
    t.rows({std::string(40, 'x'), std::string(40, 'y')});
    t.press(10, 0);
    t.moveTo(EditTerm::X(4, 0.75), EditTerm::Y(0));
    // During a drag the start stays at the press and the end follows the mouse, so the end can lie
    // before the start; -1 marks that.
    EXPECT_EQ(t.ed().SelectDirection(), -1);
    EXPECT_EQ(t.ed().SelectEndCol(), 5);  // from the first cell whose middle lies right of the mouse
    t.moveTo(EditTerm::X(20, 0.75), EditTerm::Y(1));
    EXPECT_EQ(t.ed().SelectDirection(), 1);
    EXPECT_EQ(t.ed().SelectEndRow(), 1);
    EXPECT_EQ(t.ed().SelectEndCol(), 20);
    EXPECT_EQ(t.mem().CurRow(), 1);
}

TEST(MouseSelection, MovesCloserThanAHundredthOfASecondAreThinned)
{
    EditTerm t;
    t.rows({std::string(40, 'x')});
    t.press(2, 0);
    t.moveTo(EditTerm::X(10), EditTerm::Y(0));
    // The end is kept before the second move, which comes too soon and must not change it.
    const int end = t.ed().SelectEndCol();
    t.ed().TerminalWindow_MouseMove(1, 0, EditTerm::X(30), EditTerm::Y(0));  // same instant
    EXPECT_EQ(t.ed().SelectEndCol(), end);
}

TEST(MouseSelection, AutoScrollTowardsOlderRowsCrossesTheRingWrapWithoutSkipping)
{
    EditTerm t(20);
    t.app().render.SetScreenRows(5);
    RawRendering(t.app().render).TerminalWindow.Height = 5 * 16 + 16;
    // Rows 15..19 then 0..9 in memory order.
    std::vector<std::string> texts;
    for (int k = 0; k < 15; ++k) texts.push_back("row " + std::to_string(k));
    t.rows(texts, 15);
    mv::RawMemory(t.mem()).TopRow = 2;  // memory index 7
    t.press(3, 2);
    ASSERT_TRUE(t.ed().SelectActive());
    t.moveTo(EditTerm::X(3), -40);  // above the window
    EXPECT_TRUE(t.ed().SelectAutoScroll());
    // The move itself has already scrolled three rows, from memory index 7 to 4, which is ring row
    // 19.
    std::vector<int> tops{t.mem().TopRow()};
    for (int k = 0; k < 4; ++k) {
        t.now += 0.15;
        t.ed().HeartbeatUpkeep();
        tops.push_back(t.mem().TopRow());
    }
    // The heartbeats go on in steps of three: index 4 goes to 1, row 16, and the next step is cut
    // at index 0, row 15, the oldest. There the window stays.
    EXPECT_EQ(tops, (std::vector<int>{19, 16, 15, 15, 15}));
    EXPECT_EQ(t.ed().SelectEndRow(), 15);
    EXPECT_EQ(t.ed().SelectDirection(), -1);
    t.ed().TerminalWindow_MouseUp(1, 0, EditTerm::X(0, 0.0), EditTerm::Y(0));
    EXPECT_FALSE(t.ed().SelectAutoScroll());
    // Row 15 comes first because it is older than row 4, whatever the numbers say. The release at
    // the left edge of column 0 gives column -1.
    EXPECT_EQ(t.ends(), "15:-1-4:3");
}

TEST(MouseSelection, HorizontalAutoScrollStaysWithinTheBarsRange)
{
    EditTerm t;
    t.mem().SetDisplayWidth(132);
    mv::Rendering& r = t.app().render;
    RawRendering(r).TermHScroll.Min = 0;
    RawRendering(r).TermHScroll.Max = 52;
    RawRendering(r).TermHScroll.Enabled = true;
    r.SetLeftCol(50);
    RawRendering(r).TermHScroll.Value = 50;
    t.rows({std::string(132, 'x')});
    t.press(10, 0);
    // The mouse is far to the right, yet the view moves by just two columns, from 50 to the bar's
    // Max of 52, and the bar's value moves with it.
    t.moveTo(EditTerm::X(85), EditTerm::Y(0));
    EXPECT_EQ(r.LeftCol(), 52);
    EXPECT_EQ(r.TermHScroll().Value, 52);
}

TEST(MouseButtons, RightCopiesOrPastesAndMiddleClears)
{
    EditTerm t;
    t.rows({"hello world"});
    t.select(0, 0, 0, 4);
    // With a selection, button 2 copies it and then clears it, so the next press of the same
    // button finds none and pastes.
    t.ed().TerminalWindow_MouseDown(2, 0, 20, 20);
    EXPECT_EQ(t.port().clipboard, "hello");
    EXPECT_FALSE(t.ed().SelectActive());
    t.ed().TerminalWindow_MouseUp(2, 0, 20, 20);

    // Without a selection the right button pastes (locally here).
    mv::RawMemory(t.mem()).CurCol = 11;
    // Column 11 is just past the text, so the copied word is appended.
    t.ed().TerminalWindow_MouseDown(2, 0, 20, 20);
    EXPECT_EQ(t.row(0), "hello worldhello");

    t.select(0, 0, 0, 4);
    t.ed().TerminalWindow_MouseDown(4, 0, 20, 20);
    EXPECT_FALSE(t.ed().SelectActive());
    // The start row reads -2 when there is no selection.
    EXPECT_EQ(t.ed().SelectStartRow(), -2);
}

TEST(SelectAll, CoversMemoryOrNothingWhenEmpty)
{
    EditTerm t;
    // A single row without text counts as empty memory.
    t.rows({""});
    t.ed().SelectAll_Click();
    EXPECT_FALSE(t.ed().SelectActive());
    t.rows({"a", "b", "c"}, 5);
    t.ed().SelectAll_Click();
    // The rows start at ring row 5, and columns -1 and 1001 take in whole rows whatever their
    // length.
    EXPECT_EQ(t.ends(), "5:-1-7:1001");
    EXPECT_EQ(t.port().lastFocus, 0);
}

TEST(DoubleClick, SelectsTheWordAndTheReleaseAfterItChangesNothing)
{
    EditTerm t;
    t.rows({"one twothree four", " lead"});
    // Qt order: press, release, double click, release.
    t.press(6, 0);
    t.release(6, 0, 0.5);
    // The call has no position of its own, so the press and release before it have to point at the
    // word.
    t.ed().TerminalWindow_DblClick();
    EXPECT_EQ(t.ends(), "0:4-0:11");
    t.release(6, 0, 0.5);
    EXPECT_EQ(t.ends(), "0:4-0:11");
    // The cursor stays at the word's first cell; an ordinary release would have moved it to the
    // mouse.
    EXPECT_EQ(t.mem().CurCol(), 4);
    EXPECT_FALSE(t.ed().DblClickHandled());

    t.press(1, 1);
    t.release(1, 1, 0.5);
    t.ed().TerminalWindow_DblClick();
    EXPECT_EQ(t.ends(), "1:1-1:4");

    // Column 0 of this row is a blank, and without a word there is no selection.
    t.press(0, 1);
    t.release(0, 1, 0.5);
    t.ed().TerminalWindow_DblClick();
    EXPECT_EQ(t.ends(), "none");
    EXPECT_TRUE(t.app().platform.openedUrls.empty());
}

} // namespace

namespace {

// The keyboard's delete and insert keys keep a selection on the rows they
// change (the cursor at row:col of the rows below).
TEST(SelectionUpkeep, DeleteAndInsertKeysMoveOrEndTheSelection)
{
    enum Key { DeleteChar, DeleteLine, InsertLine };
    const struct {
        const char* name;
        Key key;
        int row, col;
        int sr, sc, er, ec;
        // Deleting row 1 inside 0:2-2:3 gives 0:2-1:1001: the end moves up a row and takes that
        // row whole, not up to column 3. An inserted row keeps the end's column, so 2:3 becomes
        // 3:3.
        const char* ends;
    } cases[] = {
        {"a deletion before the selection moves both ends left", DeleteChar, 0, 2, 0, 4, 0, 7, "0:3-0:6"},
        {"deleting a one-cell selection ends it", DeleteChar, 0, 5, 0, 5, 0, 5, "none"},
        {"an end at column 0 goes back to the end of the row before", DeleteChar, 1, 0, 0, 3, 1, 0, "0:3-0:1001"},
        {"an end past the row's text becomes the window's last column but one", DeleteChar, 1, 3, 0, 3, 1, 1001, "0:3-1:78"},
        {"a deletion after the end leaves the selection", DeleteChar, 1, 6, 0, 3, 1, 4, "0:3-1:4"},
        {"deleting the row of a one-row selection ends it", DeleteLine, 1, 0, 1, 2, 1, 5, "none"},
        {"deleting a row inside the selection takes a row off its end", DeleteLine, 1, 0, 0, 2, 2, 3, "0:2-1:1001"},
        {"deleting a row outside the selection leaves it", DeleteLine, 2, 0, 0, 2, 1, 3, "0:2-1:3"},
        {"a row inserted inside the selection adds one to its end", InsertLine, 1, 0, 0, 2, 2, 3, "0:2-3:3"},
        {"a row inserted outside the selection leaves it", InsertLine, 0, 0, 1, 0, 2, 2, "1:0-2:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditTerm t;
        t.rows({"abcdefghij", "klmnopqrst", "uvwxyz"});
        t.select(c.sr, c.sc, c.er, c.ec);
        // CurRow and CurMemRow have to name the same row; they get the same number because the
        // window and the rows both start at 0 here.
        mv::RawMemory(t.mem()).CurRow = c.row;
        mv::RawMemory(t.mem()).CurMemRow = c.row;
        mv::RawMemory(t.mem()).CurCol = c.col;
        mv::Keyboard& kb = t.app().keyboard;
        if (c.key == DeleteChar) kb.ExecDeleteKey(0);
        else if (c.key == DeleteLine) kb.ExecDeleteKey(2);
        else kb.ExecInsertKey(2);
        EXPECT_EQ(t.ends(), c.ends);
    }
}

} // namespace
