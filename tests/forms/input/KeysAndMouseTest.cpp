// Function keys, the keys of the live boxes and the keys and mouse on the
// form picture: focus moves, value commits and the replies they send.
#include "InputFixture.h"

#include <Qt>

using namespace mv::forms;
using namespace inputtest;

class KeysTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        Sample();
    }
    using Control = RecordingFormsWindow::Control;
    Control& Box(LiveControl c) { return win.controls[c]; }
    std::string Sent(int a, int b, float x = 0, float y = 0)
    {
        std::ostringstream s;
        s << a << "," << b << "," << x << "," << y;
        return s.str();
    }
    void FocusOn(const std::string& name)
    {
        Focus(Obj(name));
        sent.clear();
    }
};

TEST_F(KeysTest, TypingIntoTheEntryBoxAndTabbingSendsItOnce)
{
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"NAME", "save", "AGREE", "colour", "sizes", "pay", "notes"}));
    ASSERT_EQ(FocusName(), "NAME");
    ASSERT_TRUE(Box(LiveControl::EntryBox0).visible);
    EXPECT_EQ(win.focus, "EntryBox(0)");
    Box(LiveControl::EntryBox0).text = "abc";
    EXPECT_TRUE(input.EntryBox_KeyDown(0, Qt::Key_Tab, Qt::NoModifier));
    EXPECT_EQ(model.CursorAt(1)->Text, "abc");
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("NAME"), 0)}));
    // The focus went on to the button: the picture has the keyboard and the
    // entry box is closed.
    EXPECT_EQ(FocusName(), "save");
    EXPECT_FALSE(Box(LiveControl::EntryBox0).visible);
    EXPECT_EQ(win.focus, "PlexaWindow");
    // Back with Shift+Tab (Backtab): the box opens with the stored text;
    // leaving it unchanged sends nothing.
    sent.clear();
    EXPECT_TRUE(input.PlexaWindow_KeyDown(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(FocusName(), "NAME");
    EXPECT_EQ(Box(LiveControl::EntryBox0).text, "abc");
    EXPECT_EQ(Box(LiveControl::EntryBox0).caret, 3);
    EXPECT_TRUE(input.EntryBox_KeyDown(0, Qt::Key_Tab, Qt::NoModifier));
    EXPECT_TRUE(sent.empty());
}

TEST_F(KeysTest, ClearingTheBoxIsAChange)
{
    model.CursorAt(1)->Text = "old";
    Focus(Obj("save"));
    FocusOn("NAME");
    Box(LiveControl::EntryBox0).text = "";
    input.EntryBox_KeyDown(0, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(model.CursorAt(1)->Text, "");
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(KeysTest, LiveBoxKeyTable)
{
    struct Case {
        LiveControl box;
        int key;
        int modifiers;
        bool taken;
    };
    const int N = Qt::NoModifier, S = Qt::ShiftModifier, C = Qt::ControlModifier;
    const auto E0 = LiveControl::EntryBox0, E1 = LiveControl::EntryBox1, SP = LiveControl::SinglePickBox,
               MP = LiveControl::MultiPickBox;
    const Case cases[] = {
        {E0, Qt::Key_Tab, N, true},    {E1, Qt::Key_Tab, N, true},    {SP, Qt::Key_Tab, N, true},
        {E0, Qt::Key_Return, N, true}, {E1, Qt::Key_Return, N, false}, {E1, Qt::Key_Return, S, true},
        {SP, Qt::Key_Return, N, true}, {MP, Qt::Key_Return, N, false}, {MP, Qt::Key_Enter, C, true},
        {E0, Qt::Key_Home, N, false},  {E0, Qt::Key_Home, S, true},    {SP, Qt::Key_End, N, false},
        {E0, Qt::Key_Left, N, false},  {E1, Qt::Key_Right, C, true},   {SP, Qt::Key_Left, N, true},
        {MP, Qt::Key_Right, N, true},  {E0, Qt::Key_Up, N, true},      {E1, Qt::Key_Down, N, false},
        {E1, Qt::Key_Down, S, true},   {SP, Qt::Key_Up, N, false},     {MP, Qt::Key_Down, S, true},
        {E0, Qt::Key_A, N, false},     {E0, Qt::Key_F5, N, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RecordingFormsWindow::Name(c.box) + " key " + std::to_string(c.key) + " mod " +
                     std::to_string(c.modifiers));
        FocusOn("NAME");
        bool taken = false;
        switch (c.box) {
        case LiveControl::EntryBox0: taken = input.EntryBox_KeyDown(0, c.key, c.modifiers); break;
        case LiveControl::EntryBox1: taken = input.EntryBox_KeyDown(1, c.key, c.modifiers); break;
        case LiveControl::SinglePickBox: taken = input.SinglePickBox_KeyDown(c.key, c.modifiers); break;
        case LiveControl::MultiPickBox: taken = input.MultiPickBox_KeyDown(c.key, c.modifiers); break;
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_FALSE(input.KeyHandlerBusy());
    }
    // A key while another key-down handler runs is left alone.
    input.SetKeyHandlerBusy(true);
    EXPECT_FALSE(input.EntryBox_KeyDown(0, Qt::Key_Tab, 0));
    EXPECT_FALSE(input.Form_KeyDown(Qt::Key_F5, 0));
    EXPECT_FALSE(input.PlexaWindow_KeyDown(Qt::Key_Tab, 0));
    input.SetKeyHandlerBusy(false);
    // The character events: no Tab in either box, no Enter in the one-line box.
    EXPECT_TRUE(input.EntryBox_KeyPress(0, 9));
    EXPECT_TRUE(input.EntryBox_KeyPress(0, 13));
    EXPECT_TRUE(input.EntryBox_KeyPress(1, 9));
    EXPECT_FALSE(input.EntryBox_KeyPress(1, 13));
    EXPECT_FALSE(input.EntryBox_KeyPress(0, 'a'));
}

TEST_F(KeysTest, PictureKeysMoveTheFocus)
{
    FocusOn("AGREE");
    struct Step {
        int key, modifiers;
        std::string focus;
    };
    // Tab order: NAME, save, AGREE, colour, sizes, pay, notes.
    const Step steps[] = {
        {Qt::Key_Tab, 0, "colour"},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(input.PlexaWindow_KeyDown(s.key, s.modifiers));
        EXPECT_EQ(FocusName(), s.focus);
    }
    // From the pick list Tab goes on to the multi-pick list, Shift+Tab back.
    EXPECT_TRUE(input.SinglePickBox_KeyDown(Qt::Key_Tab, 0));
    EXPECT_EQ(FocusName(), "sizes");
    EXPECT_TRUE(Box(LiveControl::MultiPickBox).visible);
    EXPECT_TRUE(input.MultiPickBox_KeyDown(Qt::Key_Tab, Qt::ShiftModifier));
    EXPECT_EQ(FocusName(), "colour");
    // Home from the picture goes to the first stop, End to the last.
    FocusOn("AGREE");
    EXPECT_TRUE(input.PlexaWindow_KeyDown(Qt::Key_Home, 0));
    EXPECT_EQ(FocusName(), "NAME");
    FocusOn("save");
    EXPECT_TRUE(input.PlexaWindow_KeyDown(Qt::Key_End, 0));
    EXPECT_EQ(FocusName(), "notes");
    EXPECT_TRUE(Box(LiveControl::EntryBox1).visible);
    // Enter with nothing focused is not taken; its character is swallowed.
    Focus(0);
    EXPECT_FALSE(input.PlexaWindow_KeyDown(Qt::Key_Return, 0));
    EXPECT_TRUE(input.PlexaWindow_KeyPress(13));
    EXPECT_FALSE(input.PlexaWindow_KeyDown(Qt::Key_A, 0));
    EXPECT_TRUE(sent.empty());
}

TEST_F(KeysTest, EnterActsOnButtonCheckBoxAndRadio)
{
    FocusOn("AGREE");
    EXPECT_TRUE(input.PlexaWindow_KeyDown(Qt::Key_Return, 0));
    EXPECT_EQ(model.CheckAt(1)->Value, kTrue);
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("AGREE"), 0)}));
    // The box's new look reached the cursor layer.
    EXPECT_EQ(model.CheckIndex(), 0);
    sent.clear();
    input.PlexaWindow_KeyDown(Qt::Key_Return, 0);
    EXPECT_EQ(model.CheckAt(1)->Value, kFalse);
    EXPECT_EQ(sent.size(), 1u);

    // The button: drawn pressed, sent with itself as the named object, held
    // for a tenth of a second through the event-running wait, drawn released.
    FocusOn("save");
    waits.clear();
    EXPECT_TRUE(input.PlexaWindow_KeyDown(Qt::Key_Enter, 0));
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("save"), Obj("save"))}));
    ASSERT_FALSE(waits.empty());
    EXPECT_LE(waits[0], 0.1);
    EXPECT_GT(waits[0], 0.05);
    EXPECT_FALSE(engine.ShowButtonDown());
    EXPECT_EQ(CursorPx(230, 10), 0xFFFFFF);  // the released (focus) look

    // Radio: the unselected member is selected and sent, the selected one
    // sends nothing.
    const int pay2 = model.GetObjectIndexByType(kRadio, 2);
    Focus(pay2);
    sent.clear();
    input.PlexaWindow_KeyDown(Qt::Key_Return, 0);
    EXPECT_EQ(model.RadioAt(2)->Value, kTrue);
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(pay2, 0)}));
    sent.clear();
    input.PlexaWindow_KeyDown(Qt::Key_Return, 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(KeysTest, TheButtonIsHeldDownForATenthOfASecondOfTheProgramsClock)
{
    // Waits that take no time and move the clock on by what they were asked
    // (the fuzz run's): one wait holds the button.
    double now = 100;
    input.Calls().Clock = [&] { return now; };
    input.Calls().WaitWithEvents = [&](double seconds) {
        waits.push_back(seconds);
        now += seconds;
    };
    FocusOn("save");
    waits.clear();
    EXPECT_TRUE(input.PlexaWindow_KeyDown(Qt::Key_Return, 0));
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("save"), Obj("save"))}));
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_DOUBLE_EQ(waits[0], 0.1);
    EXPECT_FALSE(engine.ShowButtonDown());
}

