// The Qt forms window on the offscreen platform: it shows the form's pixels,
// applies the scroll bars, takes its caption from the form, and its close is
// refused while the host's forms application runs.

#include "support/TestApp.h"

#include "forms/gui/Plexa.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <filesystem>

namespace mvtest {
namespace {

class PlexaWidgetTest : public ::testing::Test {
protected:
    void WriteForm(const std::string& text)
    {
        const std::string path = app->host.download.FormFilePath();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, text);
    }
    // Shown as after a download, and built on the first tick.
    void ShowForm()
    {
        app->host.ShowFormsWindow();
        life.PollingTimer_Timer();
        QApplication::processEvents();
    }
    QRgb Shown(int x, int y) { return plexa.PlexaWindow->grab().toImage().pixel(x, y); }

    TestApp app;
    mv::forms::gui::Plexa plexa{*app};
    mv::WindowLife& life = app->forms.Life;
};

TEST_F(PlexaWidgetTest, ShowsTheFormsPixelsWithItsCaption)
{
    WriteForm("/CAPTION (Order entry)\r\n/BACKGROUND (WIDTH 800 HEIGHT 600 FILL 100 100 100)\r\n"
              "/BOX (0 0 100 100 FILL 100 0 0 PENCOLOR 100 0 0)\r\n");
    ASSERT_FALSE(plexa.isVisible());
    ShowForm();
    EXPECT_TRUE(plexa.isVisible());
    EXPECT_EQ(plexa.windowTitle().toStdString(), "Order entry");
    EXPECT_EQ(QColor(Shown(10, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(Shown(plexa.PlexaWindow->width() - 5, 10)), QColor(255, 255, 255));
    // The tool buttons: refresh and size; reload only for the cached form.
    EXPECT_TRUE(plexa.PXcmd[0]->isVisible());
    EXPECT_TRUE(plexa.PXcmd[1]->isVisible());
    EXPECT_FALSE(plexa.PXcmd[2]->isVisible());
    EXPECT_EQ(plexa.PXcmd[0]->text(), "refresh");
}

TEST_F(PlexaWidgetTest, ScrollBarsFollowTheLayerAndMoveTheView)
{
    WriteForm("/BACKGROUND (WIDTH 800 HEIGHT 2400 FILL 100 100 100)\r\n"
              "/BOX (0 1200 800 2400 FILL 0 0 100 PENCOLOR 0 0 100)\r\n");
    ShowForm();
    QScrollBar* v = plexa.VerticalScroll;
    ASSERT_TRUE(v->isEnabled());
    EXPECT_FALSE(plexa.HorizontalScroll->isEnabled());
    EXPECT_EQ(v->maximum(), life.VerticalScroll.Max);
    EXPECT_GT(v->maximum(), 0);
    EXPECT_EQ(QColor(Shown(5, 5)), QColor(255, 255, 255));
    v->setValue(v->maximum());
    QApplication::processEvents();
    EXPECT_EQ(app->forms.Redraw.View.Yoffset, v->maximum());
    EXPECT_EQ(QColor(Shown(5, 5)), QColor(0, 0, 255));
    // The bars never take the keyboard focus from the form.
    EXPECT_EQ(v->focusPolicy(), Qt::NoFocus);
}

TEST_F(PlexaWidgetTest, CloseRefusedWhileTheHostApplicationRuns)
{
    WriteForm("/CAPTION (x)\r\n");
    ShowForm();
    app->host.download.SetHostFormsAppActive(true);
    plexa.close();
    EXPECT_TRUE(plexa.isVisible());
    EXPECT_EQ(app->platform.Headless().plainMessages.size(), 1u);
    app->host.download.SetHostFormsAppActive(false);
    plexa.close();
    EXPECT_FALSE(plexa.isVisible());
    EXPECT_FALSE(app->forms.PlexaWindowActive);
    EXPECT_TRUE(app->shell.HeadlessWindow.visible);
    EXPECT_TRUE(app->shell.HeadlessWindow.enabled);
}

} // namespace
} // namespace mvtest
