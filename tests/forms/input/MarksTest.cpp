// Focus marks, mouse marks and their erasing on the cursor layer, and the
// scrolling of the view to the focused object.
#include "InputFixture.h"

#include "forms/FormMarksTestAccess.h"
#include "platform/Platform.h"
#include "support/EventsRefused.h"

#include <functional>

using namespace mv::forms;
using namespace inputtest;

class MarksTest : public InputTest {
protected:
    // Pixels of the one-pixel ring just outside (x, y, w, h) that are black on
    // the cursor layer / differ from the data layer.
    int RingWhere(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, Colour c) const
    {
        int n = 0;
        for (std::int64_t i = x - 1; i <= x + w; ++i)
            for (std::int64_t j = y - 1; j <= y + h; ++j) {
                const bool ring = i == x - 1 || i == x + w || j == y - 1 || j == y + h;
                if (ring && CursorPx(int(i), int(j)) == c) ++n;
            }
        return n;
    }
    void FocusOn(int listIndex)
    {
        Focus(listIndex);
    }
};

TEST_F(MarksTest, CheckBoxAndRadioFramesAtEachSizeStep)
{
    // The frame lies one pixel outside the scaled 12-unit square: at step 1
    // the check box at 10,40 has x 8, y 32, side 10: columns 7..18.
    struct Case {
        int step;
        std::int64_t x, y, side;
    };
    for (const Case c : {Case{1, 8, 32, 10}, Case{2, 10, 40, 12}, Case{3, 12, 50, 15}, Case{4, 16, 64, 19}}) {
        SCOPED_TRACE(c.step);
        Sample(c.step);
        FocusOn(Obj("AGREE"));
        EXPECT_EQ(RingWhere(c.x, c.y, c.side, c.side, 0), 4 * (c.side + 1));
        // Nothing else of the layer changed but the ring (the entry box's
        // marks are gone).
        int ringTraces = 0;
        for (std::int64_t i = c.x - 1; i <= c.x + c.side; ++i)
            for (std::int64_t j = c.y - 1; j <= c.y + c.side; ++j)
                if (CursorPx(int(i), int(j)) != DataPx(int(i), int(j))) ++ringTraces;
        EXPECT_EQ(Traces(), ringTraces);
        // Only the frame's area was copied.
        ASSERT_FALSE(copies.empty());
        EXPECT_EQ(copies.back().LayerX, c.x - 1);
        EXPECT_EQ(copies.back().Width, c.side + 2);
    }
}

TEST_F(MarksTest, ButtonFocusAndPressedLooks)
{
    Sample();
    const int save = Obj("save");
    FocusOn(save);
    // Focus look: grey outer ring, white inner top and left, grey inner
    // right and bottom; the inner top-right corner ends white.
    EXPECT_EQ(CursorPx(199, 9), 0x808080);
    EXPECT_EQ(CursorPx(260, 30), 0x808080);
    EXPECT_EQ(CursorPx(230, 10), 0xFFFFFF);
    EXPECT_EQ(CursorPx(259, 20), 0x808080);
    EXPECT_EQ(CursorPx(259, 10), 0xFFFFFF);
    EXPECT_EQ(CursorPx(230, 29), 0x808080);
    // Pressed: grey inner top, white inner bottom.
    engine.SetShowButtonDown(true);
    model.SetButtonIndex(1);
    engine.DisplayCursor();
    EXPECT_EQ(CursorPx(230, 10), 0x808080);
    EXPECT_EQ(CursorPx(230, 29), 0xFFFFFF);
    EXPECT_EQ(CursorPx(259, 20), 0xFFFFFF);
    // A button with a click text keeps the look it had; the area is copied.
    model.ButtonAt(1)->ClickAffect = "x";
    engine.SetShowButtonDown(false);
    model.SetButtonIndex(1);
    engine.DisplayCursor();
    model.ButtonAt(1)->FocusAffect = "x";
    copies.clear();
    const QImage before = script.Layers().cursor.image.copy();
    model.SetButtonIndex(1);
    engine.DisplayCursor();
    EXPECT_EQ(script.Layers().cursor.image, before);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].LayerX, 199);
    EXPECT_EQ(copies[0].Width, 62);
    EXPECT_EQ(copies[0].Height, 22);
}

