// The heartbeat's window upkeep: a change of the system's colours reaches the
// key row's colours, a change of the screen's width the font size.
#include "support/TestApp.h"

#include "comm/Transport.h"

#include <gtest/gtest.h>

#include <memory>

namespace mvtest {
namespace {

struct Upkeep : ::testing::Test {
    Upkeep() : app(60)
    {
        a().shell.Files().MakeProgramFolders();
        a().comm.SetLinkOpener([] { return std::unique_ptr<mv::Transport>(); });
        Screen(1280, 32);
        a().shell.Form_Load();
    }
    mv::App& a() { return *app; }
    // The screen and system colours the window reports from now on.
    void Screen(int width, int depth)
    {
        window().screenWidth = width;
        window().screenHeight = 1024;
        window().screenDepth = depth;
    }
    void Colors(int menu, int face, int highlight, int light)
    {
        window().menuText = menu;
        window().buttonFace = face;
        window().buttonHighlight = highlight;
        window().light3d = light;
    }
    mv::RecordingTerminalWindow& window() { return a().shell.HeadlessWindow; }
    TestApp app;
};

TEST_F(Upkeep, AChangedButtonFaceRereadsTheKeyRowColours)
{
    mv::Shell& sh = a().shell;
    ASSERT_EQ(sh.ButtonFaceColor(), 0xF0F0F0);
    // Other colours changing alone are not looked at.
    window().menuText = 0x0000FF;
    sh.HeartbeatTick();
    EXPECT_EQ(sh.MenuTextColor(), 0x000000);

    struct Case { int face, light, highlight, menu, wantLight; } cases[] = {
        {0xC0C0C0, 0xC0C0C0, 0xFFFFFF, 0x112233, 0xE0E0E0},  // light = face: halfway to the highlight
        {0x808080, 0x808080, 0x838383, 0x000000, 0x828282},  // 129.5 rounds to the even 130
        {0x707070, 0x707070, 0x707070, 0x000000, mv::Shell::LightenColor(0x707070)},  // no highlight: a lighter face
        {0x404040, 0xA0A0A0, 0xFFFFFF, 0x010203, 0xA0A0A0},  // distinct: the system's own light
    };
    for (const Case& c : cases) {
        Colors(c.menu, c.face, c.highlight, c.light);
        sh.HeartbeatTick();
        EXPECT_EQ(sh.ButtonFaceColor(), c.face);
        EXPECT_EQ(sh.ButtonLightColor(), c.wantLight) << std::hex << c.face;
        EXPECT_EQ(sh.MenuTextColor(), c.menu);
    }
    EXPECT_EQ(mv::Shell::BlendColor(0x0000C0, 0x0000FF), 0x0000E0);
}

TEST_F(Upkeep, ANarrowerScreenLowersTheFontSizeAndADepthChangeDoesNot)
{
    mv::Settings& st = a().settings;
    mv::Rendering& r = a().render;
    st.SetFontIndex(3);
    r.SetFontValues();
    a().shell.HeartbeatTick();
    EXPECT_EQ(st.FontIndex(), 3) << "nothing changed";

    Screen(1024, 32);
    a().shell.HeartbeatTick();
    EXPECT_EQ(st.FontIndex(), 2);
    EXPECT_EQ(st.SavedFontIndex(), 3);
    EXPECT_EQ(r.CellWidth(), 10);
    EXPECT_EQ(r.ScreenWidth(), 1024);
    EXPECT_EQ(a().shell.LastScreenWidthPixels(), 1024);

    // Only the depth changes: the size stays above the cap until the width changes.
    st.SetFontIndex(3);
    Screen(1024, 16);
    a().shell.HeartbeatTick();
    EXPECT_EQ(st.FontIndex(), 3);
    EXPECT_EQ(a().shell.LastColorDepth(), 16);
    EXPECT_EQ(r.ColorDepth(), 16);

    Screen(799, 16);
    a().shell.HeartbeatTick();
    EXPECT_EQ(st.FontIndex(), 0);
}

} // namespace
} // namespace mvtest
