// Format-mode field procedures over display memory: clearing, cursor
// placement and scrolling a field into view.

#include "host/dialogue/DialogueFixture.h"
#include "display/DisplayMemoryTestAccess.h"
#include "display/RenderingTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"

namespace mvtest {
namespace {

std::string Runs(std::initializer_list<std::pair<char, int>> pairs)
{
    int count = 0;
    std::string s(1, '\0');
    for (auto [code, len] : pairs) {
        s += code;
        s += static_cast<char>(len);
        count += len;
    }
    s[0] = static_cast<char>(count);
    return s;
}

class FieldsTest : public DialogueTest {
protected:
    mv::FunctionKeys& fk() { return app->fkeys; }
    mv::DisplayMemory& mem() { return app->mem; }
    int Row(int n) { return mem().RowAfter(mem().FirstRow(), n); }
    std::string& Text(int n) { return mv::RawMemory(mem()).TextBuf1[static_cast<size_t>(Row(n))]; }
    std::string& Form(int n) { return mv::RawMemory(mem()).FormBuf[static_cast<size_t>(Row(n))]; }
};

TEST_F(FieldsTest, ClearingFromTheCursorToTheEndOfMemory)
{
    Receive("abcdefghij" + CR + "\n" + "klmnopqrst" + CR + "\n" + "uvwxyz");
    for (int r = 0; r < 3; ++r) Form(r) = Runs({{' ', 2}, {'[', 3}, {']', 1}, {'{', 2}, {'[', 0}});
    mv::RawFunctionKeys(fk()).FormatMode = true;
    mv::RawMemory(mem()).CurMemRow = Row(0);
    mv::RawMemory(mem()).AbsCurRow = -1;
    mv::RawMemory(mem()).CursorPastEnd = false;
    mv::RawMemory(mem()).CurRow = 0;
    mv::RawMemory(mem()).CurCol = 3;
    fk().FormClearDisplay();
    // From the cursor: the rest of its field, then the open field, which
    // reaches the display width; following rows from column 0; "{" stays.
    EXPECT_EQ(Text(0), "abc  fgh" + std::string(72, ' '));
    EXPECT_EQ(Text(1), "kl   pqr" + std::string(72, ' '));
    EXPECT_EQ(Text(2), "uv   z" + std::string(72, ' '));  // a short row: the blanks follow its text
}

TEST_F(FieldsTest, ClearLineStopsAtAFieldOfNoWidth)
{
    Receive("abcdef");
    mem().SetDisplayWidth(80);
    Form(0) = Runs({{' ', 2}, {'[', 2}, {' ', 96}, {'[', 0}});  // the last field starts past the width
    EXPECT_TRUE(fk().FormClearLine(Row(0), 0));
    EXPECT_EQ(Text(0), "ab  ef");
    EXPECT_FALSE(fk().FormClearLine(Row(0), 5));
}

TEST_F(FieldsTest, CursorToTheFirstFieldInTheWindow)
{
    Receive("Header" + CR + "\n" + "x  field");
    Form(0) = Runs({{' ', 8}, {']', 0}});
    Form(1) = Runs({{' ', 3}, {'[', 0}});
    app->render.SetLeftCol(5);
    fk().FormCursorFirstField();
    EXPECT_EQ(mem().CurRow(), 1);
    EXPECT_EQ(mem().CurCol(), 3);
    EXPECT_EQ(app->render.LeftCol(), 0);
}

TEST_F(FieldsTest, FormatModeOnPutsTheCursorOnTheFirstField)
{
    Receive("one" + CR + "\n" + "two " + ESC + "[" + "__" + ESC + "]");
    Receive(ESC + "W");
    EXPECT_EQ(mem().CurMemRow(), Row(1));
    EXPECT_EQ(mem().CurRow(), 1);
    EXPECT_EQ(mem().CurCol(), 4);

    Receive(ESC + "X" + ESC + "H" + ESC + "J" + "no fields" + ESC + "W");
    EXPECT_EQ(mem().CurMemRow(), mem().FirstRow());
    EXPECT_EQ(mem().CurCol(), 0);
}

TEST_F(FieldsTest, FieldOutsideTheWindowScrollsIntoView)
{
    app->render.SetScreenRows(5);
    std::string lines;
    for (int k = 0; k < 20; ++k) lines += "line" + std::to_string(k) + CR + "\n";
    Receive(lines);
    mv::RawMemory(mem()).TopRow = Row(0);
    EXPECT_FALSE(fk().FormDisplayField(Row(3), 0, 4));  // in the window already
    EXPECT_EQ(mem().CurRow(), 3);
    EXPECT_TRUE(fk().FormDisplayField(Row(12), 0, 4));  // below: it becomes the last line
    EXPECT_EQ(mem().TopRow(), Row(8));
    EXPECT_EQ(mem().CurRow(), 4);
    EXPECT_TRUE(fk().FormDisplayField(Row(2), 0, 4));  // above: it becomes the top line
    EXPECT_EQ(mem().TopRow(), Row(2));
    EXPECT_EQ(mem().CurRow(), 0);

    app->render.SetVisibleCols(80);
    app->render.SetLeftCol(0);
    RawRendering(app->render).TermHScroll.Max = 120;
    EXPECT_TRUE(fk().FormDisplayField(Row(15), 150, 160));  // a wide row: the window moves right too
    EXPECT_EQ(app->render.LeftCol(), 80);
}

} // namespace
} // namespace mvtest
