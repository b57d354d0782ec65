// Host command lines on a live form: values, GOTO and ONERROR.
#include "ObjectsFixture.h"

#include "forms/HostCommands.h"
#include "platform/Platform.h"

using namespace mv::forms;
using namespace objectstest;

// Feeds single host lines to a live form, then checks the records, the model's pending redraw
// indexes and the pixels on the layers. SetUp builds a form in which the two pick lists share one
// name and the two display fields another, differing only in case; Cmd then hands over one line at
// a time. A value line changes the records and draws on the layers, and the redraw callback here
// merely counts, so the pending indexes stay set for the tests to read. Error lines end at the
// recording desktop instead.
class HostCommandsTest : public ObjectsTest {
protected:
    mv::RecordingDesktop desktop;
    // Members are built in declaration order, so the desktop exists before the host is built on it
    // and is destroyed after it.
    HostCommands host{model, script, desktop};
    int redraws = 0;

    void SetUp() override
    {
        // The base step connects the script to the model, so it has to run before Form makes any
        // objects.
        ObjectsTest::SetUp();
        host.SetDisplayCursor([this] { ++redraws; });
        Form("/CHECK (10 10 agree)\r\n"
             "/ENTRYBOX (40 10 12 name DISPLAYLINES 2)\r\n"
             "/PICKLIST (10 60 6 colour)\r\n/MULTIPICK (100 60 6 colour DISPLAYLINES 3)\r\n"
             "/DISPLAYFIELD (10 140 10 note DISPLAYLINES 2)\r\n/DISPLAYFIELD (150 140 10 NOTE)\r\n"
             "/RADIO (10 200 size 1)\r\n/RADIO (30 200 size 2)\r\n/RADIO (50 200 size 3)\r\n"
             "/BUTTON (200 10 260 30 go)\r\n");
    }

    void Cmd(std::string line) { host.ExecuteHostCmd(line); }
};

TEST_F(HostCommandsTest, CheckBoxValues)
{
    struct Case {
        const char* line;
        int value;
    };
    // The box keeps its value from row to row, and each of the first seven rows flips the one
    // before, so a line that did nothing would show. A blank before the colon is ignored, but one
    // after it belongs to the value and gives false. The last row expects an empty value to leave
    // true standing.
    const Case cases[] = {{"agree:T", kTrue}, {"AGREE :F", kFalse}, {"agree:true", kTrue}, {"agree:1", kFalse},
                          {"agree:t", kTrue}, {"agree: T", kFalse}, {"agree:T", kTrue}, {"agree:", kTrue}};
    for (const Case& c : cases) {
        Cmd(c.line);
        EXPECT_EQ(model.CheckAt(1)->Value, c.value) << c.line;
    }
    EXPECT_EQ(DataPx(14, 14), 0);  // the mark is on the picture
    EXPECT_EQ(CursorPx(14, 14), 0);
    EXPECT_EQ(model.CheckIndex(), 1);
}

TEST(HostLineBreaks, DecodeTable)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A bar becomes a line break, except as the very first character or after a backslash, which
    // is dropped. In "a||b" both bars count, giving an empty line between a and b.
    const Case cases[] = {{"line one|line two", "line one\r\nline two"},
                          {"a\\|b", "a|b"},
                          {"|a", "|a"},
                          {"a||b", "a\r\n\r\nb"},
                          {"a|", "a\r\n"},
                          {"plain", "plain"}};
    for (const Case& c : cases) EXPECT_EQ(HostCommands::DecodeLineBreaks(c.in), c.out) << c.in;
}

