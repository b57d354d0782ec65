// Copy slices of display memory to the clipboard, and cut them out of it.

#include "EditFixture.h"
#include "display/DisplayMemoryTestAccess.h"

#include "display/DisplayMemoryRuns.h"
#include "keyboard/FunctionKeysTestAccess.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using edittest::EditTerm;

// Both corners of a selection count from 0 and are included: columns 2 to 5 of "ABCDEFGH" are
// "CDEF". Column -1 stands for the row's start and 1001 for its end; a stream that ends at 1001
// takes that row's break as well. With block 1 the same four numbers span a rectangle, and each
// row's slice is followed by a break, the last one too.
struct CopyCase {
    const char* name;
    int sr, sc, er, ec, block;
    const char* text;
};

// Each case's selection over the rows, copied: the clipboard has its text,
// and the selection stays.
template <std::size_t N>
void CopyEach(const std::vector<std::string>& rows, const CopyCase (&cases)[N])
{
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new terminal for each case keeps the clipboard and selection of one case from passing
        // for the result of the next.
        EditTerm t;
        t.rows(rows);
        t.select(c.sr, c.sc, c.er, c.ec, c.block);
        t.ed().CopySelection_Click();
        EXPECT_EQ(t.port().clipboard, c.text);
        EXPECT_TRUE(t.ed().SelectActive());
        EXPECT_TRUE(t.ed().PasteSelectionEnabled());
    }
}

TEST(Copy, Slices)
{
    // Rows: 0 "ABCDEFGH", 1 "row b", 2 "third row", 3 "xy" (short), 4 "0123456789".
    const CopyCase cases[] = {
        {"one row, columns 2 to 5", 0, 2, 0, 5, 0, "CDEF"},
        {"one row to its end takes the row break", 0, 2, 0, 1001, 0, "CDEFGH\r\n"},
        {"from the row start", 0, -1, 0, 3, 0, "ABCD"},
        {"stream over rows without the final break", 0, 3, 2, 1, 0, "DEFGH\r\nrow b\r\nth"},
        {"stream over rows with the final break", 1, -1, 2, 1001, 0, "row b\r\nthird row\r\n"},
        {"rectangle over short rows", 2, 2, 4, 4, 1, "ird\r\n\r\n234\r\n"},
        {"rectangle from the top right corner", 2, 4, 4, 2, 1, "ird\r\n\r\n234\r\n"},
        {"rectangle to the row ends", 3, 1, 4, 1001, 1, "y\r\n123456789\r\n"},
    };
    // Row 3 ends before column 2, so a rectangle over columns 2 to 4 takes no text from it but
    // still leaves its break between "ird" and "234".
    CopyEach({"ABCDEFGH", "row b", "third row", "xy", "0123456789"}, cases);
}

TEST(Copy, SelectAllCopiesEveryRowWithItsBreak)
{
    EditTerm t;
    t.rows({"one", "", "three"});
    t.ed().SelectAll_Click();
    t.ed().CopySelection_Click();
    EXPECT_EQ(t.port().clipboard, "one\r\n\r\nthree\r\n");
}

// A rectangle's row ends (column 1001) on an empty row take nothing of it,
// and a rectangle left from an earlier Ctrl press is what Select All copies.
TEST(Copy, RectangleOverAnEmptyRow)
{
    // As a corner, 1001 means the last column of each row in turn. In the last case that is column
    // 2 of "one", so the slice between it and column 3 is "e"; in "three" it is column 4, and
    // columns 3 to 4 give "ee".
    const CopyCase cases[] = {
        {"whole rows", 0, -1, 2, 1001, 1, "one\r\n\r\nthree\r\n"},
        {"the last column of each row", 0, 1001, 2, 1001, 1, "e\r\n\r\ne\r\n"},
        {"from a column to the row ends", 0, 1, 2, 1001, 1, "ne\r\n\r\nhree\r\n"},
        {"from the row ends back to a column", 0, 1001, 2, 3, 1, "e\r\n\r\nee\r\n"},
    };
    CopyEach({"one", "", "three"}, cases);
    EditTerm t;
    t.rows({"one", "", "three"});
    // If these columns outlived Select All, the copy would be "ne", an empty row and "hr" instead
    // of the whole rows.
    t.select(0, 1, 2, 2, 1);
    t.ed().SelectAll_Click();
    t.ed().CopySelection_Click();
    EXPECT_EQ(t.port().clipboard, "one\r\n\r\nthree\r\n");
}