TEST_F(KeysTest, ArrowsWithAModifierLeaveARadioGroup)
{
    const int pay1 = model.GetObjectIndexByType(kRadio, 1), pay2 = model.GetObjectIndexByType(kRadio, 2);
    Focus(pay1);
    input.PlexaWindow_KeyDown(Qt::Key_Right, 0);
    EXPECT_EQ(model.CurFocusObj(), pay2);
    input.PlexaWindow_KeyDown(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "notes");
}

TEST_F(KeysTest, FunctionKeysPressTheirButtons)
{
    // F5 is bound to the button "save": pressed on key down and the key's
    // text sent; released on key up.
    ASSERT_EQ(model.FunctionObj()[4], 1);
    EXPECT_TRUE(input.Form_KeyDown(Qt::Key_F5, 0));
    EXPECT_EQ(sent, (std::vector<std::string>{"key save"}));
    EXPECT_TRUE(engine.ShowButtonDown());
    EXPECT_FALSE(engine.FocusRedrawHold());
    EXPECT_EQ(CursorPx(230, 10), 0x808080);  // pressed: grey inner top
    EXPECT_EQ(CursorPx(230, 29), 0xFFFFFF);
    // The focus and the keyboard stay where they were; a repeat sends
    // nothing.
    EXPECT_EQ(FocusName(), "NAME");
    EXPECT_EQ(win.focus, "EntryBox(0)");
    EXPECT_TRUE(input.Form_KeyDown(Qt::Key_F5, 0));
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(input.Form_KeyUp(Qt::Key_F5, 0));
    EXPECT_FALSE(engine.ShowButtonDown());
    EXPECT_EQ(win.focus, "EntryBox(0)");
    // Released while the focus is elsewhere: as the form draws it, no ring.
    for (const auto& [x, y] : {std::pair{230, 10}, std::pair{230, 29}, std::pair{199, 9}})
        EXPECT_EQ(CursorPx(x, y), DataPx(x, y)) << x << "," << y;
    // F7 has a text and no button: sent on every key down.
    sent.clear();
    input.Form_KeyDown(Qt::Key_F7, 0);
    input.Form_KeyDown(Qt::Key_F7, 0);
    EXPECT_TRUE(input.Form_KeyUp(Qt::Key_F7, 0));
    EXPECT_EQ(sent, (std::vector<std::string>{"key print", "key print"}));
    // F9 has nothing: swallowed, nothing sent. Other keys pass.
    sent.clear();
    EXPECT_TRUE(input.Form_KeyDown(Qt::Key_F9, 0));
    EXPECT_FALSE(input.Form_KeyDown(Qt::Key_Tab, 0));
    EXPECT_FALSE(input.Form_KeyUp(Qt::Key_A, 0));
    EXPECT_TRUE(sent.empty());
}

