// Focus moves among the objects of a form drawn in the terminal window (the
// tab order and the arrow searches) and the scroll that shows the focus.

#include "OverlayFixture.h"

#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineFocus.h"
#include "support/TestApp.h"
#include "display/RenderingTestAccess.h"
#include "forms_inline/InlineObjectsTestAccess.h"

#include <gtest/gtest.h>

using namespace mv;
using namespace mv::forms;

namespace {

// Screen order: 1 A(80,20)  2 B(300,20)  3 D(12,40)  4 E entry row 5 col 10
// (x1 80, y1 64)  5 C(300,64)  6 G button (10,200)-(60,220)  7 M click map.
// Tab order: A B D E C.
struct SevenObjects {
    InlineObjects o;
    mvtest::InlineForm f{o};
    SevenObjects()
    {
        f.Check("A", 80, 20);
        f.Check("B", 300, 20);
        f.Check("D", 12, 40);
        f.Entry("E", 5, 10, 10);
        f.Check("C", 300, 64);
        f.Button("G", 10, 200, 60, 220);
        f.ClickMap("M", 100, 300, 200, 350);
    }
};

TEST(InlineFocus, FixtureOrder)
{
    SevenObjects s;
    ASSERT_EQ(s.o.ObjectCount(), 7);
    const int kinds[] = {0, kCheck, kCheck, kCheck, kEntryBox, kCheck, kButton, kClickMap};
    for (int p = 1; p <= 7; ++p) EXPECT_EQ(s.o.ObjectList()[p].ObjType, kinds[p]) << p;
    ASSERT_EQ(s.o.TabCount(), 5);
}

TEST(InlineFocus, MovesByWord)
{
    struct Case {
        const char* what;
        int from, fromTab;
        const char* word;
        int to, toTab;
    } cases[] = {
        {"NEXT at the last tab position", 5, 5, "NEXT", 1, 1},
        {"next in lower case", 1, 1, "next", 2, 2},
        {"PREVIOUS at the first", 1, 1, "Previous", 5, 5},
        {"PREVIOUS off the tab list", 6, 0, "PREVIOUS", 5, 5},
        {"NEXT off the tab list", 6, 0, "NEXT", 1, 1},
        {"HOME", 4, 4, "home", 1, 1},
        {"END", 1, 1, "END", 5, 5},
        {"other words change nothing", 4, 4, "sideways", 4, 4},
        {"UP: aligned x1 selected at once", 4, 4, "UP", 1, 1},
        {"RIGHT within the focus's rows", 4, 4, "right", 5, 5},
        {"LEFT within the focus's rows", 5, 5, "LEFT", 4, 4},
        {"DOWN to the nearest below; a button is no tab stop", 4, 4, "DOWN", 6, 0},
        // From (10, 0): A is 73 away, B 291 - the scan ends there, before D (40).
        {"DOWN from the last wraps, ending at the first farther", 6, 0, "down", 1, 1},
        {"UP from the first wraps to the bottom", 1, 1, "up", 6, 0},
        // The focus on the click map, the last object: straight to the nearest
        // to the left edge at its height; the map itself is never chosen.
        {"RIGHT from the last object", 7, 0, "RIGHT", 6, 0},
        // Last pass: right edges nearest (3000, 40); B and C tie at 2688, B comes first.
        {"LEFT from the left-most wraps to the right", 3, 3, "LEFT", 2, 2},
    };
    for (const Case& c : cases) {
        SevenObjects s;
        s.o.SetCurFocusObj(c.from);
        RawInlineObjects(s.o).TabIndex = c.fromTab;
        inline_focus::MoveCurFocus(s.o, c.word);
        EXPECT_EQ(s.o.CurFocusObj(), c.to) << c.what;
        EXPECT_EQ(s.o.TabIndex(), c.toTab) << c.what;
    }
}

TEST(InlineFocus, TwoObjectsToggleAndOneStays)
{
    for (const char* word : {"UP", "DOWN", "LEFT", "RIGHT"}) {
        InlineObjects o;
        mvtest::InlineForm f(o);
        f.Check("A", 10, 10);
        f.ClickMap("M", 100, 10, 200, 50);  // to the right; LEFT still goes there
        o.SetCurFocusObj(1);
        inline_focus::MoveCurFocus(o, word);
        EXPECT_EQ(o.CurFocusObj(), 2) << word;
        EXPECT_EQ(o.TabIndex(), 0) << word;
        inline_focus::MoveCurFocus(o, word);
        EXPECT_EQ(o.CurFocusObj(), 1) << word;
        EXPECT_EQ(o.TabIndex(), 1) << word;
    }
    InlineObjects one;
    mvtest::InlineForm f(one);
    f.Check("A", 10, 10);
    one.SetCurFocusObj(1);
    inline_focus::MoveCurFocus(one, "down");
    EXPECT_EQ(one.CurFocusObj(), 1);
}

struct ScrollTerm {
    mvtest::TestApp app{300};
    InlineObjects& o;
    mvtest::InlineForm f;
    ScrollTerm() : o(app->formsInline.Objects()), f(o)
    {
        DisplayMemory& m = app->mem;
        for (int i = 0; i < 40; ++i) {
            m.UpdateTextBuf("line\r\n");
        }
        RawRendering(app->render).CellHeight = 16;
        RawRendering(app->render).FontScale = 1.0;
        app->render.SetScreenRows(24);
        app->render.SetVScrollEnabled(true);
        app->render.SetVScrollMax(40 - 24 - 1);
        mv::RawFormsInline(app->formsInline).InTerminalFormsMode = true;
    }
    void Focus(int pos, int topRow)
    {
        app->mem.SetTopRow(topRow);
        o.SetCurFocusObj(pos);
        app->formsInline.MoveDisplayForObject();
    }
};

TEST(InlineFocus, DisplayFollowsTheFocus)
{
    {
        ScrollTerm t;
        ASSERT_GE(t.app->mem.LastRow(), 31);
        const int b = t.f.Button("GO", 10, 480, 60, 500);
        t.Focus(t.f.Pos(kButton, b), 0);
        EXPECT_EQ(t.app->mem.TopRow(), 7);  // 500 / 16 = 31.25 -> 31, minus 24
        EXPECT_EQ(t.app->mem.CurRow(), 0);
        EXPECT_EQ(t.app->mem.AbsCurRow(), 7);
        EXPECT_EQ(t.app->render.VScrollValue(), 7);
        EXPECT_EQ(t.app->render.TermVScroll().Value, 7) << "the bar shows where the view is";
        // In form layout the painter leaves the bar alone: beyond the bar's
        // range it stops at its end, its mirror with it.
        mv::RawFormsInline(t.app->formsInline).InTerminalFormLayout = 1;
        t.app->render.SetVScrollMax(15);
        const int low = t.f.Button("LOW", 10, 620, 60, 640);
        t.Focus(t.f.Pos(kButton, low), 7);
        EXPECT_EQ(t.app->mem.TopRow(), 16);
        EXPECT_EQ(t.app->render.TermVScroll().Value, 15);
        EXPECT_EQ(t.app->render.VScrollValue(), 15);
        EXPECT_EQ(t.app->mem.TopRow(), 16) << "setting the bar scrolled nothing";
    }
    {
        ScrollTerm t;
        const int b = t.f.Button("UP", 10, 40, 60, 60);
        t.Focus(t.f.Pos(kButton, b), 5);
        EXPECT_EQ(t.app->mem.TopRow(), 1);  // 2.5 -> 2, and 40 is no multiple of 16
    }
    {
        ScrollTerm t;
        const int e = t.f.Entry("E", 30, 1, 5);
        t.o.Cursor()[e].BorderWidth = 1;
        t.o.Cursor()[e].Syoffset = 3;
        t.Focus(t.f.Pos(kEntryBox, e), 0);
        EXPECT_EQ(t.app->mem.TopRow(), 8);
        EXPECT_EQ(t.app->mem.CurRow(), 22);
        EXPECT_EQ(t.app->mem.AbsCurRow(), 30);
    }
    {
        // A disabled bar, a click map or no focus: only the repaint.
        ScrollTerm t;
        const int b = t.f.Button("GO", 10, 480, 60, 500);
        const int m = t.f.ClickMap("M", 10, 600, 60, 640);
        t.Focus(t.f.Pos(kClickMap, m), 0);
        EXPECT_EQ(t.app->mem.TopRow(), 0);
        t.Focus(0, 0);
        EXPECT_EQ(t.app->mem.TopRow(), 0);
        t.app->render.SetVScrollEnabled(false);
        t.Focus(t.f.Pos(kButton, b), 0);
        EXPECT_EQ(t.app->mem.TopRow(), 0);
    }
}

} // namespace
