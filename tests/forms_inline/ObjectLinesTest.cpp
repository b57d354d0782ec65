// Object lines and control lines of the forms drawn into the terminal window:
// the records they fill, the settings that carry from line to line, the
// check box picture, /MODOBJECT, /GOTO, /MODE, /TABORDER and the value block.

#include "forms_inline/InlineScript.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace mv;
using namespace mv::forms;

namespace {

// Runs small form scripts against an object store and a 400 by 400 picture, and checks the records
// and pixels they leave. Form ties the parts together: the script works on objs and layout, and
// the canvas points at back, so those members are declared before their users and must outlive
// them. Calling a Form runs one text through the script. Objects and layout stay between calls, so
// a test that wants a fresh list calls Clear itself.
struct Form {
    InlineObjects objs;
    int layout = 1;
    InlineScript script{objs, layout};
    QImage back{400, 400, QImage::Format_RGB32};
    InlineCanvas canvas;
    explicit Form(double scale = 1.0)
    {
        objs.Clear();
        // A colour the objects do not draw with, so an untouched pixel can be recognised.
        back.fill(0xFF123456u);
        canvas.Back = &back;
        canvas.FontScale = scale;
    }
    void operator()(const std::string& text) { script.Run(text, canvas); }
    // The mask removes the alpha byte; the expected colours are written as plain red, green and
    // blue.
    std::uint32_t At(int x, int y) const { return back.pixel(x, y) & 0xFFFFFFu; }
};

TEST(InlineObjectLines, SettingsCarryOver)
{
    Form f;
    // The order of these lines is the test: a word given on one line, such as FILL, RJ or LINE, is
    // left out on later lines and must still hold there.
    f("/BUTTON (10 10 50 30 \"GO ON\" FILL 255)\n"
      "/ENTRYBOX (NAME 1 1 10 RJ LINE)\n"
      "/DISPLAYFIELD (SHOW 2 1 10)\n"
      "/ENTRYBOX ( Other  3 1 10)\n"
      "/MAP (0 100 40 140 AREA NOFILL)\n"
      "/ENTRYBOX (LAST 4 1 10)\n");
    ASSERT_EQ(f.objs.ObjTypeCount()[kButton], 1);
    EXPECT_EQ(f.objs.ButtonObj()[1].Action, "GO ON");
    EXPECT_EQ(f.objs.Cursor()[1].FillColor, 255) << "the button's FILL carries to the entry box";
    EXPECT_EQ(f.objs.Cursor()[1].textalign, 1);
    EXPECT_EQ(f.objs.DisplayField()[1].textalign, 1) << "the alignment carries to the display field";
    // The blanks around the name are removed and its case is kept.
    EXPECT_EQ(f.objs.Cursor()[2].Name, "Other");
    EXPECT_EQ(f.objs.Cursor()[2].Border, 1) << "a later entry box keeps the line border";
    EXPECT_EQ(f.objs.Cursor()[2].Sxoffset, 3);
    EXPECT_EQ(f.objs.ClickMap()[1].FillFlag, 0);
    EXPECT_EQ(f.objs.Cursor()[3].FillColor, 0) << "NOFILL leaves black for later boxes";
    // One button, three entry boxes and one click map make five.
    EXPECT_EQ(f.objs.ObjectCount(), 5) << "display fields are not listed";
}

TEST(InlineObjectLines, PickListsRadiosAndLimits)
{
    Form f;
    f("/MULTIPICK (COLOR 5 1 10 HEIGHT 0)\n/PICKLIST (SIZE 6 1 10)\n/RADIO (10 10 GRP 2)\n/RADIO (10 30 GRP 1)\n"
      "/ENTRYBOX (ZERO 0 0 5)\n");
    // An object line accepts a height of 0 as written; the later /MODOBJECT with the same 0 raises
    // it to 1.
    EXPECT_EQ(f.objs.Pick()[1].Height, 0);
    EXPECT_EQ(f.objs.Pick()[1].Type, 1);
    EXPECT_EQ(f.objs.Pick()[2].Type, 0);
    EXPECT_EQ(f.objs.Pick()[2].Height, 0) << "the height carries over too";
    EXPECT_EQ(f.objs.Radio()[1].Index, 2);
    EXPECT_EQ(f.objs.Radio()[2].Index, 1);
    int x = -1, y = -1;
    ASSERT_TRUE(f.objs.KeyPosition(kEntryBox, 1, x, y));
    // Row 0 and column 0 lie before the first cell, and the position is held at 0 instead of going
    // negative.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
    f("/MODOBJECT (COLOR HEIGHT 0)\n");
    EXPECT_EQ(f.objs.Pick()[1].Height, 1) << "/MODOBJECT keeps at least one line";
}

TEST(InlineObjectLines, FiveHundredFirstLineOfAKind)
{
    Form f;
    std::string s;
    // The remainder keeps x between 0 and 299 and y is 300, so these boxes stay inside the picture
    // and far from the pixel (5,5) tested below.
    for (int i = 0; i < 500; ++i) s += "/CHECK (" + std::to_string(i % 300) + " 300 C)\n";
    // A box at (0,0) would cover (5,5). The button after it shows that the limit for one kind does
    // not stop other kinds from getting records.
    s += "/CHECK (0 0 LAST)\n/BUTTON (0 0 1 1 B FILL 255)\n";
    f.back.fill(0xFF123456u);
    f(s);
    EXPECT_EQ(f.objs.ObjTypeCount()[kCheck], 500);
    EXPECT_EQ(f.At(5, 5), 0x123456u) << "the 501st check box draws nothing";
    EXPECT_EQ(f.objs.ObjTypeCount()[kButton], 1) << "the record exists, unlisted: the list is full";
    EXPECT_EQ(f.objs.ObjectCount(), 500);
    EXPECT_EQ(f.script.ObjectStyle().FillColor, 255);
}

TEST(InlineObjectLines, CheckBoxPicture)
{
    Form f;
    f("/CHECK (100 50 AGREE)\n");
    // The box covers 12 pixels each way, 100 to 111 and 50 to 61, so (111,61) is its last corner
    // and (112,62) still has the background colour.
    struct P { int x, y; std::uint32_t c; } pts[] = {
        {105, 55, 0xFFFFFF}, {111, 61, 0xFFFFFF}, {112, 62, 0x123456}, {101, 51, 0x000000}, {109, 51, 0x000000},
        {101, 59, 0x000000}, {100, 50, 0x808080}, {111, 50, 0x808080}, {100, 61, 0x808080}, {101, 60, 0xC0C0C0},
        {110, 55, 0xC0C0C0}, {110, 51, 0xC0C0C0},
    };
    for (const auto& p : pts) EXPECT_EQ(f.At(p.x, p.y), p.c) << p.x << "," << p.y;
    Form g(1.625);
    g("/CHECK (100 50 AGREE)\n");
    // The corner (100,50) scales to (162.5,81.25) and is drawn from (162,81). The side of 12 *
    // 1.625 = 19.5 takes 20 pixels, which ends at (181,100).
    EXPECT_EQ(g.At(162, 81), 0x808080u);
    EXPECT_EQ(g.At(181, 100), 0xFFFFFFu);
    EXPECT_EQ(g.At(182, 101), 0x123456u);
}

TEST(InlineControlLines, ModObjectGotoTabOrder)
{
    Form f;
    // Names are shared on purpose: AMT is a display field and an entry box, OK a check box and a
    // button. The lower case amt must still find its object.
    f("/DISPLAYFIELD (AMT 1 1 5)\n/ENTRYBOX (AMT 2 1 5)\n/CHECK (0 100 OK)\n/BUTTON (0 200 10 210 OK)\n"
      "/MODOBJECT (amt CJ TEXTCOLOR 255 PENWIDTH 0)\n/MODOBJECT (OK CJ)\n/GOTO (OK)\n/TABORDER [OK|AMT]\n");
    EXPECT_EQ(f.objs.Cursor()[1].textalign, 2);
    EXPECT_EQ(f.objs.Cursor()[1].FontColor, 255);
    EXPECT_EQ(f.objs.Cursor()[1].Border, 0);
    EXPECT_EQ(f.objs.DisplayField()[1].textalign, 0) << "only the entry box changes";
    // List positions follow the screen: the entry box is 1, the check box 2 and the button 3.
    EXPECT_EQ(f.objs.CurFocusObj(), 2) << "the check box";
    EXPECT_EQ(f.objs.TabIndex(), 2);
    EXPECT_EQ(f.objs.TabArray()[1], 1) << "names in brackets match nothing";
    f.objs.Clear();
    f("/CHECK (0 100 OK)\n/BUTTON (0 0 10 10 GO)\n/GOTO (GO)\n/TABORDER OK|\n");
    EXPECT_EQ(f.objs.CurFocusObj(), 0) << "a button takes no focus from /GOTO";
}

TEST(InlineControlLines, Mode)
{
    Form f;
    f.layout = 0;
    // WALLPAPER takes the word after it as its own argument, so FORM does not act as a mode here.
    f("/CHECK (0 0 A)\n/MODE (WALLPAPER FORM)\n");
    EXPECT_EQ(f.layout, 0) << "FORM is used up after WALLPAPER";
    EXPECT_EQ(f.objs.ObjTypeCount()[kCheck], 1);
    f.objs.Clear();
    // The layout goes from 0 to 1, which drops A; B comes after the change and stays.
    f("/CHECK (0 0 A)\n/MODE (FORM)\n/CHECK (0 0 B)\n");
    EXPECT_EQ(f.layout, 1);
    EXPECT_EQ(f.objs.ObjTypeCount()[kCheck], 1) << "a change of mode empties the objects";
    EXPECT_EQ(f.objs.Check()[1].Name, "B");
    f.objs.Clear();
    f("/CHECK (0 0 A)\n/MODE (FORM CELL)\n");
    EXPECT_EQ(f.objs.ObjTypeCount()[kCheck], 1) << "the same mode keeps them";
    EXPECT_EQ(f.objs.CellMode(), 1);
}

TEST(InlineControlLines, ValueBlock)
{
    Form f;
    // The block tries one rule per line: blanks round a record, a trailing & that joins the next
    // line, words for true, and lists with and without a usable choice.
    f("/ENTRYBOX (NAME 1 1 10)\n/ENTRYBOX (ZIP 2 1 10)\n/CHECK (0 100 AGREE)\n/CHECK (0 120 B2)\n/CHECK (0 140 B3)\n"
      "/MULTIPICK (COLOR 3 1 10)\n/PICKLIST (ONE 4 1 10)\n/PICKLIST (TWO 5 1 10)\n/PICKLIST (THREE 6 1 10)\n"
      "/RADIO (200 0 SIZE 1)\n/RADIO (200 20 SIZE 2)\n/RADIO (200 40 SIZE 3)\n"
      "/START\n  NAME:Smith  \nZIP:&\n12345\nAGREE:yes\nB2:True\nB3:t\n"
      "COLOR:|Red|Green|Blue|SELECTTHESE:|green|\nONE:|Red|Green|Blue|SELECTTHESE:|green|\n"
      "TWO:|Red|Green|SELECTTHESE:\nTHREE:Red|Green|SELECTTHESE:|x|\nSIZE:2\n/BOX (0 0 1 1)\nNOCOLON\n/END\n"
      "/CHECK (0 300 AFTER)\n");
    EXPECT_EQ(f.objs.Cursor()[1].Text, "Smith");
    EXPECT_EQ(f.objs.Cursor()[2].Text, "12345");
    EXPECT_EQ(f.objs.Check()[1].Value, kFalse);
    EXPECT_EQ(f.objs.Check()[2].Value, kTrue);
    EXPECT_EQ(f.objs.Check()[3].Value, kTrue);
    const PickRecord& c = f.objs.Pick()[1];
    EXPECT_EQ(c.Count, 3);
    EXPECT_EQ(c.SelCount, 1);
    // In a multiple choice list green finds Green, and the selection holds the list's own
    // spelling.
    EXPECT_EQ(c.SelList[0], "Green");
    EXPECT_EQ(f.objs.Pick()[2].SelCount, 0) << "a single choice compares exactly";
    // With nothing after SELECTTHESE the first item is taken.
    EXPECT_EQ(f.objs.Pick()[3].SelList[0], "Red");
    // The list text has no leading bar, so Red is not enclosed and is lost; Green is the one item
    // left.
    EXPECT_EQ(f.objs.Pick()[4].Count, 1);
    EXPECT_EQ(f.objs.Pick()[4].List[0], "Green");
    EXPECT_EQ(f.objs.Radio()[1].Value, kFalse);
    // The value 2 is compared with the Index of the radio buttons that share the name.
    EXPECT_EQ(f.objs.Radio()[2].Value, kTrue);
    EXPECT_EQ(f.objs.ObjTypeCount()[kCheck], 4) << "the script goes on after /END";
    // A block without /END: its last pending continuation still counts.
    Form g;
    g("/ENTRYBOX (NAME 1 1 10)\n/START\nNAME:Jo&\n");
    EXPECT_EQ(g.objs.Cursor()[1].Text, "Jo");
}

TEST(InlineControlLines, ListText)
{
    // An item counts when it has a bar on both sides: "A|B|" gives B alone, and "||" gives one
    // empty item. A bar after a backslash does not split, and the backslash stays in the item.
    struct Case { const char* text; std::vector<std::string> items; } cases[] = {
        {"|A|B|C|", {"A", "B", "C"}}, {"A|B|", {"B"}}, {"|A|B", {"A"}}, {"||", {""}}, {"", {}}, {"ABC", {}},
        {"|A\\|B|", {"A\\|B"}}, {"|", {}}, {"|x", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(InlineListItems(c.text, "|"), c.items) << c.text;
}

} // namespace