TEST_F(KeysTest, PickCommits)
{
    FocusOn("colour");
    Control& single = Box(LiveControl::SinglePickBox);
    EXPECT_EQ(single.lines, (std::vector<std::string>{"red", "green", " blue "}));
    EXPECT_EQ(single.listIndex, -1);
    // A line with blanks is stored as the list shows it.
    single.listIndex = 2;
    input.SinglePickBox_KeyDown(Qt::Key_Return, 0);
    const PickRecord* p = model.PickAt(1);
    EXPECT_EQ(p->SelCount, 1);
    EXPECT_EQ(p->SelList, (std::vector<std::string>{"", " blue "}));
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("colour"), 0)}));
    // Opened again it shows the stored line; no line chosen stores SelCount 0.
    FocusOn("colour");
    EXPECT_EQ(single.listIndex, 2);
    EXPECT_EQ(model.OldListIndex(), 2);
    single.listIndex = -1;
    input.SinglePickBox_KeyDown(Qt::Key_Tab, 0);
    EXPECT_EQ(model.PickAt(1)->SelCount, 0);
    EXPECT_EQ(sent.size(), 1u);

    // The multi-pick list: an item named twice in the selection counts once.
    PickRecord* m = model.PickAt(2);
    m->SelList = {"", "m", "M", "xl"};
    m->SelCount = 3;
    FocusOn("sizes");
    Control& multi = Box(LiveControl::MultiPickBox);
    EXPECT_EQ(multi.selected, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(model.OldSelCount(), 2);
    // Unchanged: nothing sent.
    input.MultiPickBox_KeyDown(Qt::Key_Left, 0);
    EXPECT_TRUE(sent.empty());
    FocusOn("sizes");
    multi.selected = {true, true, false, false};
    multi.lines[0] = "  S ";
    input.MultiPickBox_KeyDown(Qt::Key_Right, 0);
    EXPECT_EQ(m->SelCount, 2);
    EXPECT_EQ(m->SelList, (std::vector<std::string>{"", "S", "M"}));
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("sizes"), 0)}));
    // Nothing selected: SelCount 0.
    FocusOn("sizes");
    multi.selected = {false, false, false, false};
    input.MultiPickBox_KeyDown(-1, 0);
    EXPECT_EQ(m->SelCount, 0);
    EXPECT_EQ(FocusName(), "sizes");  // a commit only
}