TEST(Copy, AcrossTheRingWrap)
{
    // The ring has 10 rows, so the five texts lie in rows 7, 8, 9, 0 and 1. The selection starts
    // at row 8 and ends at row 0: a start number above the end number is valid here, and the copy
    // has to follow ring order.
    EditTerm t(10);
    t.rows({"r7", "r8", "r9", "r0", "r1"}, 7);
    t.select(8, 1, 0, 0);
    t.ed().CopySelection_Click();
    EXPECT_EQ(t.port().clipboard, "8\r\nr9\r\nr");
}

TEST(Copy, FifteenThousandRowsInOrder)
{
    EditTerm t(15000);
    std::vector<std::string> texts;
    std::string expected;
    for (int k = 0; k < 15000; ++k) {
        texts.push_back("line " + std::to_string(k));
        expected += texts.back() + "\r\n";
    }
    // A full ring that has wrapped: the oldest row is 6000.
    t.rows(texts, 6000);
    // 15000 rows from 6000 on fill 6000 to 14999 and then 0 to 5999, so the newest row lies just
    // before the oldest.
    ASSERT_EQ(t.mem().LastRow(), 5999);
    t.ed().SelectAll_Click();
    t.ed().CopySelection_Click();
    EXPECT_EQ(t.port().clipboard.size(), expected.size());
    // Compared as a bool, a mismatch does not print both texts of 15000 lines; the size check
    // above gives a first hint.
    EXPECT_TRUE(t.port().clipboard == expected);
}

TEST(Copy, MaskedRunsGoOutAsShown)
{
    EditTerm t;
    t.rows({"pw secret  end"});
    // Columns 0-2 normal, from 3 on security-masked.
    std::string runs;
    // Each run is an attribute and a length, and the closing length 0 carries the run on to the
    // row's end. "secret" fills columns 3 to 8, hence the six asterisks expected below.
    ASSERT_TRUE(mv::runs::Encode({{'@', 3}, {'S', 0}}, runs));
    mv::RawMemory(t.mem()).CntlBuf[0] = runs;
    t.select(0, -1, 0, 1001);
    t.ed().CopySelection_Click();
    EXPECT_EQ(t.port().clipboard.find("secret"), std::string::npos) << t.port().clipboard;
    EXPECT_EQ(t.port().clipboard.substr(0, 3), "pw ");
    EXPECT_EQ(t.port().clipboard.substr(3, 6), "******");
}

TEST(Copy, WithoutSelectionLeavesTheClipboard)
{
    EditTerm t;
    t.rows({"text"});
    // The text set beforehand shows whether a copy with nothing selected overwrites the clipboard,
    // even with an empty string.
    t.port().SetClipboardText("kept");
    t.ed().InitSelect();
    t.ed().CopySelection_Click();
    EXPECT_EQ(t.port().clipboard, "kept");
}

TEST(Copy, FormatModeTakesTheFieldsInside)
{
    EditTerm t;
    t.rows({"Name: [abc]  Id: [1234]"});
    // Fields at columns 7-9 and 18-21, the rest protected.
    std::string runs;
    ASSERT_TRUE(mv::runs::Encode({{']', 7}, {'[', 3}, {']', 8}, {'[', 4}, {']', 0}}, runs));
    mv::RawMemory(t.mem()).FormBuf[0] = runs;
    mv::RawFunctionKeys(t.app().fkeys).FormatMode = true;
    // Columns 8 to 19 start inside the first field and end inside the second: "bc" and "12" are
    // taken, the protected text between them is not.
    t.select(0, 8, 0, 19);
    t.ed().CopySelection_Click();
    EXPECT_EQ(t.port().clipboard, "bc12");
    // Even a selection to 1001 adds no row break here, unlike the copies outside format mode.
    t.select(0, -1, 0, 1001);
    t.ed().CopySelection_Click();
    EXPECT_EQ(t.port().clipboard, "abc1234");
}

