// Find, Find Again and Replace over display memory.

#include "EditFixture.h"
#include "display/DisplayMemoryTestAccess.h"

#include <gtest/gtest.h>

namespace {

using edittest::EditTerm;

// Searches a terminal's display memory for text and replaces what was found, reading the outcome
// from the selection, the cursor and the message list. Answer puts a callback in findDialog that
// returns the text, the replacement and the mode, so DefineFind_Click gets its input without a
// real dialog. Tests that don't need the dialog write FindWhatText through RawEdit and call
// FindFirstString. Replace works on the current selection, so a find or the fixture's select has
// to come first.
void Answer(EditTerm& t, const std::string& what, const std::string& replace = "", int mode = 1)
{
    t.port().findDialog = [what, replace, mode](const std::string&) {
        return std::optional<mv::FindAnswer>(mv::FindAnswer{what, replace, mode});
    };
}

TEST(Find, WalkWrapsAndHonoursTheCaseMode)
{
    const struct {
        const char* name;
        const char* what;
        int mode;
        // Mode 1 ignores case, mode 0 compares it. With "gamma" and mode 1 the hits run 1:5, 2:0,
        // 3:2 and then, after the last row, 1:5 again.
        std::vector<std::string> hits;  // row:col after each search
    } cases[] = {
        {"any case, on through the rows and round", "gamma", 1, {"1:5", "2:0", "3:2", "1:5"}},
        {"matching case", "Gamma", 0, {"2:0", "2:0"}},
        {"lower case finds capitals with any case", "GAMMA", 1, {"1:5", "2:0"}},
        {"the only occurrence is found again", "ray", 0, {"2:6", "2:6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditTerm t;
        t.rows({"alpha", "beta gamma", "Gamma ray", "a gamma"});
        Answer(t, c.what, "", c.mode);
        for (std::size_t k = 0; k < c.hits.size(); ++k) {
            if (k == 0) t.ed().DefineFind_Click();
            else t.ed().FindStringMenu_Click();
            const std::string at = std::to_string(t.ed().SelectStartRow()) + ":" + std::to_string(t.ed().SelectStartCol());
            EXPECT_EQ(at, c.hits[k]) << "search " << k;
            // The end column is inclusive, hence the + 1: "gamma" at column 5 ends at 9.
            EXPECT_EQ(t.ed().SelectEndCol() - t.ed().SelectStartCol() + 1, static_cast<int>(std::string(c.what).size()));
            EXPECT_EQ(t.mem().CurCol(), t.ed().SelectStartCol());
            EXPECT_FALSE(t.ed().SelectHighlight());
        }
        // Wrapping round, even back to the same single occurrence, gives no message.
        EXPECT_TRUE(t.app().platform.messages.empty());
    }
}

TEST(Find, AMatchSplitOverRowsOrAbsentIsNotFound)
{
    EditTerm t;
    t.rows({"abc", "def"});
    mv::RawEdit(t.ed()).FindWhatText = "cd";
    mv::RawMemory(t.mem()).CurCol = 1;
    // True means here that a search was made, not that it matched; the empty text below returns
    // false.
    EXPECT_TRUE(t.ed().FindFirstString());
    EXPECT_FALSE(t.ed().SelectActive());
    EXPECT_EQ(t.mem().CurCol(), 1);
    ASSERT_EQ(t.app().platform.messages.size(), 1u);
    EXPECT_NE(t.app().platform.messages[0].find("String not found."), std::string::npos);
    // An empty text searches nothing and says nothing.
    mv::RawEdit(t.ed()).FindWhatText.clear();
    EXPECT_FALSE(t.ed().FindFirstString());
    EXPECT_EQ(t.app().platform.messages.size(), 1u);
}

TEST(Find, PrefillTakesAOneRowSelection)
{
    const struct {
        // Both end columns are inclusive, so 3 to 7 gives five characters. The ends -1 and 1001
        // lie outside the row's ten characters and are cut to its text.
        int sr, sc, er, ec;
        const char* prefill;
    } cases[] = {
        {0, 3, 0, 7, "defgh"},
        {0, 0, 0, 0, "a"},       // end column 0 takes one character
        {0, -1, 0, 1001, "abcdefghij"},
        {0, 3, 1, 2, ""},        // over two rows: empty
    };
    for (const auto& c : cases) {
        EditTerm t;
        t.rows({"abcdefghij", "second"});
        // A text from an earlier search, to show that the prefill goes to the dialog alone and
        // that a cancel keeps the stored text.
        mv::RawEdit(t.ed()).FindWhatText = "old";
        t.select(c.sr, c.sc, c.er, c.ec);
        t.ed().DefineFind_Click();  // cancelled by the recording dialog
        EXPECT_EQ(t.port().lastFindPrefill, c.prefill);
        EXPECT_TRUE(t.app().settings.DialogCancelled());
        EXPECT_EQ(t.ed().FindWhatText(), "old");
    }
}

TEST(Find, WindowPlacement)
{
    const struct {
        int matchRow;
        // curRow counts from the top of the window, so top + curRow is the matching row: 6 + 14 =
        // 20.
        int top, curRow;
    } cases[] = {
        {20, 6, 14},  // 20 rows below the top: onto the 15th line
        {10, 0, 10},  // within the window: it stays
        {2, 2, 0},    // above the window (reached by wrapping): first line
    };
    for (const auto& c : cases) {
        EditTerm t;
        std::vector<std::string> texts(60, "filler");
        texts[static_cast<std::size_t>(c.matchRow)] = "needle";
        t.rows(texts);
        if (c.matchRow < 5) {
            mv::RawMemory(t.mem()).TopRow = 5;
        }
        mv::RawEdit(t.ed()).FindWhatText = "needle";
        t.ed().FindFirstString();
        EXPECT_EQ(t.mem().TopRow(), c.top) << c.matchRow;
        EXPECT_EQ(t.mem().CurRow(), c.curRow) << c.matchRow;
    }
}

TEST(Find, AboveTheWindowInAWrappedRing)
{
    EditTerm t(40);
    std::vector<std::string> texts(40, "filler");
    texts[3] = "needle";  // memory index 3 = ring row 33
    t.rows(texts, 30);
    // Row 33 is older than row 5 here although its number is higher, so the comparison with the
    // window has to go by memory index: 3 lies above 15.
    mv::RawMemory(t.mem()).TopRow = 5;  // memory index 15
    mv::RawEdit(t.ed()).FindWhatText = "needle";
    t.ed().FindFirstString();
    EXPECT_EQ(t.ed().SelectStartRow(), 33);
    EXPECT_EQ(t.mem().TopRow(), 33);
    EXPECT_EQ(t.mem().CurRow(), 0);
}

TEST(Replace, InsertsTheTextWhereTheSelectionWas)
{
    EditTerm t;
    t.rows({"say hello there"});
    Answer(t, "hello", "bye");
    t.ed().DefineFind_Click();
    ASSERT_TRUE(t.ed().SelectActive());
    EXPECT_FALSE(t.app().keyboard.InsertMode());
    t.ed().ReplaceString_Click();
    EXPECT_EQ(t.row(0), "say bye there");
    EXPECT_FALSE(t.app().keyboard.InsertMode());
    EXPECT_FALSE(t.ed().SelectActive());
    EXPECT_EQ(t.sent(), "");

    // Without a selection, or with an empty replacement: nothing.
    t.ed().ReplaceString_Click();
    // ReplaceWithText still holds "bye", so it is the missing selection that stops this call.
    EXPECT_EQ(t.row(0), "say bye there");
    t.select(0, 0, 0, 2);
    mv::RawEdit(t.ed()).ReplaceWithText.clear();
    t.ed().ReplaceString_Click();
    // An empty replacement is no deletion: the selected "say" stays.
    EXPECT_EQ(t.row(0), "say bye there");
}

TEST(Replace, EscapeSequencesAreInterpreted)
{
    EditTerm t;
    t.rows({"abc"});
    t.select(0, 1, 0, 1);
    // The hex escape ends at &, which is no hex digit. ESC & d B is taken as a sequence, so X and
    // Y alone land in the row in place of b.
    mv::RawEdit(t.ed()).ReplaceWithText = "X\x1b&dBY";
    t.ed().ReplaceString_Click();
    EXPECT_EQ(t.row(0), "aXYc");
}

} // namespace
