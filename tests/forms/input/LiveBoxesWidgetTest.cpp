// The live boxes as Qt controls over a form picture: typing into the entry
// box, picking list lines, and their keys reaching the forms input.
#include "InputFixture.h"

#include "forms/gui/LiveBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QWidget>

using namespace mv::forms;
using namespace inputtest;

namespace {

// The window's side: the live-control calls go to the Qt boxes.
class BoxWindow : public RecordingFormsWindow {
public:
    // The window keeps only a reference, so the boxes must outlive it.
    explicit BoxWindow(gui::LiveBoxes& b) : boxes(b) {}
    gui::LiveBoxes& boxes;
    // This override and those below pass straight on without calling the base class, so the state
    // of a control has to be read from the Qt widgets and not from what the base would have
    // recorded.
    void HideLiveControl(LiveControl c) override { boxes.HideLiveControl(c); }
    void EmptyLiveControl(LiveControl c) override { boxes.EmptyLiveControl(c); }
    void BlockLiveControlSignals(bool b) override { boxes.BlockLiveControlSignals(b); }
    bool LiveControlVisible(LiveControl c) override { return boxes.LiveControlVisible(c); }
    std::string EntryBoxText(LiveControl c) override { return boxes.EntryBoxText(c); }
    int SinglePickListIndex() override { return boxes.SinglePickListIndex(); }
    int MultiPickLineCount() override { return boxes.MultiPickLineCount(); }
    bool MultiPickSelected(int line) override { return boxes.MultiPickSelected(line); }
    void PlaceLiveControl(LiveControl c, int l, int t, int w, int h) override { boxes.PlaceLiveControl(c, l, t, w, h); }
    void MoveLiveControl(LiveControl c, int l, int t) override { boxes.MoveLiveControl(c, l, t); }
    void SetLiveControlColours(LiveControl c, int f, int b) override { boxes.SetLiveControlColours(c, f, b); }
    void SetLiveControlFont(LiveControl c, const std::string& f, int s) override { boxes.SetLiveControlFont(c, f, s); }
    void SetEntryBoxMaxLength(LiveControl c, int n) override { boxes.SetEntryBoxMaxLength(c, n); }
    void SetEntryBoxAlignment(LiveControl c, int a) override { boxes.SetEntryBoxAlignment(c, a); }
    void SetEntryBoxText(LiveControl c, const std::string& t) override { boxes.SetEntryBoxText(c, t); }
    void SetEntryBoxCaret(LiveControl c, int p) override { boxes.SetEntryBoxCaret(c, p); }
    void AddPickItem(LiveControl c, const std::string& t, int p) override { boxes.AddPickItem(c, t, p); }
    void SetSinglePickListIndex(int i) override { boxes.SetSinglePickListIndex(i); }
    void SetMultiPickSelected(int l, bool s) override { boxes.SetMultiPickSelected(l, s); }
    void InsertPickItems(LiveControl c, std::span<const std::string> items) override { boxes.InsertPickItems(c, items); }
    void SetMultiPickSelection(const std::vector<bool>& s) override { boxes.SetMultiPickSelection(s); }
    std::string PickItemText(LiveControl c, int l) override { return boxes.PickItemText(c, l); }
    void ShowLiveControl(LiveControl c) override { boxes.ShowLiveControl(c); }
    void FocusLiveControl(LiveControl c) override { boxes.FocusLiveControl(c); }
};

} // namespace

// Joins the shared input fixture to real Qt widgets: the model talks to the port, the port to the
// boxes, and keys typed into a box go back through the input object. Tests therefore drive the
// widgets and check the model, the focus and the sent messages.
class LiveBoxesWidgetTest : public InputTest {
protected:
    // The order of these three members matters: the boxes are built on the picture and the port on
    // the boxes, and destruction runs the other way round.
    QWidget picture;
    gui::LiveBoxes boxes{&picture};
    BoxWindow port{boxes};

    void SetUp() override
    {
        InputTest::SetUp();
        // The picture has to be shown, because Qt reports a child widget as visible only while its
        // parents are.
        picture.resize(320, 240);
        picture.show();
        boxes.SetInput(&input);
        model.SetWindow(&port);
        // Loading the form comes last, when the input and the window are connected: it puts the
        // focus on NAME, and the tests expect that box to be open already.
        Sample();
    }
    // The port is destroyed before the base fixture's members, so the model must let go of it
    // first.
    void TearDown() override { model.SetWindow(nullptr); }

