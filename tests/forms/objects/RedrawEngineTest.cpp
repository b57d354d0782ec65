// The redraw engine's fixed order of requests, its copies to the window and
// the object areas it restores.
#include "forms/FormsModelTestAccess.h"
#include "ObjectsFixture.h"

#include "forms/RedrawEngine.h"
#include "platform/Platform.h"
#include "support/EventsRefused.h"

#include <functional>

using namespace mv::forms;
using namespace objectstest;

class RedrawEngineTest : public ObjectsTest {
protected:
    RedrawEngine engine{model, script};
    std::vector<WindowCopy> copies;
    std::vector<std::string> steps;

    void SetUp() override
    {
        ObjectsTest::SetUp();
        engine.View.DisplayWidth = 320;
        engine.View.DisplayHeight = 240;
        RedrawEngine::Hooks hooks;
        hooks.ToWindow = [this](const WindowCopy& c) { copies.push_back(c); };
        auto named = [this](const char* what) {
            return [this, what](int kind, int index) {
                steps.push_back(std::string(what) + " " + std::to_string(kind) + "/" + std::to_string(index));
            };
        };
        hooks.DrawFocusCursor = named("focus");
        hooks.EraseFocusCursor = named("erase");
        hooks.DrawMouseCursor = named("mouse");
        hooks.SetLiveEntryText = [this](const std::string& t) {
            steps.push_back("live " + t);
            return true;
        };
        engine.SetCalls(hooks);
        Form("/ENTRYBOX (10 10 5 first)\r\n/ENTRYBOX (10 40 5 second)\r\n/CHECK (100 10 tick)\r\n"
             "/RADIO (100 40 g 1)\r\n/RADIO (100 60 g 2)\r\n/BUTTON (200 10 150 30 back)\r\n");
    }
};

TEST_F(RedrawEngineTest, NothingPendingDrawsNothing)
{
    model.SetOldFocusObj(model.CurFocusObj());
    engine.DisplayCursor();
    EXPECT_TRUE(copies.empty());
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(model.IgnorePaintEvent());
    // Suspended: the requests stay pending and the paint flag untouched.
    model.SetCheckIndex(1);
    mv::forms::RawModel(model).SuspendDisplayCursor = true;
    model.SetIgnorePaintEvent(true);
    engine.DisplayCursor();
    EXPECT_EQ(model.CheckIndex(), 1);
    EXPECT_TRUE(model.IgnorePaintEvent());
    EXPECT_TRUE(copies.empty());
}

TEST_F(RedrawEngineTest, InitializeServesNothingElse)
{
    model.SetCheckIndex(1);
    engine.SetInitializeCursor(true);
    engine.DisplayCursor();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Width, 320);
    EXPECT_EQ(copies[0].Height, 240);
    EXPECT_EQ(steps, (std::vector<std::string>{"focus 3/1"}));
    EXPECT_EQ(model.CheckIndex(), 1);
    EXPECT_EQ(model.OldFocusObj(), -1);
    copies.clear();
    steps.clear();
    engine.DisplayCursor();
    // The check box: its 8-pixel square with one pixel around it.
    ASSERT_GE(copies.size(), 1u);
    EXPECT_EQ(copies[0].LayerX, 101);
    EXPECT_EQ(copies[0].Width, 10);
    EXPECT_EQ(model.CheckIndex(), 0);
    // Then the focus step for the same focus: nothing to erase (-1).
    EXPECT_EQ(steps, (std::vector<std::string>{"erase 0/0", "focus 3/1"}));
    EXPECT_EQ(model.OldFocusObj(), model.CurFocusObj());
}

