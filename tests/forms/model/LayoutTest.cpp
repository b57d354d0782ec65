// The forms window's control layout and tab sequences.

#include "forms/FormsModel.h"

#include <gtest/gtest.h>

using namespace mv::forms;

TEST(FormsLayout, DesignAreaGivesTheDesignGeometry)
{
    FormsModel m;
    // Local form mode is what makes the reload button visible; the next test leaves it off and
    // expects it hidden.
    m.SetLocalFormMode(true);
    // The display area is the window less 17 across and 23 down: 817 - 17 = 800 and 623 - 23 =
    // 600. The last two arguments are the twips per pixel and the size step.
    m.BuildPlexaForm(817, 623, 15, 2);
    const FormsLayout& l = m.Layout();
    EXPECT_EQ(m.DisplayWidth(), 800);
    EXPECT_EQ(m.DisplayHeight(), 600);
    EXPECT_EQ(l.PlexaWidth, 800);
    EXPECT_EQ(l.PlexaHeight, 600);
    EXPECT_EQ(l.VScrollLeft, 800);
    EXPECT_EQ(l.VScrollHeight, 600);
    EXPECT_EQ(l.Status0Top, 600);
    EXPECT_EQ(l.Status0Width, 800);
    EXPECT_EQ(l.Status1Left, 800);
    EXPECT_EQ(l.Status1Top, 600);
    // Status bar in twips.
    EXPECT_EQ(l.HScrollWidth, 3000);
    // Placed from the right edge: 800 * 15 = 12000 twips, less a gap of 45 and the width of 3000,
    // gives 8955. The buttons follow leftwards, each placed from the one before it.
    EXPECT_EQ(l.HScrollLeft, 8955);
    EXPECT_EQ(l.SizeLeft, 8130);
    EXPECT_EQ(l.RefreshLeft, 7335);
    EXPECT_EQ(l.ReloadLeft, 6510);
    EXPECT_TRUE(l.ReloadVisible);
    EXPECT_EQ(m.ControlHeight(), 16);
    EXPECT_EQ(m.Headless().layouts, 1);
}

TEST(FormsLayout, QuarterIsTruncatedAndReloadPositionedWhenHidden)
{
    FormsModel m;
    // A display width of 803 does not divide by four. The quarter is cut to 200 whole pixels
    // before it becomes twips, so the result is 3000 and not 3011.
    m.BuildPlexaForm(803 + 17, 623, 15, 2);
    EXPECT_EQ(m.Layout().HScrollWidth, 3000);
    EXPECT_EQ(m.Layout().HScrollLeft, 803 * 15 - 45 - 3000);
    EXPECT_FALSE(m.Layout().ReloadVisible);
    // The left edge is worked out even while the button is hidden.
    EXPECT_EQ(m.Layout().ReloadLeft, m.Layout().RefreshLeft - 45 - 780);
    // At 12 twips per pixel the same quarter of 200 pixels gives 2400.
    m.BuildPlexaForm(817, 623, 12, 2);  // large system fonts
    EXPECT_EQ(m.Layout().HScrollWidth, 2400);
}

TEST(FormsLayout, SizeStepsSetTheLiveControls)
{
    struct {
        int step;
        const char* face;
        int points, entry, list;
    } cases[] = {
        {1, "Morvex1", 9, 12, 14},
        {2, "Morvex2", 12, 16, 18},
        {3, "Morvex3", 14, 20, 21},
        {4, "Morvex4", 20, 26, 28},
    };
    // A new model for each step, so a step that set nothing could not pass on values left by the
    // one before.
    for (const auto& c : cases) {
        FormsModel m;
        m.BuildPlexaForm(817, 623, 15, c.step);
        EXPECT_EQ(m.Layout().ControlFontName, c.face);
        EXPECT_EQ(m.Layout().ControlFontSize, c.points);
        EXPECT_EQ(m.Layout().EntryBoxHeight, c.entry);
        EXPECT_EQ(m.Layout().MultiPickHeight, c.list);
        // The control height follows the entry box, not the taller multiple pick list.
        EXPECT_EQ(m.ControlHeight(), c.entry);
    }
    // A step outside the table leaves them as they were.
    FormsModel m;
    // Step 4 comes first so that the kept values, 26 and Morvex4, differ from those of the other
    // steps.
    m.BuildPlexaForm(817, 623, 15, 4);
    m.BuildPlexaForm(817, 623, 15, 7);
    EXPECT_EQ(m.ControlHeight(), 26);
    EXPECT_EQ(m.Layout().ControlFontName, "Morvex4");
}

