// The copy of layer rectangles to the window and the scroll-bar values.
#include "forms/WindowCopy.h"

#include <gtest/gtest.h>

using namespace mv::forms;

TEST(WindowCopy, CutToTheVisibleArea)
{
    VisibleArea v;
    v.Xoffset = 3;
    v.CharWidth = 8;
    v.DisplayWidth = 100;
    v.DisplayHeight = 50;
    struct Case {
        std::int64_t x, y, w, h;
        bool copied;
        WindowCopy want;
    };
    const Case cases[] = {
        {24, 0, 10, 10, true, {0, 0, 24, 0, 10, 10}},
        {20, 0, 10, 10, true, {0, 0, 24, 0, 6, 10}},   // straddles the left edge
        {120, 45, 10, 10, true, {96, 45, 120, 45, 4, 5}},  // straddles right and bottom
        {14, 0, 10, 10, false, {}},                     // wholly left
        {124, 0, 10, 10, false, {}},                    // wholly right
        {30, 50, 10, 10, false, {}},                    // wholly below
        {30, -10, 10, 10, false, {}},                   // wholly above
        {30, 5, 0, 10, false, {}},                      // empty
        {0, -5, 500, 500, true, {0, 0, 24, 0, 100, 50}},  // the whole visible area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        WindowCopy got;
        ASSERT_EQ(CutToVisible(c.x, c.y, c.w, c.h, v, got), c.copied);
        if (!c.copied) continue;
        EXPECT_EQ(got.WindowX, c.want.WindowX);
        EXPECT_EQ(got.WindowY, c.want.WindowY);
        EXPECT_EQ(got.LayerX, c.want.LayerX);
        EXPECT_EQ(got.LayerY, c.want.LayerY);
        EXPECT_EQ(got.Width, c.want.Width);
        EXPECT_EQ(got.Height, c.want.Height);
    }
}

TEST(WindowCopy, ScrollBarTable)
{
    struct Case {
        int display, background, cell, oldMax, offset, saved;
        bool enabled;
        int max, largeChange, newOffset;
    };
    const Case cases[] = {
        {600, 600, 16, 4, 3, 2, false, 4, 1, 0},     // no taller than the window: off, offset 0, Max kept
        {600, 640, 16, 0, 0, 0, true, 2, 1, 0},      // 2.5 rounds to even
        {600, 648, 16, 0, 0, 0, true, 3, 1, 0},      // 3
        {600, 696, 16, 0, 0, 0, true, 6, 3, 0},
        {600, 1096, 16, 0, 0, 0, true, 31, 5, 0},
        {600, 1080, 16, 0, 0, 0, true, 30, 3, 0},
        {600, 760, 16, 20, 9, 5, true, 10, 3, 2},    // range 20 -> 10, saved 5: 10 x 5 / 20
        {600, 920, 16, 10, 9, 5, true, 20, 3, 10},   // range 10 -> 20, saved 5
        {600, 760, 16, 20, 9, 15, true, 10, 3, 7},   // 10 x 15 / 20 = 7.5 cut to 7
        {600, 760, 16, 10, 9, 4, true, 10, 3, 4},    // same range: the saved offset
        {600, 760, 16, 0, 9, 4, true, 10, 3, 9},     // old range 0: the offset stays
        {600, 760, 16, 5, 3, 40, true, 10, 3, 10},   // held to the new range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.background) + " old " + std::to_string(c.oldMax));
        ScrollBarValues bar;
        bar.Max = c.oldMax;
        bar.Value = 7;
        int offset = c.offset, saved = c.saved;
        SetScrollBar(bar, c.display, c.background, c.cell, offset, saved);
        EXPECT_EQ(bar.Enabled, c.enabled);
        EXPECT_EQ(bar.Max, c.max);
        if (c.enabled) {
            EXPECT_EQ(bar.LargeChange, c.largeChange);
        }
        EXPECT_EQ(offset, c.newOffset);
        EXPECT_EQ(bar.Value, c.newOffset);
        EXPECT_EQ(saved, 0);
    }
}
