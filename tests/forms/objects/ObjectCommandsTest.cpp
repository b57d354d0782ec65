// The object lines of a form script: their records, their sticky options,
// the refusals and the radio groups' first selection.
#include "ObjectsFixture.h"

using namespace mv::forms;
using namespace objectstest;

namespace {

// Runs short form scripts through the interpreter and checks the records they leave in the model.
// Lines joins the script lines with their line ends; Form then empties the model, makes the layers
// and runs the text. The drawing options are state held by the script, not by an object: a line
// changes them, and its own object and later ones take them over. A result therefore depends on
// the lines above it and on whether the run starts with fresh options or with those left before.
// Later tests turn to names, radio groups, tab order and full lists.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

} // namespace

class ObjectCommandsTest : public ObjectsTest {};

TEST_F(ObjectCommandsTest, OptionsCarryToLaterLinesOfAnyKind)
{
    Form(Lines({"/ENTRYBOX (10 10 8 first LJ LINE TEXTCOLOR 100 0 0 ENTRYCOLOR 0 0 100)",
                "/ENTRYBOX (10 40 8 second)",
                "/PICKLIST (10 70 6 choice)",
                "/DISPLAYFIELD (10 100 6 shown)"}));
    ASSERT_EQ(model.ObjTypeCount()[kEntryBox], 2);
    const CursorRecord& second = *model.CursorAt(2);
    EXPECT_EQ(second.textalign, 0);
    // LINE on the first entry box gives border 1, style 0 and width 1; the second names no option
    // and takes all three over.
    EXPECT_EQ(second.Border, 1);
    EXPECT_EQ(second.BorderStyle, 0);
    EXPECT_EQ(second.BorderWidth, 1);
    // Colours are written as percentages and stored with red in the lowest byte, so 100 0 0
    // becomes 0x0000FF and 0 0 100 becomes 0xFF0000.
    EXPECT_EQ(second.FontColor, 0x0000FF);
    EXPECT_EQ(second.EntryColor, 0xFF0000);
    const PickRecord& pick = *model.PickAt(1);
    EXPECT_EQ(pick.FontColor, 0x0000FF);
    EXPECT_EQ(pick.EntryColor, 0xFF0000);  // pick lists have no option of their own for it
    EXPECT_EQ(model.DisplayFieldAt(1)->FontColor, 0x0000FF);
    // The defaults of a fresh form where no line named an option.
    EXPECT_EQ(second.FieldStyle, "solid");
    EXPECT_EQ(second.FieldColor, 0xFFFFFF);
    EXPECT_EQ(second.FieldPenWidth, 2);
    EXPECT_EQ(second.FillColor, 0xFFFFFF);
}