    // The casts in these four helpers are unchecked, so each control must be paired with its real
    // widget class. The widgets can be fetched before their box has been opened.
    QLineEdit* Entry0() { return static_cast<QLineEdit*>(boxes.Widget(LiveControl::EntryBox0)); }
    QPlainTextEdit* Entry1() { return static_cast<QPlainTextEdit*>(boxes.Widget(LiveControl::EntryBox1)); }
    QComboBox* Single() { return static_cast<QComboBox*>(boxes.Widget(LiveControl::SinglePickBox)); }
    QListWidget* Multi() { return static_cast<QListWidget*>(boxes.Widget(LiveControl::MultiPickBox)); }
    // The message expected when an object's changed value is committed: its index and three zeros,
    // so index 4 gives "4,0,0,0".
    std::string Sent(int a) { return std::to_string(a) + ",0,0,0"; }
};

TEST_F(LiveBoxesWidgetTest, TypingIntoTheEntryBoxAndTabbing)
{
    ASSERT_EQ(FocusName(), "NAME");
    ASSERT_TRUE(Entry0()->isVisible());
    EXPECT_EQ(Entry0()->geometry(), QRect(14, 12, 82, 16));
    EXPECT_EQ(Entry0()->maxLength(), 10);
    QTest::keyClicks(Entry0(), "abc");
    EXPECT_EQ(Entry0()->text(), "abc");
    // Tab commits and moves on; no character reaches the box.
    QTest::keyClick(Entry0(), Qt::Key_Tab);
    // Leaving the box is what stores the text in the model and sends one message for NAME.
    EXPECT_EQ(model.CursorAt(1)->Text, "abc");
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("NAME"))}));
    EXPECT_EQ(FocusName(), "save");
    EXPECT_FALSE(Entry0()->isVisible());
    // Back to the box: the stored text, the caret after it; Enter sends
    // nothing unchanged and goes on to the next entry box or pick list.
    sent.clear();
    Focus(Obj("NAME"));
    EXPECT_EQ(Entry0()->text(), "abc");
    EXPECT_EQ(Entry0()->cursorPosition(), 3);
    QTest::keyClick(Entry0(), Qt::Key_Return);
    EXPECT_TRUE(sent.empty());
    // Tab went from this same box to the save button; Enter passes over the button and stops at
    // the pick list.
    EXPECT_EQ(FocusName(), "colour");
}

TEST_F(LiveBoxesWidgetTest, SeveralLinesKeepEnterAndTakeShiftEnter)
{
    Focus(Obj("notes"));
    ASSERT_TRUE(Entry1()->isVisible());
    QTest::keyClicks(Entry1(), "ab");
    QTest::keyClick(Entry1(), Qt::Key_Return);
    QTest::keyClicks(Entry1(), "cd");
    QTest::keyClick(Entry1(), Qt::Key_Tab);  // no Tab character: it leaves the box
    // The Enter typed between the two parts is stored as CR LF, and the Tab leaves nothing in the
    // text.
    EXPECT_EQ(model.CursorAt(2)->Text, "ab\r\ncd");
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("notes"))}));
}

TEST_F(LiveBoxesWidgetTest, SeveralLinesKeepToTheCharacterLimit)
{
    Focus(Obj("notes"));
    const int limit = model.CursorAt(2)->MaxChars;
    // With more than 4 characters allowed, at least two letters come before the line break, which
    // the edit at position 1 below relies on.
    ASSERT_GT(limit, 4);
    // Typing past the limit: a line break counts as two characters.
    QTest::keyClicks(Entry1(), std::string(static_cast<size_t>(limit - 3), 'a').c_str());
    QTest::keyClick(Entry1(), Qt::Key_Return);
    QTest::keyClicks(Entry1(), "bcd");
    // The letters take limit - 3, the break 2 and "b" the last one, so "c" and "d" are refused.
    const std::string full = std::string(static_cast<size_t>(limit - 3), 'a') + "\r\nb";
    EXPECT_EQ(boxes.EntryBoxText(LiveControl::EntryBox1), full);
    // A paste in the middle keeps only what fits; the text after it stays.
    QTextCursor at = Entry1()->textCursor();
    at.setPosition(1);
    Entry1()->setTextCursor(at);
    // Removes the first letter, which leaves room for exactly one character and the caret at 0.
    QTest::keyClick(Entry1(), Qt::Key_Backspace);
    // This insertion comes without a key event, so the limit has to hold for changes to the text
    // and not just for typing.
    Entry1()->insertPlainText("XYZ");
    EXPECT_EQ(boxes.EntryBoxText(LiveControl::EntryBox1), "X" + full.substr(1));
    EXPECT_EQ(Entry1()->textCursor().position(), 1) << "the caret after what was kept";
    // Text the box is given is not cut, and deleting from it is allowed.
    const std::string longer(static_cast<size_t>(limit + 5), 'q');
    // Signals are blocked around the fill so that it isn't taken for an edit by the user.
    boxes.BlockLiveControlSignals(true);
    boxes.SetEntryBoxText(LiveControl::EntryBox1, longer);
    boxes.BlockLiveControlSignals(false);
    EXPECT_EQ(boxes.EntryBoxText(LiveControl::EntryBox1), longer);
    Entry1()->moveCursor(QTextCursor::End);
    QTest::keyClick(Entry1(), Qt::Key_Backspace);
    // After the deletion the text is still 4 over the limit, so neither letter gets in.
    QTest::keyClicks(Entry1(), "zz");
    EXPECT_EQ(boxes.EntryBoxText(LiveControl::EntryBox1), longer.substr(0, longer.size() - 1));
}

