// Values on the data layer: the wrap and cut rules of text values, pick-list
// items, check marks and radio dots, and the values of a rebuilt form.
#include "ObjectsFixture.h"

using namespace mv::forms;
using namespace objectstest;
using picturetest::White;
using picturetest::Black;

class ValueDrawingTest : public ObjectsTest {};

TEST(TextLayout, WrapAndCutTable)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        int lines, length, align;
        V want;
    };
    const Case cases[] = {
        // Case 3 (character 11 is a blank), then case 4; delta beyond the lines.
        {"alpha beta gamma delta", 2, 10, 0, V{"alpha beta", "gamma"}},
        {"alpha beta gamma delta", 2, 10, 1, V{"alpha beta", "     gamma"}},
        {"alpha beta gamma delta", 2, 10, 2, V{"alpha beta", "  gamma"}},
        // Case 5: no blank, a word longer than a line is cut.
        {"abcdefghijklmnop", 3, 5, 0, V{"abcde", "fghij", "klmno"}},
        // Case 2: character L is a blank; the line keeps L characters before alignment.
        {"abcd efgh", 2, 5, 1, V{" abcd", " efgh"}},
        {"abcd efgh", 2, 5, 0, V{"abcd", "efgh"}},
        // Case 1 with alignment; leading blanks stay when centred.
        {"  ab", 1, 6, 2, V{"   ab"}},
        {"  ab  ", 1, 6, 1, V{"    ab"}},
        // Paragraphs: CR alone is an empty line; LF has no effect.
        {"one\r\rtwo", 3, 10, 0, V{"one", "", "two"}},
        {"o\nne\r\n\r\ntw\no", 3, 10, 0, V{"one", "", "two"}},
        {"\n\n\n", 2, 10, 0, V{}},
        {"", 2, 10, 0, V{}},
        // Case 4 keeps the blank off the next line.
        {"ab cdefgh", 2, 5, 0, V{"ab", "cdefg"}},
        // Nothing fits in no line or no cell.
        {"abc", 0, 5, 0, V{}},
        {"abc", 2, 0, 0, V{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        V got;
        for (const FormScript::TextLine& l : FormScript::LayOutText(c.text, c.lines, c.length, c.align))
            got.push_back(std::string(l.Indent, ' ') + l.Text);
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(ValueDrawingTest, EntryTextOnDataAndCursorLayers)
{
    Form("/ENTRYBOX (10 20 10 name DISPLAYLINES 2 TEXTCOLOR 0 0 0 FIELDCOLOR 100 100 100 MAXCHARS 40)\r\n");
    model.CursorAt(1)->Text = "alpha beta gamma delta";
    script.DrawNewData(kEntryBox, 1);
    // The value rectangle: (14, 22), 80 x 32 pixels.
    EXPECT_GT(CountNotWhiteOn(layers.data, 14, 22, 93, 37), 0);   // line 1
    EXPECT_GT(CountNotWhiteOn(layers.data, 14, 38, 93, 53), 0);   // line 2
    EXPECT_GT(CountNotWhiteOn(layers.cursor, 14, 22, 93, 53), 0); // copied up
    EXPECT_EQ(CountNotWhiteOn(layers.background, 14, 22, 93, 53), 0);
    // Line 2 holds "gamma" only: nothing right of five cells.
    EXPECT_EQ(CountNotWhiteOn(layers.data, 14 + 5 * 8, 38, 93, 53), 0);
    // A shorter value clears the old one from the field.
    model.CursorAt(1)->Text = "ab";
    script.DrawNewData(kEntryBox, 1);
    EXPECT_EQ(CountNotWhiteOn(layers.cursor, 14 + 2 * 8, 22, 93, 53), 0);
    // MaxChars cuts the text before it is laid out.
    model.CursorAt(1)->Text = "abcdefgh";
    model.CursorAt(1)->MaxChars = 3;
    script.DrawNewData(kEntryBox, 1);
    EXPECT_GT(CountNotWhiteOn(layers.data, 14, 22, 14 + 3 * 8 - 1, 37), 0);
    EXPECT_EQ(CountNotWhiteOn(layers.data, 14 + 3 * 8, 22, 93, 53), 0);
}

TEST_F(ValueDrawingTest, PickListItems)
{
    Form("/PICKLIST (10 10 4 one)\r\n/MULTIPICK (10 60 4 many DISPLAYLINES 2)\r\n");
    EXPECT_EQ(CountNotWhiteOn(layers.data, 0, 0, 319, 239), 0);
    script.DrawNewData(kPickList, 1);
    EXPECT_EQ(CountNotWhiteOn(layers.data, 0, 0, 319, 239), 0);  // no selection: nothing
    PickRecord& many = *model.PickAt(2);
    many.SelList = {"", "first", "second", "third"};
    many.SelCount = 3;
    script.DrawNewData(kPickList, 2);
    // Value rectangle (14, 62), 32 x 32: two items, each cut to 4 cells.
    EXPECT_GT(CountNotWhiteOn(layers.data, 14, 62, 45, 77), 0);
    EXPECT_GT(CountNotWhiteOn(layers.data, 14, 78, 45, 93), 0);
    EXPECT_EQ(CountNotWhiteOn(layers.data, 46, 62, 100, 93), 0);
    EXPECT_EQ(CountNotWhiteOn(layers.data, 14, 94, 100, 130), 0);
}

TEST_F(ValueDrawingTest, CheckMarkClearedAndDrawnAtTwoSteps)
{
    for (int step : {2, 3}) {
        SCOPED_TRACE(step);
        FormAtStep(step, "/CHECK (100 50 c)\r\n", 400, 300);
        // 1.25: cleared from round(102 x 1.25) = 128 over 10, marked from 129 over 8.
        const int clear0 = step == 2 ? 102 : 128, clearN = step == 2 ? 8 : 10;
        const int mark0 = step == 2 ? 103 : 129, markN = step == 2 ? 6 : 8;
        const int y0 = step == 2 ? 52 : 65;  // round(52 x 1.25)
        const int ym = step == 2 ? 53 : 66;  // round(53 x 1.25) = 66.25 -> 66
        layers.data.image.fill(Qt::red);
        layers.cursor.image.fill(Qt::red);
        model.CheckAt(1)->Value = kTrue;
        script.DrawNewData(kCheck, 1);
        EXPECT_EQ(DataPx(clear0, y0), White);
        EXPECT_EQ(DataPx(clear0 + clearN - 1, y0 + clearN - 1), White);
        EXPECT_EQ(DataPx(clear0 + clearN, y0), 0x0000FF);
        EXPECT_EQ(DataPx(clear0 - 1, y0), 0x0000FF);
        EXPECT_EQ(DataPx(mark0, ym), Black);
        EXPECT_EQ(DataPx(mark0 + markN - 1, ym + markN - 1), Black);
        EXPECT_EQ(DataPx(mark0 + markN, ym), White);
        EXPECT_EQ(CursorPx(mark0, ym), Black);
        EXPECT_EQ(CursorPx(clear0, y0), White);
        model.CheckAt(1)->Value = kFalse;
        script.DrawNewData(kCheck, 1);
        EXPECT_EQ(DataPx(mark0, ym), White);
        EXPECT_EQ(CursorPx(mark0 + 1, ym + 1), White);
    }
}

TEST_F(ValueDrawingTest, RadioDotsFollowTheSelection)
{
    Form("/RADIO (10 10 g 1)\r\n/RADIO (40 10 g 2)\r\n");
    // The end of the run drew the first member's dot.
    EXPECT_EQ(DataPx(16, 16), Black);
    EXPECT_EQ(CursorPx(16, 16), Black);
    EXPECT_EQ(DataPx(46, 16), White);
    const int lost = model.SaveRadioValue(2);
    EXPECT_EQ(lost, 1);
    script.DrawNewData(kRadio, 2, lost);
    EXPECT_EQ(CursorPx(46, 16), Black);
    EXPECT_EQ(CursorPx(16, 16), White);
}

TEST_F(ValueDrawingTest, DisplayFieldsOfAFormWithoutOtherObjectsAreRedrawn)
{
    // A rebuilt form of display fields only gets its texts back.
    Form("/DISPLAYFIELD (10 10 8 status)\r\n");
    EXPECT_EQ(model.ObjectCount(), 0);
    EXPECT_EQ(model.TabCount(), 0);
    EXPECT_EQ(model.CurFocusObj(), 0);
    model.DisplayFieldAt(1)->Text = "ready";
    model.SavePlexaState(0, 0);
    model.InitializeObjects();
    layers.DeletePXBitmaps();
    MakeLayers(320, 240);
    script.SetRebuildForm(true);
    Run("/DISPLAYFIELD (10 10 8 status)\r\n", false);
    ASSERT_NE(model.DisplayFieldAt(1), nullptr);
    EXPECT_EQ(model.DisplayFieldAt(1)->Text, "ready");
    EXPECT_GT(CountNotWhiteOn(layers.cursor, 14, 12, 14 + 8 * 8 - 1, 27), 0);
}