TEST(FormsLayout, AnAreaTooSmallKeepsTheOldSizes)
{
    FormsModel m;
    m.BuildPlexaForm(817, 623, 15, 2);
    // The display size is stored even when negative: 10 - 17 = -7 and 10 - 23 = -13. Widths and
    // heights of the controls keep their last good values, while positions such as VScrollLeft
    // still follow the new numbers.
    m.BuildPlexaForm(10, 10, 15, 2);
    EXPECT_EQ(m.DisplayWidth(), -7);
    EXPECT_EQ(m.DisplayHeight(), -13);
    EXPECT_EQ(m.Layout().PlexaWidth, 800);
    EXPECT_EQ(m.Layout().PlexaHeight, 600);
    EXPECT_EQ(m.Layout().Status0Width, 800);
    EXPECT_EQ(m.Layout().VScrollLeft, -7);
}

TEST(FormsLayout, TabSequencesInFull)
{
    // Each sequence as the window gets it: control and stop (1 stop, 0 none,
    // -1 a panel or frame), the index being the place in the sequence.
    auto shown = [](const std::vector<TabOrderEntry>& order) {
        std::string s;
        for (const TabOrderEntry& e : order) {
            // The offset from data() is the element's index only because e is a reference into the
            // vector; a copy would break this check.
            EXPECT_EQ(&e - order.data(), e.TabIndex) << e.Control;
            s += e.Control + ":" + std::to_string(e.TabStop) + " ";
        }
        return s;
    };
    // The letter D holds the place of the stop value for the eight debug controls that can take
    // the focus. The panel and frames are -1 in both sequences, so they are written out.
    const std::string debug = "DebugCmd(0):D DebugCmd(1):D DebugOption(5):D DebugOption(0):D DebugOption(1):D "
                              "DebugOption(2):D DebugOption(3):D DebugOption(4):D DebugPanel:-1 "
                              "DebugOptionFrame:-1 DebugDisplayFrame:-1 DebugTitlePanel:-1 ";
    auto with = [](std::string s, const char* stop) {
        // Each pass removes one ":D", so the loop ends as long as the stop text does not itself
        // start with D.
        for (std::size_t at; (at = s.find(":D")) != std::string::npos;) s.replace(at, 2, std::string(":") + stop);
        return s;
    };
    FormsModel m;
    m.SetFormTabOrder();
    EXPECT_EQ(shown(m.Headless().tabOrder),
              "PlexaWindow:1 EntryBox(0):0 EntryBox(1):0 MultiPickBox:0 SinglePickBox:0 StatusPanel(0):-1 "
              "StatusPanel(1):-1 PXcmd(0):0 PXcmd(1):0 PXcmd(2):0 HorizontalScroll:0 VerticalScroll:0 " +
                  with(debug, "0"));
    // Replaces the recorded sequence rather than adding to it. The debug controls move to the
    // front and become the stops, and HorizontalScroll moves up to follow EntryBox(1).
    m.SetDebugTabOrder();
    EXPECT_EQ(shown(m.Headless().tabOrder),
              with(debug, "1") +
                  "PlexaWindow:0 EntryBox(0):0 EntryBox(1):0 HorizontalScroll:0 MultiPickBox:0 SinglePickBox:0 "
                  "StatusPanel(0):-1 StatusPanel(1):-1 PXcmd(0):0 PXcmd(1):0 PXcmd(2):0 VerticalScroll:0 ");
}

TEST(FormsLayout, TabSequences)
{
    FormsModel m;
    m.SetFormTabOrder();
    EXPECT_TRUE(m.Headless().keyPreview);
    ASSERT_EQ(m.Headless().tabOrder.size(), 24u);
    for (const TabOrderEntry& e : m.Headless().tabOrder) {
        EXPECT_EQ(e.TabStop == 1, e.Control == "PlexaWindow") << e.Control;
        EXPECT_EQ(&e - m.Headless().tabOrder.data(), e.TabIndex);
    }
    // Cleared by hand, since SetFormTabOrder has set it: the check below then shows that the debug
    // sequence does not turn it on.
    m.Headless().keyPreview = false;
    m.SetDebugTabOrder();
    EXPECT_FALSE(m.Headless().keyPreview);
    ASSERT_EQ(m.Headless().tabOrder.size(), 24u);
    int stops = 0;
    for (const TabOrderEntry& e : m.Headless().tabOrder) {
        if (e.TabStop == 1) {
            ++stops;
            // The eight stops fill places 0 to 7, ahead of the debug panel and frames at 8 to 11.
            // That puts PlexaWindow at 12.
            EXPECT_LT(e.TabIndex, 8);
        }
    }
    EXPECT_EQ(stops, 8);
    EXPECT_EQ(m.Headless().tabOrder[12].Control, "PlexaWindow");
    EXPECT_EQ(m.Headless().tabOrder[15].Control, "HorizontalScroll");
}