TEST_F(HostCommandsTest, EntryBoxAndDisplayFieldTexts)
{
    Cmd("name:line one|line two");
    EXPECT_EQ(model.CursorAt(1)->Text, "line one\r\nline two");
    // Value rectangle at (44, 12): both lines drawn.
    EXPECT_GT(CountNotWhiteOn(layers.cursor, 44, 12, 44 + 96, 27), 0);
    // Text rows are 16 pixels high and cells 8 wide: the second line starts at 12 + 16 = 28, and
    // 12 cells span 96 columns.
    EXPECT_GT(CountNotWhiteOn(layers.cursor, 44, 28, 44 + 96, 43), 0);
    Cmd("name:a\\|b");
    EXPECT_EQ(model.CursorAt(1)->Text, "a|b");
    // Only the first colon ends the name; the later one and the trailing blank stay in the value.
    Cmd("name:|x: y ");
    EXPECT_EQ(model.CursorAt(1)->Text, "|x: y ");
    // Every display field of the name, whatever its case.
    Cmd("Note:ready|set");
    EXPECT_EQ(model.DisplayFieldAt(1)->Text, "ready\r\nset");
    EXPECT_EQ(model.DisplayFieldAt(2)->Text, "ready\r\nset");
    EXPECT_GT(CountNotWhiteOn(layers.cursor, 14, 142, 14 + 80, 173), 0);
    EXPECT_GT(CountNotWhiteOn(layers.cursor, 154, 142, 154 + 80, 157), 0);
}

TEST_F(HostCommandsTest, PickListsOfOneNameBothReceiveTheList)
{
    // Items before the star fill the list and those after it are the selection. Both arrays are
    // read from index 1.
    Cmd("colour:|red|green|blue|*|green|");
    for (int i : {1, 2}) {
        const PickRecord& p = *model.PickAt(i);
        EXPECT_EQ(p.Count, 3) << i;
        EXPECT_EQ(p.List[1], "red");
        EXPECT_EQ(p.List[3], "blue");
        ASSERT_EQ(p.SelCount, 1) << i;
        EXPECT_EQ(p.SelList[1], "green");
    }
    EXPECT_GT(CountNotWhiteOn(layers.cursor, 14, 62, 14 + 48, 77), 0);
    // Nothing follows the star, so the selection is empty and the text drawn for green must be
    // wiped from the field.
    Cmd("colour:|red|green|*|");
    EXPECT_EQ(model.PickAt(1)->Count, 2);
    EXPECT_EQ(model.PickAt(1)->SelCount, 0);
    EXPECT_EQ(CountNotWhiteOn(layers.cursor, 14, 62, 14 + 48, 77), 0);
    // Without a star the line empties the list, rather than leaving the two items of the line
    // before.
    Cmd("colour:|red|green|");
    EXPECT_EQ(model.PickAt(2)->Count, 0);
    EXPECT_EQ(model.PickAt(2)->SelCount, 0);
}

TEST_F(HostCommandsTest, RadioSelection)
{
    EXPECT_EQ(model.RadioAt(1)->Value, kTrue);
    Cmd("size:2");
    EXPECT_EQ(model.RadioAt(2)->Value, kTrue);
    EXPECT_EQ(model.RadioAt(1)->Value, kFalse);
    // Both indexes are left pending because two buttons need repainting: the one that gained the
    // dot and the one that lost it.
    EXPECT_EQ(model.TrueRadioIndex(), 2);
    EXPECT_EQ(model.FalseRadioIndex(), 1);
    EXPECT_EQ(CursorPx(36, 206), 0);
    EXPECT_EQ(CursorPx(16, 206), 0xFFFFFF);
    const int before = redraws;
    Cmd("size:2");  // already selected: nothing
    Cmd("size:7");  // no such member: nothing
    EXPECT_EQ(redraws, before);
    EXPECT_EQ(model.RadioAt(2)->Value, kTrue);
}

TEST_F(HostCommandsTest, GotoMovesTheFocus)
{
    const int first = model.CurFocusObj();
    Cmd("GOTO:go");
    const int go = model.GetObjectIndexByName("go");
    EXPECT_EQ(model.CurFocusObj(), go);
    EXPECT_EQ(model.OldFocusObj(), first);
    EXPECT_EQ(model.TabIndex(), model.GetTabIndex(go));
    EXPECT_EQ(redraws, 1);
    Cmd("goto:size");  // a radio group: its selected member
    // The second argument picks the member by its number; size 1 has been selected since the form
    // was built.
    EXPECT_EQ(model.CurFocusObj(), model.GetObjectIndexByName("size", 1));
    // The blank after the colon counts as part of the name, so nothing matches and the focus drops
    // to 0, meaning no object.
    Cmd("GOTO: go");
    EXPECT_EQ(model.CurFocusObj(), 0);
    Cmd("GOTO:");
    EXPECT_EQ(model.CurFocusObj(), 0);
    // Lines without a name or colon are ignored; buttons take no value.
    Cmd(":agree");
    Cmd("agree T");
    Cmd("go:x");
    EXPECT_EQ(model.CheckAt(1)->Value, kFalse);
}