TEST_F(MarksTest, MouseMarksByKind)
{
    Sample();
    struct Case {
        const char* name;
        std::int64_t x, y, w, h;  // the grey frame's rectangle
    };
    // Entry box, pick lists and click map: a frame on the object's own
    // outermost pixels whose bottom line is one row above its last row.
    for (const Case c : {Case{"colour", 10, 70, 29 + 5 * 8, 16 + 4}, Case{"sizes", 100, 70, 26 + 5 * 8, 3 * 16 + 2},
                         Case{"region", 200, 100, 60, 40}, Case{"notes", 10, 170, 12 * 8 + 8, 3 * 16 + 4}}) {
        SCOPED_TRACE(c.name);
        model.SetCurMouseObj(Obj(c.name));
        engine.DisplayCursor();
        EXPECT_EQ(CursorPx(int(c.x), int(c.y)), 0x808080);
        EXPECT_EQ(CursorPx(int(c.x + c.w - 1), int(c.y + 1)), 0x808080);
        EXPECT_EQ(CursorPx(int(c.x + 3), int(c.y + c.h - 2)), 0x808080);
        EXPECT_EQ(CursorPx(int(c.x + 3), int(c.y + c.h - 1)), DataPx(int(c.x + 3), int(c.y + c.h - 1)));
    }
    // Check box: a grey ring outside its square.
    model.SetCurMouseObj(Obj("AGREE"));
    engine.DisplayCursor();
    EXPECT_EQ(RingWhere(10, 40, 12, 12, 0x808080), 4 * 13);
}

TEST_F(MarksTest, MovingFocusAndMouseEverywhereLeavesNoTrace)
{
    Sample();
    // Every object holds the focus and the mouse in turn; the live boxes open
    // and close.
    for (int i = 1; i <= model.ObjectCount(); ++i) {
        model.SetCurMouseObj(i);
        engine.DisplayCursor();
        Focus(i);
        model.SetCurMouseObj(i % model.ObjectCount() + 1);
        engine.DisplayCursor();
        if (i == Obj("save")) {
            engine.SetShowButtonDown(true);
            model.SetButtonIndex(1);
            engine.DisplayCursor();
            engine.SetShowButtonDown(false);
            model.SetButtonIndex(1);
            engine.DisplayCursor();
        }
    }
    EXPECT_GT(Traces(), 0);
    // Focus and mouse off every object: the cursor layer is the data layer.
    model.SetCurFocusObj(0);
    model.SetCurMouseObj(0);
    engine.DisplayCursor();
    EXPECT_EQ(Traces(), 0);
    for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1, LiveControl::SinglePickBox,
                          LiveControl::MultiPickBox})
        EXPECT_FALSE(win.controls[c].visible);
}

TEST_F(MarksTest, EraseWidensByBorderAndShadow)
{
    struct Case {
        const char* what;
        int border, width, style, shadow, sx, sy;
        std::int64_t x, y, w, h;
    };
    // An entry box at 50,50 of 5 cells: 48 x 20 pixels.
    const Case cases[] = {
        {"plain", 0, 3, 1, 0, -2, 3, 50, 50, 48, 20},
        {"embossed 3: e = 3 - 2", 1, 3, 1, 0, 0, 0, 49, 49, 50, 22},
        {"recessed 3", 1, 3, 2, 0, 0, 0, 49, 49, 50, 22},
        {"line 3", 1, 3, 0, 0, 0, 0, 47, 47, 54, 26},
        {"width 0: at least 1", 1, 0, 0, 0, 0, 0, 49, 49, 50, 22},
        {"shadow -2, 3", 0, 0, 0, 1, -2, 3, 48, 50, 50, 23},
    };
    Form("/ENTRYBOX (50 50 5 e)\r\n", 320, 240);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CursorRecord* e = model.CursorAt(1);
        e->Border = c.border;
        e->BorderWidth = c.width;
        e->BorderStyle = c.style;
        e->Shadow = c.shadow;
        e->Sxoffset = c.sx;
        e->Syoffset = c.sy;
        PixelRect r;
        ASSERT_TRUE(marks.EraseRect(kEntryBox, 1, r));
        EXPECT_EQ(r.X, c.x);
        EXPECT_EQ(r.Y, c.y);
        EXPECT_EQ(r.W, c.w);
        EXPECT_EQ(r.H, c.h);
    }
    // Kinds without a mark erase nothing.
    PixelRect r;
    EXPECT_FALSE(marks.EraseRect(kClickMap, 1, r));
    EXPECT_FALSE(marks.EraseRect(kEntryBox, 2, r));
}