TEST_F(ObjectCommandsTest, OptionTable)
{
    // DISPLAYLINES lands in one of two options: Height for a multiple pick list, DisplayLines for
    // entry boxes and display fields. Both are checked in every row, so a value that reached the
    // wrong one shows up.
    struct Case {
        const char* line;
        int maxChars, displayLines, height, penWidth;
        const char* style;
    };
    // MAXCHARS falls back to the field length, here 20. Too small a line count is raised to 1, as
    // with -2, but a multiple pick list keeps its 0. A field pen of 0 becomes 1, and an unknown or
    // absent style word gives underline.
    const Case cases[] = {
        {"/ENTRYBOX (10 10 20 e)", 20, 1, 1, 2, "solid"},
        {"/ENTRYBOX (10 10 20 e MAXCHARS 5)", 5, 1, 1, 2, "solid"},
        {"/ENTRYBOX (10 10 20 e DISPLAYLINES 0)", 20, 1, 1, 2, "solid"},
        {"/ENTRYBOX (10 10 20 e DISPLAYLINES 3 FIELDPENWIDTH 3)", 20, 3, 1, 3, "solid"},
        {"/ENTRYBOX (10 10 20 e FIELDPENWIDTH 0 FIELDSTYLE OUTLINE)", 20, 1, 1, 1, "outline"},
        {"/ENTRYBOX (10 10 20 e FIELDSTYLE Dotted)", 20, 1, 1, 2, "underline"},
        {"/ENTRYBOX (10 10 20 e FIELDSTYLE)", 20, 1, 1, 2, "underline"},
        {"/ENTRYBOX (10 10 20 e FIELDSTYLE none)", 20, 1, 1, 2, "none"},
        {"/MULTIPICK (10 10 20 e DISPLAYLINES 0)", 20, 1, 0, 2, "solid"},
        {"/MULTIPICK (10 10 20 e DISPLAYLINES 4 MAXCHARS 7)", 7, 1, 4, 2, "solid"},
        {"/DISPLAYFIELD (10 10 20 e DISPLAYLINES -2)", 20, 1, 1, 2, "solid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each row gets a fresh form, so no option carries over from the row before.
        Form(std::string(c.line) + "\r\n");
        // No expected number is -1, so a line that made no record fails its row instead of passing
        // by chance.
        int maxChars = -1, lines = -1, height = -1, pen = -1;
        std::string style;
        // The model was just emptied and one line run, so only one of these lookups finds a
        // record. Whatever is not read from that record comes from the script's options, which
        // still hold what the line left.
        if (const CursorRecord* r = model.CursorAt(1)) {
            maxChars = r->MaxChars; lines = r->DisplayLines; height = script.Options().Height;
            pen = r->FieldPenWidth; style = r->FieldStyle;
        } else if (const PickRecord* r = model.PickAt(1)) {
            maxChars = r->MaxChars; lines = script.Options().DisplayLines; height = r->Height;
            pen = r->FieldPenWidth; style = r->FieldStyle;
        } else if (const DisplayFieldRecord* r = model.DisplayFieldAt(1)) {
            maxChars = r->MaxChars; lines = r->DisplayLines; height = script.Options().Height;
            pen = r->FieldPenWidth; style = r->FieldStyle;
        }
        EXPECT_EQ(maxChars, c.maxChars);
        EXPECT_EQ(lines, c.displayLines);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(pen, c.penWidth);
        EXPECT_EQ(style, c.style);
    }
}

TEST_F(ObjectCommandsTest, PenWidthZeroSwitchesTheBorderOffUntilTheNextBorderWord)
{
    Form(Lines({"/ENTRYBOX (10 10 5 a EMBOSSED PENWIDTH 0)",
                "/ENTRYBOX (10 40 5 b)",
                "/ENTRYBOX (10 70 5 c RECESSED)",
                "/ENTRYBOX (10 100 5 d PENWIDTH 4 SHADOW 2 3 0 100 0 PENCOLOR 100 100 0)",
                "/ENTRYBOX (10 130 5 e NOSHADOW LINE)"}));
    // A width of 0 also clears the border flag and the style EMBOSSED had set, and the next box,
    // naming no option, stays without a border.
    EXPECT_EQ(model.CursorAt(1)->Border, 0);
    EXPECT_EQ(model.CursorAt(1)->BorderStyle, 0);
    EXPECT_EQ(model.CursorAt(1)->BorderWidth, 0);
    EXPECT_EQ(model.CursorAt(2)->Border, 0);
    EXPECT_EQ(model.CursorAt(3)->Border, 1);
    EXPECT_EQ(model.CursorAt(3)->BorderStyle, 2);
    // RECESSED switches the border on again and lifts the width left at 0 to 1, since a border of
    // no width would not show.
    EXPECT_EQ(model.CursorAt(3)->BorderWidth, 1);
    const CursorRecord& d = *model.CursorAt(4);
    EXPECT_EQ(d.BorderWidth, 4);
    EXPECT_EQ(d.Shadow, kTrue);
    // SHADOW takes five numbers: the x and y offsets 2 and 3, then the colour 0 100 0, stored as
    // 0x00FF00.
    EXPECT_EQ(d.Sxoffset, 2);
    EXPECT_EQ(d.Syoffset, 3);
    EXPECT_EQ(d.ShadowColor, 0x00FF00);
    EXPECT_EQ(d.BorderColor, 0x00FFFF);
    const CursorRecord& e = *model.CursorAt(5);
    EXPECT_EQ(e.Shadow, 0);
    EXPECT_EQ(e.BorderWidth, 4);  // LINE raises only a width of 0
    EXPECT_EQ(e.BorderStyle, 0);
}

TEST_F(ObjectCommandsTest, OptionsLastAcrossARebuildAndResetForAFreshForm)
{
    Form("/ENTRYBOX (10 10 5 a RJ TEXTCOLOR 0 0 100)\r\n");
    EXPECT_EQ(script.Options().textalign, 1);
    // A rebuild of the same form starts with the options the last run left.
    model.InitializeObjects();
    // The false keeps the options of the last run, so the line gets RJ and the blue text without
    // naming them. Form runs its text without that argument and starts from the defaults.
    Run("/ENTRYBOX (10 10 5 a)\r\n", false);
    EXPECT_EQ(model.CursorAt(1)->textalign, 1);
    EXPECT_EQ(model.CursorAt(1)->FontColor, 0xFF0000);
    Form("/ENTRYBOX (10 10 5 a)\r\n");
    EXPECT_EQ(model.CursorAt(1)->textalign, 0);
    EXPECT_EQ(model.CursorAt(1)->FontColor, 0);
}

TEST_F(ObjectCommandsTest, NamesAndActions)
{
    Form(Lines({"/BUTTON (10 10 60 30 \"Send it \" FOCUSAFFECT \"a b\" CLICKAFFECT c)",
                "/CHECK (10 40 \" agree \")",
                "/MAP (70 10 120 30 region)",
                "/BUTTON (10 50 60 70 plain)",
                "/CHECK (10 80)"}));
    // Stops the test here if a button is absent, before its record is read through a pointer.
    ASSERT_EQ(model.ObjTypeCount()[kButton], 2);
    // Quotes keep the blank at the end of a button's action, whereas the blanks around a check
    // box's quoted name are trimmed.
    EXPECT_EQ(model.ButtonAt(1)->Action, "Send it ");
    EXPECT_EQ(model.ButtonAt(1)->FocusAffect, "a b");
    EXPECT_EQ(model.ButtonAt(1)->ClickAffect, "c");
    EXPECT_EQ(model.ButtonAt(1)->Xcoord2, 60);
    EXPECT_EQ(model.ButtonAt(1)->Ycoord2, 30);
    // Each button line clears the focus and click texts first.
    EXPECT_EQ(model.ButtonAt(2)->FocusAffect, "");
    EXPECT_EQ(model.ButtonAt(2)->ClickAffect, "");
    EXPECT_EQ(model.CheckAt(1)->Name, "agree");
    EXPECT_EQ(model.CheckAt(1)->Value, kFalse);
    EXPECT_EQ(model.ObjTypeCount()[kCheck], 1);  // no name: refused
    ASSERT_EQ(model.ObjTypeCount()[kClickMap], 1);
    const ClickMapRecord& map = *model.ClickMapAt(1);
    EXPECT_EQ(map.Xcoord2, 120);
    EXPECT_EQ(map.BlendFlag, 0);
    EXPECT_EQ(map.BlendColor, 0xFFFFFF);
    // Two buttons, one check box and one click map: the click map is listed as an object although
    // it is no tab stop.
    EXPECT_EQ(model.ObjectCount(), 4);
}

TEST_F(ObjectCommandsTest, RadioGroupsStartWithTheLowestIndexSelected)
{
    Form(Lines({"/RADIO (10 10 Size 1)", "/RADIO (10 30 size 3)", "/RADIO (10 50 SIZE 2)",
                "/RADIO (60 10 colour 5)", "/RADIO (60 30 colour 5)"}));
    EXPECT_EQ(model.RadioAt(1)->Value, kTrue);
    EXPECT_EQ(model.RadioAt(2)->Value, kFalse);
    EXPECT_EQ(model.RadioAt(3)->Value, kFalse);
    EXPECT_EQ(model.RadioAt(4)->Value, kTrue);  // a tie: the earlier member
    EXPECT_EQ(model.RadioAt(5)->Value, kFalse);
    // Groups differing only in case are one group and one tab stop.
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"Size", "colour"}));

    // 0 is a valid number and beats 1, so the selection goes to the member made last.
    Form(Lines({"/RADIO (10 10 g 1)", "/RADIO (10 30 g 3)", "/RADIO (10 50 g 0)"}));
    EXPECT_EQ(model.RadioAt(1)->Value, kFalse);
    EXPECT_EQ(model.RadioAt(3)->Value, kTrue);
}