TEST_F(HostCommandsTest, AValueGoesToTheFirstObjectOfTheNameInScriptOrderAndGotoToTheFirstListed)
{
    // Names that differ only in the case of ASCII letters are one name;
    // bytes above 127 are compared as they are.
    Form("/ENTRYBOX (10 100 8 Name)\r\n/ENTRYBOX (10 10 8 NAME)\r\n"
         "/ENTRYBOX (10 150 8 caf\xe9)\r\n/ENTRYBOX (10 200 8 CAF\xc9)\r\n"
         "/RADIO (200 10 Grp 1)\r\n/RADIO (220 10 GRP 2)\r\n/RADIO (240 10 other 2)\r\n");
    Cmd("name:one");
    // Record numbers follow the script, while the object list puts the box at y = 10 ahead of the
    // one at y = 100. Values and GOTO therefore reach different boxes of the same name.
    EXPECT_EQ(model.CursorAt(1)->Text, "one");  // the first made, though listed second
    EXPECT_EQ(model.CursorAt(2)->Text, "");
    Cmd("GOTO:nAmE");
    EXPECT_EQ(model.EntryIndex(model.CurFocusObj()), 2);  // the first listed
    Cmd("CAF\xe9:two");
    EXPECT_EQ(model.CursorAt(3)->Text, "two");
    EXPECT_EQ(model.CursorAt(4)->Text, "");
    Cmd("caf\xc9:three");
    EXPECT_EQ(model.CursorAt(4)->Text, "three");
    // A plain E equals neither accented byte, so both texts must stay as they were.
    Cmd("CAFE:four");
    EXPECT_EQ(model.CursorAt(3)->Text, "two");
    EXPECT_EQ(model.CursorAt(4)->Text, "three");
    // A radio value picks the member of that number in the group, whatever
    // the case its members were written in.
    Cmd("grp:2");
    EXPECT_EQ(model.RadioAt(1)->Value, kFalse);
    EXPECT_EQ(model.RadioAt(2)->Value, kTrue);
    EXPECT_EQ(model.RadioAt(3)->Value, kTrue);  // another group
    EXPECT_EQ(model.TrueRadioIndex(), 2);
    EXPECT_EQ(model.FalseRadioIndex(), 1);
    Cmd("GOTO:gRp");
    EXPECT_EQ(model.EntryIndex(model.CurFocusObj()), 2);  // the selected member
    // The focus is on the second member, but the tab position belongs to the whole group, found
    // here by name alone.
    EXPECT_EQ(model.TabIndex(), model.GetTabIndex(model.GetObjectIndexByName("grp")));
}

TEST_F(HostCommandsTest, OnErrorShowsPlainTextOneBoxAtATime)
{
    // Keeps a shown box open until ClosePlainMessage, so that a later error meets one still up.
    desktop.holdPlainMessages = true;
    Cmd("ONERROR:");
    EXPECT_EQ(desktop.beepCount, 1);
    EXPECT_TRUE(desktop.plainMessages.empty());
    EXPECT_FALSE(host.ErrorBoxUp());
    Cmd("onerror:<b>Account</b> 12: closed");
    ASSERT_EQ(desktop.plainMessages.size(), 1u);
    EXPECT_EQ(desktop.plainMessages[0], "Forms Mode Error: <b>Account</b> 12: closed");
    EXPECT_TRUE(host.ErrorBoxUp());
    Cmd("ONERROR:second");
    // Each of the three lines has beeped, even the one without text and the one that found a box
    // already open.
    EXPECT_EQ(desktop.beepCount, 3);
    EXPECT_EQ(desktop.plainMessages.size(), 1u);
    desktop.ClosePlainMessage();
    EXPECT_FALSE(host.ErrorBoxUp());
    Cmd("ONERROR:third");
    // The first and third texts make 2: the second was dropped, not saved until the box closed.
    EXPECT_EQ(desktop.plainMessages.size(), 2u);
    EXPECT_TRUE(desktop.messages.empty());  // never the rich-text message box
}