// The cursor is expected where the cut began, with cursorRow as a row of display memory, not a
// window line.
struct CutCase {
    const char* name;
    std::vector<std::string> before;
    int sr, sc, er, ec, block;
    std::vector<std::string> after;
    int cursorRow, cursorCol;
};

TEST(Cut, RemovesTheSelection)
{
    // A stream cut joins what is left of its first and last rows: "AAAA" before column 4 and
    // "CCCC" after column 1 become one row. A rectangle shortens each row in place, and rows go
    // away only when it covers them whole.
    const CutCase cases[] = {
        {"within a row", {"ABCDEFGH", "next"}, 0, 2, 0, 5, 0, {"ABGH", "next"}, 0, 2},
        {"across rows joins head and tail", {"AAAAAAAA", "BBBB", "CCCCCC", "DD"}, 0, 4, 2, 1, 0, {"AAAACCCC", "DD"}, 0, 4},
        {"a whole row", {"one", "two", "three"}, 1, 0, 1, 1001, 0, {"one", "three"}, 1, 0},
        {"from the row start over rows keeps the rest of the last row", {"one", "two", "three", "four"}, 0, -1, 2, 1, 0,
         {"ree", "four"}, 0, 0},
        {"rectangle", {"0123456789", "abcdefghij", "ABCDEFGHIJ", "keep"}, 0, 3, 2, 6, 1, {"012789", "abchij", "ABCHIJ", "keep"}, 0, 3},
        {"rectangle of whole rows", {"a", "b", "c", "d"}, 1, -1, 2, 1001, 1, {"a", "d"}, 1, 0},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditTerm t;
        t.rows(c.before);
        t.select(c.sr, c.sc, c.er, c.ec, c.block);
        // Taken before the cut, because the cut ends the selection.
        const std::string copied = t.ed().SelectionText();
        t.ed().CutSelection_Click();
        EXPECT_EQ(t.port().clipboard, copied);
        // Empty rows at the end are dropped only while there are more rows than expected, so a
        // missing row or a surplus row with text still fails the comparison.
        std::vector<std::string> now;
        for (int r = t.mem().FirstRow(); r <= t.mem().LastRow(); ++r) now.push_back(t.row(r));
        while (!now.empty() && now.back().empty() && now.size() > c.after.size()) now.pop_back();
        EXPECT_EQ(now, c.after);
        EXPECT_EQ(t.mem().CurMemRow(), c.cursorRow);
        EXPECT_EQ(t.mem().CurCol(), c.cursorCol);
        EXPECT_FALSE(t.ed().SelectActive());
        EXPECT_FALSE(t.ed().CutInProgress());
    }
}

TEST(Cut, TheJoinedTailNeverSpillsIntoTheNextRow)
{
    EditTerm t;
    t.rows({std::string(70, 'a'), "b", std::string(3, 'c') + std::string(30, 'T'), "after"});
    // The cut leaves 60 characters of row 0 and the 30 T's of row 2. Of these 90, 80 fit the line
    // width, so 20 T's stay in row 0 and 10 go to row 1, which puts "after" in row 2.
    t.select(0, 60, 2, 2);
    t.ed().CutSelection_Click();
    // The joined row wraps onto a row of its own; the next row is untouched.
    EXPECT_EQ(t.row(0), std::string(60, 'a') + std::string(20, 'T'));
    EXPECT_EQ(t.row(1), std::string(10, 'T'));
    EXPECT_EQ(t.row(2), "after");
}

TEST(Cut, WithoutSelectionDoesNothing)
{
    EditTerm t;
    t.rows({"text"});
    // This enters through ClipCut, where the cuts above call CutSelection_Click.
    t.ed().ClipCut();
    EXPECT_EQ(t.row(0), "text");
}

} // namespace