TEST_F(KeysTest, HostValueReloadsTheOpenPickBoxWithoutDoubling)
{
    FocusOn("colour");
    model.SetPickIndex(1);
    engine.DisplayCursor();
    EXPECT_EQ(Box(LiveControl::SinglePickBox).lines.size(), 3u);
}

class MouseTest : public KeysTest {
protected:
    void Click(float x, float y)
    {
        input.PlexaWindow_MouseMove(0, 0, x, y);
        input.PlexaWindow_MouseDown(1, 0, x, y);
        input.PlexaWindow_MouseUp(1, 0, x, y);
    }
};

TEST_F(MouseTest, ClickingACheckBoxFocusesAndInvertsIt)
{
    Box(LiveControl::EntryBox0).text = "abc";
    Click(15, 45);
    // The open entry box's changed value first, then the check box.
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("NAME"), 0), Sent(Obj("AGREE"), 0)}));
    EXPECT_EQ(FocusName(), "AGREE");
    EXPECT_EQ(model.CheckAt(1)->Value, kTrue);
    EXPECT_EQ(model.TabIndex(), model.GetTabIndex(Obj("AGREE")));
    sent.clear();
    Click(15, 45);
    EXPECT_EQ(model.CheckAt(1)->Value, kFalse);
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("AGREE"), 0)}));
}