// An entry box whose border, shadow and length a hostile script chose at
// the edge of their range: its focus mark ends after as many steps as the
// layer has pixels (not one per pixel of the border's width), and the live
// box lies within what the window can show (the layer, or the visible area
// where that is larger), not as large as a window may be.
TEST_F(MarksTest, ABorderAsWideAsAScriptMayAskEnds)
{
    Form("/ENTRYBOX (50 50 5 e EMBOSSED PENWIDTH 2147483647)\r\n"
         "/ENTRYBOX (50 100 2147483647 f RECESSED PENWIDTH 2147483647 SHADOW 2147483647 -2147483648)\r\n"
         "/ENTRYBOX (-2147483648 150 5 g DISPLAYLINES 3 EMBOSSED PENWIDTH 2147483647)\r\n",
         320, 240);
    engine.View.CharWidth = script.CharWidth();
    engine.View.CharHeight = script.CharHeight();
    for (const char* name : {"e", "f", "g"}) {
        SCOPED_TRACE(name);
        model.SetCurFocusObj(Obj(name));
        engine.SetInitializeCursor(true);
        engine.DisplayCursor();
        const auto& box = win.controls[std::string(name) == "g" ? LiveControl::EntryBox1 : LiveControl::EntryBox0];
        EXPECT_TRUE(box.visible);
        EXPECT_GE(box.left, -16);
        EXPECT_GE(box.width, 0);
        EXPECT_LE(std::int64_t(box.left) + box.width, 320);
    }
    // The layers are as large as before.
    EXPECT_EQ(script.Layers().cursor.image.size(), QSize(320, 240));
}

