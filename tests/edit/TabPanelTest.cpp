// The tab-stop and margin panel: boxes and ruler clicks change the working
// copy; Close applies it to the terminal, Cancel drops it.

#include "display/RenderingTestAccess.h"
#include "EditFixture.h"
#include "keyboard/keys/KeyboardFixture.h"

#include <gtest/gtest.h>

namespace {

using edittest::EditTerm;

// Fills in the panel for margins and tab stops and reads back the values it works with. Box
// entries and ruler clicks change the panel's own copy; TabClose_Click passes it to the terminal's
// margins and host tab stops, TabCancel_Click leaves those alone, and the next opening loads them
// again. Opened puts the terminal in a known state and opens the panel. The panel counts columns
// from 1, memory and the stop arrays from 0, so panel column 5 is LeftMargin 4; PanelStops
// converts to the panel's counting.
std::vector<int> PanelStops(const mv::Edit& e)
{
    std::vector<int> v;
    for (int c = 1; c <= 200; ++c)
        if (e.PanelTabStops()[static_cast<std::size_t>(c - 1)]) v.push_back(c);
    return v;
}

// n has to be above 0, or the loop would not end. The first value is n itself, since columns start
// at 1.
std::vector<int> Multiples(int n, int upTo)
{
    std::vector<int> v;
    for (int c = n; c <= upTo; c += n) v.push_back(c);
    return v;
}

// The width and margins are set before the key is sent, because the panel fills its boxes when it
// opens: 0 and 79 show as 1 and 80.
struct Opened : EditTerm {
    Opened()
    {
        mem().SetDisplayWidth(80);
        mem().SetMargins(0, 79);
        app().fkeys.ExecFuncKey(0, 1, 0);  // "Margins/Tabs/Col"
    }
    // Boxes 0, 1 and 2 are left margin, right margin and set every. TabApply_Click gets no text,
    // so TabBox_Change has to come first.
    void enter(int box, const std::string& text)
    {
        ed().TabBox_Change(box, text);
        ed().TabApply_Click(box);
    }
};

TEST(TabPanel, FunctionKeyOpensAndClosesIt)
{
    Opened t;
    EXPECT_TRUE(t.ed().TabPanelVisible());
    EXPECT_EQ(t.ed().TabBoxText()[0], "1");
    EXPECT_EQ(t.ed().TabBoxText()[1], "80");
    EXPECT_EQ(t.ed().TabBoxText()[2], "0");
    EXPECT_EQ(t.port().lastFocus, 1);
    t.app().fkeys.ExecFuncKey(0, 1, 0);
    EXPECT_FALSE(t.ed().TabPanelVisible());
    EXPECT_EQ(t.port().lastFocus, 0);
}

TEST(TabPanel, BoxesToValues)
{
    const struct {
        const char* name;
        // Entries are applied in order, and a later one is held to what an earlier one set: with
        // the right margin at 40, a left margin of 55 becomes 39.
        std::vector<std::pair<int, std::string>> entries;
        int left, right, every;
        // The boxes show the corrected values, not what was typed.
        const char* boxes;  // the three boxes afterwards
    } cases[] = {
        {"left 0 gives 1", {{0, "0"}}, 1, 80, 0, "1|80|0"},
        {"left at the right margin gives right - 1", {{1, "40"}, {0, "55"}}, 39, 40, 0, "39|40|0"},
        {"right beyond the line width gives the width", {{1, "150"}}, 1, 80, 0, "1|80|0"},
        {"right below the left margin", {{0, "20"}, {1, "5"}}, 20, 21, 0, "20|21|0"},
        {"right below 2", {{1, "1"}}, 1, 2, 0, "1|2|0"},
        {"set every above 100 gives 0", {{2, "101"}}, 1, 80, 0, "1|80|0"},
        {"empty margin box keeps the margin", {{0, "12"}, {0, ""}}, 12, 80, 0, "12|80|0"},
        {"digits first, then the rest is dropped", {{0, "7x"}}, 7, 80, 0, "7|80|0"},
        {"empty set-every box applies the spacing again", {{2, "8"}, {2, ""}}, 1, 80, 8, "1|80|8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened t;
        for (const auto& [box, text] : c.entries) t.enter(box, text);
        EXPECT_EQ(t.ed().PanelLeftMargin(), c.left);
        EXPECT_EQ(t.ed().PanelRightMargin(), c.right);
        EXPECT_EQ(t.ed().PanelSetEvery(), c.every);
        EXPECT_EQ(t.ed().TabBoxText()[0] + "|" + t.ed().TabBoxText()[1] + "|" + t.ed().TabBoxText()[2], c.boxes);
    }
}

TEST(TabPanel, SetEveryPlacesAndReplacesStops)
{
    Opened t;
    t.enter(2, "8");
    EXPECT_EQ(PanelStops(t.ed()), Multiples(8, 200));
    // A stop set by hand on a multiple of 8 goes with the spacing.
    t.ed().TabRuler_MouseDown(5 + 6 * 16);  // toggles column 16 off
    t.ed().TabRuler_MouseDown(5 + 6 * 16);  // and on again
    t.ed().TabRuler_MouseDown(5 + 6 * 3);   // a hand-set stop at 3
    t.enter(2, "10");
    std::vector<int> want = Multiples(10, 200);
    // 3 is below the first multiple, 10, and so belongs at the front. It is no multiple of 8 and
    // survives the change of spacing.
    want.insert(want.begin(), 3);
    EXPECT_EQ(PanelStops(t.ed()), want);
    // The spacing already applied does nothing, even after a stop was removed.
    t.ed().TabRuler_MouseDown(5 + 6 * 20);
    t.enter(2, "10");
    EXPECT_FALSE(t.ed().PanelTabStops()[19]);
}

TEST(TabPanel, CloseAppliesWithinTheLineWidthAndCancelDrops)
{
    Opened t;
    t.enter(2, "8");
    t.enter(1, "150");
    t.enter(0, "5");
    t.ed().TabRuler_MouseDown(5 + 6 * 100);  // beyond the line width
    t.ed().TabClose_Click();
    EXPECT_FALSE(t.ed().TabPanelVisible());
    EXPECT_EQ(t.mem().LeftMargin(), 4);
    // The 150 was cut to the line width of 80, which is index 79.
    EXPECT_EQ(t.mem().RightMargin(), 79);
    EXPECT_EQ(t.ed().TabSetEvery(), 8);
    for (int c = 0; c < 80; ++c) EXPECT_EQ(t.ed().HostTabStops()[static_cast<std::size_t>(c)], (c + 1) % 8 == 0) << c;
    EXPECT_FALSE(t.ed().HostTabStops()[99]);
    EXPECT_TRUE(t.ed().PanelTabStops()[99]);  // kept in the working copy

    t.app().fkeys.ExecFuncKey(0, 1, 0);
    t.enter(0, "30");
    t.ed().TabClearAll_Click();
    t.ed().TabCancel_Click();
    EXPECT_EQ(t.mem().LeftMargin(), 4);
    EXPECT_TRUE(t.ed().HostTabStops()[7]);
    t.app().fkeys.ExecFuncKey(0, 1, 0);
    // The panel loads the applied 5 again, not the 30 that was cancelled.
    EXPECT_EQ(t.ed().PanelLeftMargin(), 5);

    t.ed().TabClearAll_Click();
    t.ed().TabClose_Click();
    // Clear All resets the margins and the spacing along with the stops, and Close applies all of
    // it.
    EXPECT_EQ(t.mem().LeftMargin(), 0);
    EXPECT_EQ(t.mem().RightMargin(), 79);
    EXPECT_EQ(t.ed().TabSetEvery(), 0);
    for (int c = 0; c < 80; ++c) EXPECT_FALSE(t.ed().HostTabStops()[static_cast<std::size_t>(c)]) << c;
}

TEST(TabPanel, TabAndTextFollowTheAppliedValues)
{
    Opened t;
    t.enter(2, "10");
    t.enter(0, "5");
    t.ed().TabClose_Click();
    // The Tab key goes to the next stop, text starts at the left margin.
    t.app().keyboard.KeyPressed(kbtest::Tab());
    t.app().keyboard.KeyReleased(kbtest::Tab());
    t.app().host.input.AppendLocal("X\r\nY");
    t.app().host.PollingCommBuffer();
    // The first stop is column 10, index 9. CR LF then takes Y to the left margin, column 5, index
    // 4.
    EXPECT_EQ(t.row(0).find('X'), 9u);
    EXPECT_EQ(t.row(1).find('Y'), 4u);
}

TEST(TabRuler, ClickToColumn)
{
    EditTerm t;
    mv::RawEdit(t.ed()).RulerColumnPitch = 6.0f;
    // The column is (x - 5) / 6, rounded to the nearest and held within 1 to 200: 68 gives 10.5
    // and so 11, 67.9 stays at 10.
    const struct {
        float x;
        int col;
    } cases[] = {{5 + 6 * 10, 10}, {5 + 6 * 10 + 3, 11}, {5 + 6 * 10 + 2.9f, 10}, {0, 1}, {5000, 200}};
    for (const auto& c : cases) EXPECT_EQ(t.ed().RulerColumnAt(c.x), c.col) << c.x;
}

TEST(TabRuler, LayoutFollowsTheWindowWidth)
{
    EditTerm t;
    mv::Rendering& r = t.app().render;
    RawRendering(r).TwipsPerPixelX = 15;
    mv::RawRendering(r).Window.Width = (800 + 8) * 15;  // inner width 800
    t.ed().ResizeTabPanel();
    EXPECT_EQ(t.ed().TabPanelWidth(), 783);
    EXPECT_EQ(t.ed().TabRulerPanelWidth(), 777 * 15);
    // The divisions drop their remainders one after the other: 11655 - 120 = 11535, / 8 = 1441, /
    // 15 = 96, so the maximum is 105.
    EXPECT_EQ(t.ed().TabScrollMax(), 201 - (777 * 15 - 120) / 8 / 15);
    EXPECT_FLOAT_EQ(t.ed().RulerColumnPitch(), 6.0f);
    RawRendering(r).TwipsPerPixelX = 12;
    RawRendering(r).TwipsPerPixelY = 12;
    t.ed().ResizeTabPanel();
    t.ed().SetUpTabPanel();
    // The pitch shrinks with the twips per pixel: 6 pixels at 15, 4.5 at 12.
    EXPECT_FLOAT_EQ(t.ed().RulerColumnPitch(), 4.5f);
    EXPECT_EQ(t.ed().TabPanelHeight(), 115);
}

} // namespace

namespace {

TEST(TabPanel, AnOpenPanelFollowsTheHostsChanges)
{
    Opened t;
    t.ed().TabRuler_MouseDown(5 + 6 * 30);  // a pending stop of the panel's own
    // The host sets a stop at column 12 (0-based 11) and a left margin of 5.
    t.ed().SetHostTabStop(11, true);
    // The right margin is passed back as it is, so the left one alone changes.
    t.mem().SetMargins(4, t.mem().RightMargin());
    // The upkeep brings the host's changes into the open panel. It must not replace the panel's
    // stops wholesale, or the pending stop at 30 would be lost.
    t.ed().HeartbeatUpkeep();
    EXPECT_TRUE(t.ed().PanelTabStops()[11]);
    EXPECT_TRUE(t.ed().PanelTabStops()[29]);  // kept
    EXPECT_EQ(t.ed().PanelLeftMargin(), 5);
    EXPECT_EQ(t.ed().TabBoxText()[0], "5");
}

} // namespace