TEST_F(MouseTest, ButtonsSendWithTheObjectFocusedBefore)
{
    FocusOn("AGREE");
    input.PlexaWindow_MouseMove(0, 0, 230, 20);
    input.PlexaWindow_MouseDown(1, 0, 230, 20);
    EXPECT_TRUE(engine.ShowButtonDown());
    EXPECT_EQ(input.ButtonDownIndex(), 1);
    EXPECT_EQ(CursorPx(230, 10), 0x808080);  // drawn pressed
    EXPECT_FALSE(engine.FocusRedrawHold());
    input.PlexaWindow_MouseUp(1, 0, 230, 20);
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("save"), Obj("AGREE"))}));
    EXPECT_EQ(input.ButtonDownIndex(), 0);
    EXPECT_FALSE(engine.ShowButtonDown());
    sent.clear();
    Click(230, 20);
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("save"), Obj("save"))}));
    // Pressed on the button and released on empty space: nothing is sent and
    // no object keeps the focus.
    sent.clear();
    input.PlexaWindow_MouseDown(1, 0, 230, 20);
    input.PlexaWindow_MouseUp(1, 0, 300, 230);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(model.CurFocusObj(), 0);
    EXPECT_FALSE(engine.ShowButtonDown());
}

TEST_F(MouseTest, ClickMapPointsInScriptUnits)
{
    struct Case {
        int step;
        float x, y;       // in the picture
        float sx, sy;     // sent, from the map's corner in script units
    };
    for (const Case c : {Case{2, 210, 105, 10, 5}, Case{3, 262.5f, 131.25f, 10, 5}, Case{1, 168, 84, 10, 5}}) {
        SCOPED_TRACE(c.step);
        Sample(c.step);
        Click(c.x, c.y);
        EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("region"), 0, c.sx, c.sy)}));
        EXPECT_EQ(model.CurFocusObj(), 0);
        sent.clear();
        Click(c.x, c.y);
        EXPECT_EQ(sent.size(), 1u);
    }
    // With the view scrolled, the scroll offset counts.
    Sample();
    engine.View.Xoffset = 2;
    engine.View.Yoffset = 1;
    Click(210 - 16, 105 - 16);
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("region"), 0, 10, 5)}));
}

TEST_F(MouseTest, MouseMarksFollowThePointer)
{
    input.PlexaWindow_MouseMove(0, 0, 15, 45);
    EXPECT_EQ(model.CurMouseObj(), Obj("AGREE"));
    EXPECT_EQ(model.OldMouseObj(), Obj("AGREE"));
    EXPECT_EQ(CursorPx(9, 39), 0x808080);
    input.PlexaWindow_MouseMove(0, 0, 300, 230);
    EXPECT_EQ(model.OldMouseObj(), 0);
    EXPECT_EQ(CursorPx(9, 39), DataPx(9, 39));
    // With the debug panel up, or no objects, the mouse does nothing.
    model.SetDebugPanelShown(true);
    input.PlexaWindow_MouseMove(0, 0, 15, 45);
    Click(15, 45);
    EXPECT_EQ(model.CurMouseObj(), 0);
    EXPECT_EQ(model.CheckAt(1)->Value, kFalse);
    EXPECT_TRUE(sent.empty());
}