// Every live box over a field as large as a script may ask, or lying at the
// edges of the number range, is sized from what the window can show: a
// layer of 320 x 240 in a visible area of 400 x 300 (a control as wide as
// the script's number took gigabytes once it was drawn). A box is placed
// where its field lies, less any part the window cannot show, also after
// the view scrolls.
TEST_F(MarksTest, EveryLiveBoxIsSizedFromWhatTheWindowCanShow)
{
    constexpr std::int64_t kShownWidth = 400, kShownHeight = 300, kEdge = 16;
    struct Case {
        const char* script;
        LiveControl box;
        bool sized;  // the box's height is its own (a combo box keeps its own)
    } const cases[] = {
        {"/ENTRYBOX (10 20 2147483647 x)", LiveControl::EntryBox0, true},
        {"/ENTRYBOX (10 20 2147483647 x DISPLAYLINES 2147483647)", LiveControl::EntryBox1, true},
        {"/ENTRYBOX (-2147483648 -2147483648 2147483647 x DISPLAYLINES 2147483647)", LiveControl::EntryBox1, true},
        {"/PICKLIST (10 100 2147483647 x)", LiveControl::SinglePickBox, false},
        {"/PICKLIST (-2147483648 100 2147483647 x)", LiveControl::SinglePickBox, false},
        {"/MULTIPICK (10 20 2147483647 x DISPLAYLINES 2147483647)", LiveControl::MultiPickBox, true},
        {"/MULTIPICK (2147483647 2147483647 2147483647 x DISPLAYLINES 2147483647)", LiveControl::MultiPickBox, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Form(std::string("/ENTRYBOX (10 250 5 before)\r\n") + c.script + "\r\n", 320, 240);
        engine.View.DisplayWidth = kShownWidth;
        engine.View.DisplayHeight = kShownHeight;
        engine.View.CharWidth = script.CharWidth();
        engine.View.CharHeight = script.CharHeight();
        if (auto* p = model.PickAt(1)) {
            p->List = {"", "red", "green"};
            p->Count = 2;
        }
        for (int scrolled : {0, 1}) {
            SCOPED_TRACE(scrolled);
            engine.View.Xoffset = engine.View.Yoffset = scrolled;
            Focus(Obj("x"));
            const auto& box = win.controls[c.box];
            ASSERT_TRUE(box.visible);
            // In layer pixels (the focus may have scrolled the view).
            const std::int64_t left = box.left + std::int64_t(engine.View.Xoffset) * script.CharWidth();
            const std::int64_t top = box.top + std::int64_t(engine.View.Yoffset) * script.CharHeight();
            EXPECT_GE(left, -kEdge);
            EXPECT_GE(box.width, 0);
            EXPECT_LE(left + box.width, kShownWidth);
            EXPECT_GE(top, -kEdge);
            if (c.sized) {
                EXPECT_GE(box.height, 0);
                EXPECT_LE(top + box.height, kShownHeight);
            }
            // The view moves under the open box: it keeps its place on the form.
            ++engine.View.Xoffset;
            ++engine.View.Yoffset;
            marks.MoveToNewOffSets();
            EXPECT_EQ(box.left + std::int64_t(engine.View.Xoffset) * script.CharWidth(), left);
            EXPECT_EQ(box.top + std::int64_t(engine.View.Yoffset) * script.CharHeight(), top);
            engine.View.Xoffset = engine.View.Yoffset = scrolled;
            Focus(Obj("before"));
        }
    }
}

TEST_F(MarksTest, BorderShades)
{
    const int cases[][3] = {{0x808080, 0x666666, 0x999999}, {0, 0, 0x333333}, {0xFFFFFF, 0xCCCCCC, 0xFFFFFF}};
    for (const auto& c : cases) {
        int dark = -1, light = -1;
        FormMarks::GetBorderShades(c[0], dark, light);
        EXPECT_EQ(dark, c[1]);
        EXPECT_EQ(light, c[2]);
    }
}

TEST_F(MarksTest, ScrollingToTheFocus)
{
    Sample();
    engine.View.DisplayHeight = 600;
    engine.View.CharHeight = 16;
    engine.View.CharWidth = 8;
    struct Case {
        bool vertical, horizontal;
        int xoffset, yoffset;
        std::int64_t x, y, w, h;
        int newX, newY;
        bool recopied;
    };
    const Case cases[] = {
        {true, true, 0, 10, 0, 40, 10, 30, 0, 0, true},       // above: (40 - 240) \ 16 clamped to 0
        {true, true, 0, 0, 0, 400, 10, 50, 0, 0, false},      // fully visible
        {true, true, 0, 0, 0, 900, 10, 50, 0, 33, true},      // below: (900 - 360) \ 16
        {true, true, 0, 0, 0, 1000, 10, 590, 0, 62, true},    // nearly as tall as the window: its top
        {true, true, 0, 0, 0, 700, 10, 300, 0, 26, true},     // tall and below: bottom one row inside
        {false, true, 5, 3, 16, 1000, 10, 20, 1, 3, true},    // left of the view; no vertical bar
        {false, true, 0, 0, 400, 10, 30, 20, 15, 0, true},    // past the right edge: one column spare
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        RawMarks(marks).VerticalScroll = {c.vertical, 100, 1, c.yoffset};
        RawMarks(marks).HorizontalScroll = {c.horizontal, 100, 1, c.xoffset};
        engine.View.Xoffset = c.xoffset;
        engine.View.Yoffset = c.yoffset;
        engine.View.DisplayWidth = 320;
        int written = 0;
        marks.SetScrollBarsWritten([&] { ++written; });
        copies.clear();
        RawMarks(marks).ObjRect = {c.x, c.y, c.w, c.h};
        marks.MoveDisplayForCursor();
        EXPECT_EQ(engine.View.Xoffset, c.newX);
        EXPECT_EQ(engine.View.Yoffset, c.newY);
        EXPECT_EQ(written, c.recopied ? 1 : 0);
        EXPECT_EQ(copies.size(), c.recopied ? 1u : 0u);
        if (c.recopied) {
            EXPECT_EQ(marks.VerticalScroll().Value, c.newY);
            EXPECT_EQ(marks.HorizontalScroll().Value, c.newX);
            EXPECT_EQ(marks.LastVScrollValue(), c.newY);
            EXPECT_EQ(marks.LastHScrollValue(), c.newX);
            // Its bottom and right edges inside the window.
            if (c.vertical) {
                EXPECT_LE(c.y + c.h, std::int64_t(c.newY) * 16 + 600);
            }
            EXPECT_LE(c.x + c.w, std::int64_t(c.newX) * 8 + 320);
        }
        EXPECT_EQ(marks.RedrawFocusCursor(), 0);
        EXPECT_FALSE(marks.IgnoreScrollEvent());
    }
}

TEST_F(MarksTest, ScrollMovesTheOpenEntryBoxWithTheForm)
{
    Sample();
    ASSERT_EQ(FocusName(), "NAME");
    ASSERT_TRUE(win.controls[LiveControl::EntryBox0].visible);
    EXPECT_EQ(win.controls[LiveControl::EntryBox0].left, 14);
    EXPECT_EQ(win.controls[LiveControl::EntryBox0].top, 12);
    EXPECT_EQ(win.controls[LiveControl::EntryBox0].width, 82);
    engine.View.Yoffset = 1;
    engine.View.Xoffset = 1;
    copies.clear();
    engine.SetRefreshDisplay(true);
    engine.DisplayCursor();
    EXPECT_EQ(win.controls[LiveControl::EntryBox0].left, 14 - 8);
    EXPECT_EQ(win.controls[LiveControl::EntryBox0].top, 12 - 16);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Width, 320);
}