TEST_F(RedrawEngineTest, EntryValuesGoToTheLiveBoxOrTheArea)
{
    model.SetOldFocusObj(model.CurFocusObj());  // "first" holds the focus
    model.CursorAt(1)->Text = "new";
    model.SetCursorIndex(1);
    engine.DisplayCursor();
    EXPECT_EQ(steps, (std::vector<std::string>{"live new"}));
    EXPECT_EQ(model.OldEntryText(), "new");
    EXPECT_TRUE(copies.empty());
    steps.clear();
    // Not focused, under the mouse: the area restored, the mouse mark again.
    const int second = model.GetObjectIndexByName("second");
    model.SetOldMouseObj(second);
    model.SetCurMouseObj(second);
    model.CursorAt(2)->Text = "x";
    script.DrawNewData(kEntryBox, 2);
    layers.cursor.image.fill(Qt::red);
    model.SetCursorIndex(2);
    engine.DisplayCursor();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].LayerX, 10);
    EXPECT_EQ(copies[0].LayerY, 40);
    EXPECT_EQ(copies[0].Width, 48);
    EXPECT_EQ(copies[0].Height, 20);
    EXPECT_EQ(CursorPx(10, 40), DataPx(10, 40));
    EXPECT_EQ(CursorPx(57, 59), DataPx(57, 59));
    EXPECT_EQ(CursorPx(58, 40), 0x0000FF);  // nothing outside the area
    EXPECT_EQ(steps, (std::vector<std::string>{"mouse 3/2"}));
}

TEST_F(RedrawEngineTest, RadioCopiesSelectedFirst)
{
    model.SetOldFocusObj(model.CurFocusObj());
    model.SetTrueRadioIndex(2);
    model.SetFalseRadioIndex(1);
    engine.DisplayCursor();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].LayerY, 63);
    EXPECT_EQ(copies[1].LayerY, 43);
    EXPECT_EQ(copies[0].Width, 9);
    EXPECT_EQ(model.TrueRadioIndex(), 0);
    EXPECT_EQ(model.FalseRadioIndex(), 0);
}

TEST_F(RedrawEngineTest, FocusAndMouseOrder)
{
    model.SetOldFocusObj(model.CurFocusObj());
    const int tick = model.GetObjectIndexByName("tick");
    // The mouse arrives on the check box, then it takes the focus.
    model.SetCurMouseObj(tick);
    engine.DisplayCursor();
    EXPECT_EQ(steps, (std::vector<std::string>{"mouse 2/1"}));
    steps.clear();
    copies.clear();
    model.SetCurFocusObj(tick);
    engine.DisplayCursor();
    // Its mouse mark is removed (the area restored), the old focus erased,
    // the new focus drawn; no mouse mark on the focus.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].LayerX, 99);
    EXPECT_EQ(copies[0].Width, 14);
    EXPECT_EQ(steps, (std::vector<std::string>{"erase 3/1", "focus 2/1"}));
    steps.clear();
    copies.clear();
    // The mouse leaves the focus for the button: nothing erased from the focus.
    const int back = model.GetObjectIndexByName("back");
    model.SetCurMouseObj(back);
    engine.DisplayCursor();
    EXPECT_TRUE(copies.empty());
    EXPECT_EQ(steps, (std::vector<std::string>{"mouse 1/1"}));
    // A button drawn right to left is restored to the right of its first corner.
    PixelRect r;
    ASSERT_TRUE(RestoreRect(model, kButton, 1, FieldMetricsOf(2), 16, r));
    EXPECT_EQ(r.X, 199);
    EXPECT_EQ(r.W, 52);
}

TEST_F(RedrawEngineTest, DrawingLetsNoEventsRun)
{
    // A step inside the drawing that would let events run is refused and
    // reported; the event waiting meanwhile runs only afterwards.
    mv::Platform platform;
    engine.SetPlatform(&platform);
    struct Case {
        const char* what;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"a section of the redraw",
         [&] {
             RedrawEngine::Hooks hooks = engine.Calls();
             hooks.DrawFocusCursor = [&](int, int) { platform.LetEventsRun(); };
             engine.SetCalls(hooks);
             model.SetOldFocusObj(0);
             model.SetCurFocusObj(1);
             engine.DisplayCursor();
         }},
        {"the copy to the window",
         [&] {
             engine.SetToWindow([&](const WindowCopy&) { platform.WaitWithEvents(0.5); });
             engine.CopyVisibleArea();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mvtest::ExpectEventsRefusedInside(platform, c.draw);
    }
}
