// The main window in-process on the offscreen platform: its load leaves the
// heartbeat running and the terminal view in place; its close box is refused
// while a host forms application runs and otherwise ends the program.
#include "support/TestApp.h"

#include "display/gui/TerminalView.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(MainWindow, LoadsShowsAndClosesThroughItsUnloadStep)
{
    mvtest::TestApp app(60);
    int exitStatus = -1;
    mv::MV splash(*app, "");
    splash.EndProgram = [&](int status) { exitStatus = status; };
    ASSERT_TRUE(splash.Form_Load());
    mv::Terminal* t = splash.terminal();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->CurBlinkTimer.isActive());
    EXPECT_EQ(t->CurBlinkTimer.interval(), 25);
    EXPECT_EQ(t->centralWidget(), t->view());
    EXPECT_FALSE(t->UndoCommand->isEnabled());
    const std::string settings = app.home() + "/config/default.mvd";
    EXPECT_TRUE(fs::exists(settings)) << "written back at load";

    app->shell.PictureInterval.stop();
    app->shell.PictureInterval_Timer();
    ASSERT_TRUE(t->isVisible());
    EXPECT_GE(app->shell.ActivationCount, 1);

    fs::remove(settings);
    app->host.HostFormsAppActive = true;
    EXPECT_FALSE(t->close());
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(app->platform.messages.size(), 1u);
    EXPECT_EQ(exitStatus, -1);
    EXPECT_FALSE(fs::exists(settings));

    app->host.HostFormsAppActive = false;
    EXPECT_TRUE(t->close());
    EXPECT_EQ(exitStatus, 0);
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_FALSE(t->CurBlinkTimer.isActive());
    EXPECT_EQ(app->shell.UnloadCount, 1);
}