TEST_F(MarksTest, HeldFocusDoesNotScroll)
{
    Sample();
    RawMarks(marks).VerticalScroll = {true, 40, 1, 0};
    engine.View.DisplayHeight = 100;
    engine.SetFocusRedrawHold(true);
    FocusOn(model.GetObjectIndexByType(kEntryBox, 2));
    EXPECT_EQ(engine.View.Yoffset, 0);
    engine.SetFocusRedrawHold(false);
    FocusOn(Obj("NAME"));
    FocusOn(model.GetObjectIndexByType(kEntryBox, 2));
    EXPECT_GT(engine.View.Yoffset, 0);
}

// The marks a click draws let no events run, each on its own as well as
// inside the redraw: the erase of the old focus hides the live boxes, the
// new focus shows one. A step of the window's that would let events run
// there (here the box's hide and show) is refused and reported, and the event
// waiting meanwhile runs only afterwards.
TEST_F(MarksTest, TheMarksAClickDrawsLetNoEventsRun)
{
    Sample();
    mv::Platform platform;
    engine.SetPlatform(&platform);
    // The one-line box's hide and show let events run.
    struct EventfulWindow : RecordingFormsWindow {
        mv::Platform* platform = nullptr;
        void HideLiveControl(LiveControl c) override
        {
            if (c == LiveControl::EntryBox0) platform->LetEventsRun();
            RecordingFormsWindow::HideLiveControl(c);
        }
        void ShowLiveControl(LiveControl c) override
        {
            if (c == LiveControl::EntryBox0) platform->LetEventsRun();
            RecordingFormsWindow::ShowLiveControl(c);
        }
    } window;
    window.platform = &platform;
    window.foreground = true;
    model.SetWindow(&window);
    const int name = Obj("NAME");
    ASSERT_GT(name, 0);
    struct Case {
        const char* what;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"the erase of the focus mark", [&] { marks.EraseFocusCursor(kEntryBox, model.EntryIndex(name)); }},
        {"the focus drawn on an entry box",
         [&] {
             model.SetCurFocusObj(name);
             marks.DrawFocusCursor(kEntryBox, model.EntryIndex(name));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mvtest::ExpectEventsRefusedInside(platform, c.draw);
    }
    model.SetWindow(&win);
}
