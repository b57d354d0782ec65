// The heartbeat's window upkeep: a change of the system's colours reaches the
// key row's colours, a change of the screen's width the font size.
#include "support/TestApp.h"

#include "comm/Transport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace mvtest {
namespace {

struct Upkeep : ::testing::Test {
    Upkeep() : app(60)
    {
        a().shell.MakeProgramFolders();
        a().comm.openLink = [] { return std::unique_ptr<mv::Transport>(); };
        a().shell.window.systemColor = [this](int i) { return colors.at(i); };
        a().shell.window.measureDisplay = [this](int& w, int& h, int& d) {
            w = width;
            h = 1024;
            d = depth;
        };
        a().shell.Form_Load();
    }
    mv::App& a() { return *app; }
    TestApp app;
    std::map<int, int> colors{{7, 0x000000}, {15, 0xF0F0F0}, {20, 0xFFFFFF}, {22, 0xE3E3E3}};
    int width = 1280;
    int depth = 32;
};

TEST_F(Upkeep, AChangedButtonFaceRereadsTheKeyRowColours)
{
    mv::Shell& sh = a().shell;
    ASSERT_EQ(sh.ButtonFaceColor, 0xF0F0F0);
    // Other colours changing alone are not looked at.
    colors[7] = 0x0000FF;
    sh.HeartbeatTick();
    EXPECT_EQ(sh.MenuTextColor, 0x000000);

    struct Case { int face, light, highlight, menu, wantLight; } cases[] = {
        {0xC0C0C0, 0xC0C0C0, 0xFFFFFF, 0x112233, 0xE0E0E0},  // light = face: halfway to the highlight
        {0x808080, 0x808080, 0x818181, 0x000000, 0x808080},  // 128.5 rounds to the even 128
        {0x404040, 0xA0A0A0, 0xFFFFFF, 0x010203, 0xA0A0A0},  // distinct: the system's own light
    };
    for (const Case& c : cases) {
        colors = {{7, c.menu}, {15, c.face}, {20, c.highlight}, {22, c.light}};
        sh.HeartbeatTick();
        EXPECT_EQ(sh.ButtonFaceColor, c.face);
        EXPECT_EQ(sh.ButtonLightColor, c.wantLight) << std::hex << c.face;
        EXPECT_EQ(sh.MenuTextColor, c.menu);
    }
    EXPECT_EQ(mv::Shell::BlendColor(0x0000C0, 0x0000FF), 0x0000E0);
}

TEST_F(Upkeep, ANarrowerScreenLowersTheFontSizeAndADepthChangeDoesNot)
{
    mv::Settings& st = a().settings;
    mv::Rendering& r = a().render;
    st.FontIndex = 3;
    r.SetFontValues();
    a().shell.HeartbeatTick();
    EXPECT_EQ(st.FontIndex, 3) << "nothing changed";

    width = 1024;
    a().shell.HeartbeatTick();
    EXPECT_EQ(st.FontIndex, 2);
    EXPECT_EQ(st.SavedFontIndex, 3);
    EXPECT_EQ(r.CellWidth, 10);
    EXPECT_EQ(r.ScreenWidth, 1024);
    EXPECT_EQ(a().shell.LastScreenWidthPixels, 1024);

    // Only the depth changes: the size stays above the cap until the width changes.
    st.FontIndex = 3;
    depth = 16;
    a().shell.HeartbeatTick();
    EXPECT_EQ(st.FontIndex, 3);
    EXPECT_EQ(a().shell.LastColorDepth, 16);
    EXPECT_EQ(r.ColorDepth, 16);

    width = 799;
    a().shell.HeartbeatTick();
    EXPECT_EQ(st.FontIndex, 0);
}

} // namespace
} // namespace mvtest