TEST_F(LiveBoxesWidgetTest, PlainHomeStaysInTheBoxAsCtrlHome)
{
    Focus(Obj("notes"));
    QTest::keyClicks(Entry1(), "ab");
    QTest::keyClick(Entry1(), Qt::Key_Return);
    QTest::keyClicks(Entry1(), "cd");
    QTest::keyClick(Entry1(), Qt::Key_Home);
    // The caret was at 5, after "cd"; Qt's own Home would have stopped at 3, the start of the
    // second line.
    EXPECT_EQ(Entry1()->textCursor().position(), 0);  // the start of the whole text
    EXPECT_EQ(FocusName(), "notes");
    QTest::keyClick(Entry1(), Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "NAME");
}

TEST_F(LiveBoxesWidgetTest, PlainHomeAndEndMoveInTheOneLineBox)
{
    ASSERT_EQ(FocusName(), "NAME");
    ASSERT_TRUE(Entry0()->isVisible());
    // Eight characters, so the "x" and "E" added later fill the box to its limit of 10.
    QTest::keyClicks(Entry0(), "Acme Ltd");
    QTest::keyClick(Entry0(), Qt::Key_Home);
    QTest::keyClicks(Entry0(), "x");
    EXPECT_EQ(Entry0()->text(), "xAcme Ltd");
    // Brings the caret back to the front, so that "E" can land at the end only if the End key
    // works.
    for (int i = 0; i < 3; ++i) QTest::keyClick(Entry0(), Qt::Key_Left);
    QTest::keyClick(Entry0(), Qt::Key_End);
    QTest::keyClicks(Entry0(), "E");
    EXPECT_EQ(Entry0()->text(), "xAcme LtdE");
    EXPECT_EQ(FocusName(), "NAME");
    EXPECT_TRUE(sent.empty());
    // With a modifier they leave the box for the last and first tab stops.
    QTest::keyClick(Entry0(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_NE(FocusName(), "NAME");
    EXPECT_EQ(model.CursorAt(1)->Text, "xAcme LtdE");
}

TEST_F(LiveBoxesWidgetTest, PickingListLines)
{
    Focus(Obj("colour"));
    ASSERT_TRUE(Single()->isVisible());
    EXPECT_EQ(Single()->count(), 3);
    // No line is chosen yet, which Qt reports as -1.
    EXPECT_EQ(Single()->currentIndex(), -1);
    Single()->setCurrentIndex(1);
    QTest::keyClick(Single(), Qt::Key_Return);
    EXPECT_EQ(model.PickAt(1)->SelList, (std::vector<std::string>{"", "green"}));
    EXPECT_EQ(FocusName(), "sizes");
    ASSERT_TRUE(Multi()->isVisible());
    Multi()->item(0)->setSelected(true);
    Multi()->item(3)->setSelected(true);
    // Drops what was sent before, so that the check below sees only the message for sizes.
    sent.clear();
    QTest::keyClick(Multi(), Qt::Key_Tab);
    EXPECT_EQ(model.PickAt(2)->SelCount, 2);
    // Two lines are chosen but the list has three entries, because SelCount leaves out slot 0.
    EXPECT_EQ(model.PickAt(2)->SelList, (std::vector<std::string>{"", "S", "XL"}));
    EXPECT_EQ(sent, (std::vector<std::string>{Sent(Obj("sizes"))}));
}

TEST_F(LiveBoxesWidgetTest, FillingSendsNoChangeSignals)
{
    int changes = 0;
    QObject::connect(Entry0(), &QLineEdit::textChanged, [&] { ++changes; });
    QObject::connect(Single(), &QComboBox::currentIndexChanged, [&] { ++changes; });
    // The focus must be elsewhere while the model is changed, since the box takes its text from
    // the model when it opens.
    Focus(Obj("save"));
    model.CursorAt(1)->Text = "xyz";
    Focus(Obj("NAME"));
    EXPECT_EQ(Entry0()->text(), "xyz");
    // The value matches the line "green" although its letter case differs.
    model.PickAt(1)->SelList = {"", "GREEN"};
    model.PickAt(1)->SelCount = 1;
    Focus(Obj("colour"));
    EXPECT_EQ(Single()->currentIndex(), 1);
    // Both widgets did change, so a count of 0 shows that their signals were held back during the
    // fill.
    EXPECT_EQ(changes, 0);
}

TEST_F(LiveBoxesWidgetTest, ALongHostValueFillsEachBoxInOneStep)
{
    // A multi-pick value of 3000 items with every third one chosen, sent in
    // other letter case, and a single-pick value of 3000 items.
    std::string items, chosen;
    for (int i = 0; i < 3000; ++i) {
        items += "|item" + std::to_string(i);
        if (i % 3 == 0) chosen += "|ITEM" + std::to_string(i);
    }
    // The value lists the items, then a star, then the chosen ones:
    // "|item0|item1...|*|ITEM0|ITEM3...|".
    model.SetPickListValue(2, items + "|*" + chosen + "|");
    model.SetPickListValue(1, items + "|*|item2999|");
    ASSERT_EQ(model.PickAt(2)->Count, 3000);
    ASSERT_EQ(model.PickAt(2)->SelCount, 1000);

    int multiInserts = 0, singleInserts = 0;
    // Connected after the values are set and before a box opens, so that only the filling is
    // counted. Qt emits this once per insertion, so adding line by line would give 3000.
    QObject::connect(Multi()->model(), &QAbstractItemModel::rowsInserted, [&] { ++multiInserts; });
    QObject::connect(Single()->model(), &QAbstractItemModel::rowsInserted, [&] { ++singleInserts; });
    Focus(Obj("sizes"));
    ASSERT_EQ(Multi()->count(), 3000);
    EXPECT_EQ(multiInserts, 1) << "the rows go in at once";
    EXPECT_EQ(Multi()->selectedItems().size(), 1000);
    // Samples both ends of the list: 2997 is the last chosen line, and 2999 leaves a remainder of
    // 2.
    for (int k : {0, 1, 2, 3, 2997, 2999})
        EXPECT_EQ(Multi()->item(k)->isSelected(), k % 3 == 0) << k;
    EXPECT_EQ(Multi()->item(2999)->text(), "item2999");
    // Nothing changed: leaving the box sends nothing.
    QTest::keyClick(Multi(), Qt::Key_Tab);
    // The other letter case of the chosen items doesn't count as a change either.
    EXPECT_TRUE(sent.empty());

    Focus(Obj("colour"));
    ASSERT_EQ(Single()->count(), 3000);
    EXPECT_EQ(singleInserts, 1);
    EXPECT_EQ(Single()->currentIndex(), 2999);
}

TEST_F(LiveBoxesWidgetTest, FunctionKeysInABoxPressTheirButton)
{
    ASSERT_TRUE(Entry0()->isVisible());
    QTest::keyClicks(Entry0(), "ab");
    // Press and release are separate calls so that the button can be checked while the key is
    // down.
    QTest::keyPress(Entry0(), Qt::Key_F5);
    EXPECT_TRUE(engine.ShowButtonDown());
    // Only the key message goes out: the "ab" typed so far isn't committed by it.
    EXPECT_EQ(sent, (std::vector<std::string>{"key save"}));
    QTest::keyRelease(Entry0(), Qt::Key_F5);
    // A release waits a moment for a repeat's press, then lifts the button.
    EXPECT_TRUE(engine.ShowButtonDown());
    // Runs the event loop until the button is up, and fails if that takes more than 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine.ShowButtonDown(); }, 5000));
    EXPECT_EQ(Entry0()->text(), "ab");
}