TEST_F(ObjectCommandsTest, DefaultTabOrderFollowsTheScript)
{
    Form(Lines({"/ENTRYBOX (200 200 5 username)", "/RADIO (10 10 name 1)", "/MAP (0 0 50 50 ok)",
                "/BUTTON (100 100 150 120 ok)", "/DISPLAYFIELD (5 5 5 username)", "/CHECK (300 5 tick)",
                "/RADIO (20 220 name 0)"}));
    // Script order, not screen order; the radio group once, as its
    // lowest-indexed member; click maps and display fields are no stops.
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"username", "name", "ok", "tick"}));
    EXPECT_EQ(model.EntryType(model.TabEntry(2)), kRadio);
    // The stop is the second radio record, numbered 0, although the group's place among the stops
    // comes from its first line.
    EXPECT_EQ(model.EntryIndex(model.TabEntry(2)), 2);
    EXPECT_EQ(model.CurFocusObj(), model.TabEntry(1));
    EXPECT_EQ(model.TabIndex(), 1);
    // -1 says that no object held the focus before, so there is no old mark to erase.
    EXPECT_EQ(model.OldFocusObj(), -1);
}

TEST_F(ObjectCommandsTest, FullKindsAndAFullObjectList)
{
    std::string text;
    // Twenty boxes to a row, 12 pixels apart: number 45 lands at x = 5 * 12 = 60, y = 2 * 12 = 24.
    // No box starts beyond x = 228, which keeps the radio button's spot at x = 300 clear of them.
    for (int i = 1; i <= 501; ++i)
        text += "/CHECK (" + std::to_string(i % 20 * 12) + " " + std::to_string(i / 20 * 12) + " c" +
                std::to_string(i) + ")\r\n";
    text += "/RADIO (300 220 late 1)\r\n";
    Form(text);
    EXPECT_EQ(model.ObjTypeCount()[kCheck], 500);  // the 501st is ignored entirely
    EXPECT_EQ(model.ObjectCount(), 500);
    // The radio button is stored but not listed, so neither drawn nor focused.
    EXPECT_EQ(model.ObjTypeCount()[kRadio], 1);
    // Names are looked up through the object list, so a record that found no room there gives 0,
    // as an unknown name does.
    EXPECT_EQ(model.GetObjectIndexByName("late"), 0);
    EXPECT_EQ(Px(305, 225), picturetest::White);
}

TEST_F(ObjectCommandsTest, WithoutAModelObjectLinesDrawNothing)
{
    // Takes away the model the fixture had set. The layers and the run are then called directly,
    // as Form would also empty the model that is no longer in use.
    script.SetModel(nullptr);
    MakeLayers(100, 100);
    Run("/CHECK (10 10 box)\r\n/ENTRYBOX (10 40 5 e)\r\n");
    EXPECT_TRUE(AreaIs(0, 0, 99, 99, picturetest::White));
}
