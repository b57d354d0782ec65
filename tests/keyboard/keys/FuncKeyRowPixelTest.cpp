// The key row as drawn in the window: each key's face in the colour of its
// layout group from the desktop palette, captions in the palette's text
// colour, and a palette change recolouring the row.

#include "display/gui/TerminalView.h"
#include "display/render/RenderFixture.h"
#include "display/RenderingTestAccess.h"
#include "shell/ShellTestAccess.h"

#include <QApplication>
#include <QPalette>

namespace {

class KeyRowPixels : public rendertest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Configure(2, 0, false);  // wide enough for all twelve keys
        auto& s = app->shell;
        mv::RawShell(s).ButtonFaceColor = 0x30A0C0;   // red 0xC0, green 0xA0, blue 0x30
        mv::RawShell(s).ButtonLightColor = 0xE0F0F8;
        RawShell(s).MenuTextColor = 0x800000;     // dark blue
        app->fkeys.InitFunctionKeys();
        app->fkeys.SetKeyPath(3);
        app->fkeys.SetFunctionKeys(3);
    }
    QImage Shoot(mv::TerminalView& view)
    {
        app->render.BuildTermForm();
        view.SyncFromModel();
        QApplication::processEvents();
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The key's background at a corner inside its bevel, in the picture's
    // coordinates (the picture is at the view's top left).
    QRgb Face(const QImage& shot, int i)
    {
        const mv::ControlRect& b = app->render.ControlButton()[size_t(i)];
        return shot.pixel(b.Left + 2, b.Top + 2) & 0xFFFFFF;
    }
    bool HasTextColor(const QImage& shot, int i, QRgb text)
    {
        const mv::ControlRect& b = app->render.ControlButton()[size_t(i)];
        for (int y = b.Top + 1; y < b.Top + b.Height - 1; ++y)
            for (int x = b.Left + 1; x < b.Left + b.Width - 1; ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) == text) return true;
        return false;
    }
};

TEST_F(KeyRowPixels, GroupsByLayoutInThePaletteColours)
{
    const QRgb face = mv::Rendering::ToQRgb(0x30A0C0) & 0xFFFFFF;
    const QRgb light = mv::Rendering::ToQRgb(0xE0F0F8) & 0xFFFFFF;
    const QRgb text = mv::Rendering::ToQRgb(0x800000) & 0xFFFFFF;
    struct Layout {
        int layout;
        int depth;
        std::vector<int> lightKeys;
    } layouts[] = {
        {0, 32, {0, 1, 2, 3, 8, 9, 10, 11}},
        {1, 32, {0, 1, 2, 3, 4, 10, 11}},
        {2, 32, {0, 1, 2, 3, 4}},
        {0, 8, {4, 5, 6, 7}},  // a basic-colour screen swaps the two
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.layout * 100 + l.depth);
        app->settings.SetFunctionKeyLayout(l.layout);
        RawRendering(app->render).ColorDepth = l.depth;
        app->fkeys.SetFuncKeyColor();
        mv::TerminalView view(*app);
        view.show();
        const QImage shot = Shoot(view);
        ASSERT_TRUE(app->render.TwelveKeyRow());
        for (int i = 0; i < 12; ++i) {
            const bool isLight = std::find(l.lightKeys.begin(), l.lightKeys.end(), i) != l.lightKeys.end();
            EXPECT_EQ(Face(shot, i), isLight ? light : face) << "key " << i;
        }
        EXPECT_TRUE(HasTextColor(shot, 0, text));   // "  Line"
        EXPECT_TRUE(HasTextColor(shot, 11, text));  // " Enter"
    }
}

TEST_F(KeyRowPixels, PaletteChangeRecoloursTheRowAndKeepsAnArmedF9Blue)
{
    auto& window = app->shell.HeadlessWindow;
    window.menuText = 0x000000;
    window.buttonFace = window.buttonHighlight = window.light3d = 0x30A0C0;  // highlight and light equal to the face
    app->fkeys.SetFuncKeyColor();
    mv::TerminalView view(*app);
    view.show();
    app->fkeys.ExecFuncKey(0, 8, 0);  // F9 armed: blue captions
    app->host.CurBlinkTimer_Timer();  // same colours: nothing changes
    EXPECT_EQ(app->render.CntlLabel1()[8].ForeColor, 0xFF0000);

    window.buttonFace = window.buttonHighlight = window.light3d = 0x404040;
    app->host.CurBlinkTimer_Timer();
    const QImage shot = Shoot(view);
    const int lighter = mv::Shell::LightenColor(0x404040);
    EXPECT_EQ(app->shell.ButtonLightColor(), lighter);  // still two distinct colours
    EXPECT_EQ(Face(shot, 0), mv::Rendering::ToQRgb(lighter) & 0xFFFFFF);
    EXPECT_EQ(Face(shot, 5), mv::Rendering::ToQRgb(0x404040) & 0xFFFFFF);
    EXPECT_EQ(app->render.CntlLabel1()[8].ForeColor, 0xFF0000);
    EXPECT_TRUE(HasTextColor(shot, 8, mv::Rendering::ToQRgb(0xFF0000) & 0xFFFFFF));
    EXPECT_TRUE(HasTextColor(shot, 0, 0x000000));
}

TEST_F(KeyRowPixels, PressedKeyIsSunken)
{
    mv::TerminalView view(*app);
    view.show();
    QImage shot = Shoot(view);
    const mv::ControlRect& b = app->render.ControlButton()[2];
    EXPECT_EQ(shot.pixel(b.Left, b.Top) & 0xFFFFFF, 0xFFFFFFu);
    app->fkeys.ControlButton_MouseDown(2, 10, 10);
    shot = Shoot(view);
    EXPECT_EQ(shot.pixel(b.Left, b.Top) & 0xFFFFFF, 0x808080u);
    app->fkeys.ControlButton_MouseUp(2, 0, 10, 10);
    EXPECT_EQ(app->fkeys.XmitMode() & 4, 4);  // block mode: f3 of the modes
}

} // namespace
